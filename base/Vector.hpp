// base::Vector<A>: the boxed vector. An immutable array of element places shared between
// vectors, seen through an offset and a length, so slicing (slice, take, drop) copies
// nothing. Every place holds its element as base::Lazy<A>, or as a pending computation of
// the array itself: map, imap, zipWith and generate allocate one array and mark every
// place pending; the function runs for a place when that element is first read (at most
// once, even when threads race; a failure is kept and thrown again on every read), and the
// array drops the function and its inputs once every place has been computed.
//
//   v[i], unsafeIndex(i)   the element at i, unchecked; at(i) checked: a broken contract
//                          "Vector.at: index out of range". lazyAt(i): the element as a
//                          Lazy<A>, not evaluated.
//   generate, fromList (List, initializer list, any finite range), toList, toVector
//   Builder                allocate n unwritten places, write(i, x), grow(k), push(x), and
//                          freeze() into a Vector (every place must have been written).
//   map, imap, zipWith, zip   one allocation, elements deferred; zips stop at the shorter.
//   ifoldr, ifoldr_, ifoldl, ifoldl_   indexed folds, f(i, x, acc) and f(i, acc, x).
//   length, null, empty(), slice, take, drop; random-access iterators over const A&.
// Tables: Functor, Foldable, Traversable, FunctorWithIndex, FoldableWithIndex,
// TraversableWithIndex (index std::size_t from 0), ==, <=> (lexicographic), Hashable
// (elements, then the length), NFData, Show/Read "fromList [1,2,3]", Identical (same array,
// offset and length) and the C++ spellings.
#pragma once

#include <algorithm>
#include <atomic>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Applicative.hpp"
#include "base/Foldable.hpp"
#include "base/Functor.hpp"
#include "base/Hash.hpp"
#include "base/Identical.hpp"
#include "base/Interop.hpp"
#include "base/Lazy.hpp"
#include "base/List.hpp"
#include "base/NFData.hpp"
#include "base/Read.hpp"
#include "base/RefCount.hpp"
#include "base/Show.hpp"
#include "base/Traversable.hpp"
#include "base/WithIndex.hpp"

namespace base {

template <class A>
class Vector;

namespace detail {

// Non-generic pieces, in Vector.cpp.
[[noreturn]] void vectorIndexError(const char* operation);
[[noreturn]] void vectorUnwritten(const char* operation);
[[noreturn]] void vectorSelfDependent();
// The places whose computation runs on this thread, innermost last.
void vectorEnterPlace(const void* place);
void vectorLeavePlace() noexcept;
bool vectorComputingPlace(const void* place) noexcept;
void vectorWaitTurn() noexcept;
// The allocation of an array of n places of the given size, refused with std::length_error
// when the size cannot be held.
std::size_t vectorBytes(std::size_t header, std::size_t n, std::size_t place);

// Computes the pending places of one array: make(i) is the element of place i.
template <class A>
struct VectorGen : RefCounted {
  virtual ~VectorGen() = default;
  virtual A make(std::size_t i) const = 0;
  static void destroy(VectorGen* p) noexcept { delete p; }
};
template <class A, class F>
struct VectorGenFn final : VectorGen<A> {
  F f;
  explicit VectorGenFn(F fn) : f(std::move(fn)) {}
  A make(std::size_t i) const override { return f(i); }
};

// One element place: unwritten, a Lazy<A>, pending (computed by the array's generator),
// being computed, or failed (the exception kept).
template <class A>
struct VectorPlace {
  enum State : std::uint8_t { Unset, Ready, Pending, Running, Failed };
  std::atomic<std::uint8_t> state;
  union {
    Lazy<A> lazy;
    std::exception_ptr error;
  };
  explicit VectorPlace(State s) noexcept : state(s) {}
  ~VectorPlace() {}
  void clear() noexcept {
    const auto s = state.load(std::memory_order_relaxed);
    if (s == Ready)
      lazy.~Lazy<A>();
    else if (s == Failed)
      error.~exception_ptr();
    state.store(Unset, std::memory_order_relaxed);
  }
};

// The shared array: a header followed by `size` places, all constructed.
template <class A>
struct VectorArray : RefCounted {
  using Place = VectorPlace<A>;
  static constexpr std::size_t align = std::max(alignof(Place), alignof(RefCounted));
  static constexpr std::size_t header =
      (sizeof(RefCounted) + 3 * sizeof(void*) + align - 1) / align * align;

  std::size_t size = 0;
  Ref<VectorGen<A>> gen;                // computes pending places; dropped when none is left
  std::atomic<std::size_t> pending{0};  // places pending or running

  Place* places() noexcept {
    return reinterpret_cast<Place*>(reinterpret_cast<unsigned char*>(this) + header);
  }
  const Place* places() const noexcept {
    return reinterpret_cast<const Place*>(reinterpret_cast<const unsigned char*>(this) + header);
  }

  // n places in state s; a pending array gets its generator.
  static Ref<VectorArray> allocate(std::size_t n, typename Place::State s,
                                   Ref<VectorGen<A>> g = nullptr) {
    static_assert(sizeof(VectorArray) <= header);
    void* mem = ::operator new(vectorBytes(header, n, sizeof(Place)), std::align_val_t(align));
    auto* a = new (mem) VectorArray();
    Place* p = a->places();
    for (std::size_t i = 0; i < n; ++i) new (p + i) Place(s);
    a->size = n;
    if (s == Place::Pending) {
      a->pending.store(n, std::memory_order_relaxed);
      if (n > 0) a->gen = std::move(g);
    }
    return Ref<VectorArray>::adopt(a);
  }
  static void destroy(VectorArray* a) noexcept {
    Place* p = a->places();
    for (std::size_t i = 0; i < a->size; ++i) {
      p[i].clear();
      p[i].~Place();
    }
    a->~VectorArray();
    ::operator delete(static_cast<void*>(a), std::align_val_t(align));
  }

  const A& force(std::size_t i) const {
    const Place& p = places()[i];
    if (p.state.load(std::memory_order_acquire) == Place::Ready) [[likely]]
      return p.lazy.force();
    return const_cast<VectorArray*>(this)->forceSlow(i);
  }

  // The element of place i as a Lazy<A>, not evaluated. A pending place gives a deferred
  // value that reads the place (keeping the array).
  Lazy<A> lazyAt(std::size_t i) const {
    const Place& p = places()[i];
    if (p.state.load(std::memory_order_acquire) == Place::Ready) return p.lazy;
    return Lazy<A>::defer(
        [a = Ref<VectorArray>::share(const_cast<VectorArray*>(this)), i] { return a->force(i); });
  }

 private:
  const A& forceSlow(std::size_t i) {
    Place& p = places()[i];
    for (;;) {
      std::uint8_t s = p.state.load(std::memory_order_acquire);
      switch (s) {
        case Place::Ready:
          return p.lazy.force();
        case Place::Failed:
          std::rethrow_exception(p.error);
        case Place::Unset:
          vectorUnwritten("Vector: element read before it was written");
        case Place::Running:
          if (vectorComputingPlace(&p)) vectorSelfDependent();
          vectorWaitTurn();
          break;
        case Place::Pending:
          if (p.state.compare_exchange_strong(s, Place::Running, std::memory_order_acq_rel))
            compute(p, i);
          break;
      }
    }
  }

  void compute(Place& p, std::size_t i) {
    vectorEnterPlace(&p);
    try {
      A x = gen->make(i);
      new (&p.lazy) Lazy<A>(std::move(x));
      vectorLeavePlace();
      p.state.store(Place::Ready, std::memory_order_release);
    } catch (...) {
      vectorLeavePlace();
      new (&p.error) std::exception_ptr(std::current_exception());
      p.state.store(Place::Failed, std::memory_order_release);
    }
    // The last computed place lets go of the generator and what it holds.
    if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) gen.reset();
  }
};

}  // namespace detail

template <class A>
class Vector {
 public:
  using value_type = A;
  using Array = detail::VectorArray<A>;
  using Place = detail::VectorPlace<A>;

  // The empty vector.
  Vector() noexcept = default;
  Vector(std::initializer_list<A> xs) : Vector(fromRange(xs)) {}

  static Vector empty() noexcept { return Vector(); }
  static Vector singleton(A x) {
    Builder b(1);
    b.write(0, std::move(x));
    return std::move(b).freeze();
  }

  // The elements of a finite range, in order.
  template <std::ranges::input_range R>
  static Vector fromRange(R&& r) {
    Builder b;
    if constexpr (std::ranges::sized_range<R>) b.reserve(std::ranges::size(r));
    for (auto&& x : r) b.push(A(std::forward<decltype(x)>(x)));
    return std::move(b).freeze();
  }
  // The list's elements in order, left as they are (deferred elements stay deferred).
  static Vector fromList(const List<A>& xs) {
    Builder b;
    for (const auto* c = xs.node().get(); c; c = c->tail.node().get()) b.push(c->head);
    return std::move(b).freeze();
  }
  static Vector fromList(std::initializer_list<A> xs) { return fromRange(xs); }

  // n elements, element i being f(i), computed when it is first read.
  template <class F>
  static Vector generate(std::size_t n, F f) {
    return generated(n, std::move(f));
  }

  // ---- Building in place -----------------------------------------------------------------

  // A private array being filled: places are written in any order, the array grows, and
  // freeze() hands it out as a Vector (after which the builder is empty again). Nothing
  // written is ever seen by anyone else before freeze.
  class Builder {
   public:
    // n unwritten places.
    explicit Builder(std::size_t n = 0) : len_(n) {
      if (n > 0) arr_ = Array::allocate(n, Place::Unset);
    }
    std::size_t size() const noexcept { return len_; }

    // Writes place i (replacing what it held). "Vector.write: index out of range" past size().
    void write(std::size_t i, A x) { write(i, Lazy<A>(std::move(x))); }
    void write(std::size_t i, const Lazy<A>& x) {
      if (i >= len_) detail::vectorIndexError("Vector.write");
      Place& p = arr_->places()[i];
      Lazy<A> copy = x;
      p.clear();
      new (&p.lazy) Lazy<A>(std::move(copy));
      p.state.store(Place::Ready, std::memory_order_relaxed);
    }
    // k more unwritten places at the end.
    void grow(std::size_t k) {
      reserve(len_ + k);
      len_ += k;
    }
    // One more place at the end, written with x; amortised constant time.
    void push(A x) { push(Lazy<A>(std::move(x))); }
    void push(const Lazy<A>& x) {
      if (len_ == capacity()) reserve(std::max<std::size_t>(8, 2 * len_));
      ++len_;
      write(len_ - 1, x);
    }
    // Room for n places without another allocation.
    void reserve(std::size_t n) {
      if (n <= capacity()) return;
      Ref<Array> bigger = Array::allocate(n, Place::Unset);
      for (std::size_t i = 0; i < len_; ++i) {
        Place& from = arr_->places()[i];
        if (from.state.load(std::memory_order_relaxed) != Place::Ready) continue;
        Place& to = bigger->places()[i];
        new (&to.lazy) Lazy<A>(std::move(from.lazy));
        to.state.store(Place::Ready, std::memory_order_relaxed);
      }
      arr_ = std::move(bigger);
    }
    // The vector of the written places. Every place must have been written: otherwise a
    // broken contract "Vector.freeze: unwritten element".
    Vector freeze() && {
      for (std::size_t i = 0; i < len_; ++i)
        if (arr_->places()[i].state.load(std::memory_order_relaxed) != Place::Ready)
          detail::vectorUnwritten("Vector.freeze: unwritten element");
      Vector v(len_ == 0 ? nullptr : std::move(arr_), 0, len_);
      arr_.reset();
      len_ = 0;
      return v;
    }

   private:
    std::size_t capacity() const noexcept { return arr_ ? arr_->size : 0; }
    Ref<Array> arr_;
    std::size_t len_ = 0;
  };

  // ---- Observation -------------------------------------------------------------------------

  std::size_t length() const noexcept { return len_; }
  std::size_t size() const noexcept { return len_; }
  bool null() const noexcept { return len_ == 0; }

  // Unchecked: i < length() is the caller's promise.
  const A& operator[](std::size_t i) const { return arr_->force(off_ + i); }
  const A& unsafeIndex(std::size_t i) const { return arr_->force(off_ + i); }
  // Checked: "Vector.at: index out of range".
  const A& at(std::size_t i) const {
    if (i >= len_) detail::vectorIndexError("Vector.at");
    return arr_->force(off_ + i);
  }
  // The element at i as stored, not evaluated (unchecked).
  Lazy<A> lazyAt(std::size_t i) const { return arr_->lazyAt(off_ + i); }

  // ---- Slices: the same array --------------------------------------------------------------

  // n elements from i. "Vector.slice: index out of range" unless i + n <= length().
  Vector slice(std::size_t i, std::size_t n) const {
    if (i > len_ || n > len_ - i) detail::vectorIndexError("Vector.slice");
    return n == 0 ? Vector() : Vector(arr_, off_ + i, n);
  }
  // The first (all but the first) min(n, length()) elements.
  Vector take(std::size_t n) const { return slice(0, std::min(n, len_)); }
  Vector drop(std::size_t n) const {
    const std::size_t k = std::min(n, len_);
    return slice(k, len_ - k);
  }

  // ---- Conversion ------------------------------------------------------------------------

  // The elements as a List made on demand; elements are not evaluated.
  List<A> toList() const { return listFrom(*this, 0); }
  std::vector<A> toVector() const {
    std::vector<A> out;
    out.reserve(len_);
    for (std::size_t i = 0; i < len_; ++i) out.push_back((*this)[i]);
    return out;
  }

  // ---- Mapping: one array, every element deferred ----------------------------------------

  template <class F>
  auto map(F f) const {
    using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
    return Vector<B>::generated(
        len_, [src = *this, f = std::move(f)](std::size_t i) -> B { return f(src[i]); });
  }
  template <class F>
  auto imap(F f) const {
    using B = std::decay_t<std::invoke_result_t<const F&, std::size_t, const A&>>;
    return Vector<B>::generated(
        len_, [src = *this, f = std::move(f)](std::size_t i) -> B { return f(i, src[i]); });
  }
  // f(x_i, y_i) for i below the shorter length.
  template <class U, class F>
  auto zipWith(F f, const Vector<U>& ys) const {
    using B = std::decay_t<std::invoke_result_t<const F&, const A&, const U&>>;
    const std::size_t n = std::min(len_, ys.length());
    return Vector<B>::generated(
        n, [xs = *this, ys, f = std::move(f)](std::size_t i) -> B { return f(xs[i], ys[i]); });
  }
  template <class U>
  Vector<std::pair<A, U>> zip(const Vector<U>& ys) const {
    return zipWith([](const A& a, const U& b) { return std::pair<A, U>(a, b); }, ys);
  }

  // ---- Indexed folds ---------------------------------------------------------------------

  // Lazy right fold: f(0, x_0, rest) where rest is a Lazy<B> of f(1, x_1, ...), the last
  // rest being z. f may return without forcing the rest.
  template <class B, class F>
  B ifoldr(F f, B z) const {
    if (len_ == 0) return z;
    auto st =
        std::make_shared<const FoldState<F, B>>(FoldState<F, B>{std::move(f), std::move(z), *this});
    return ifoldrFrom(st, 0);
  }
  // Strict right fold: acc = f(i, x_i, acc) from the last element to the first.
  template <class B, class F>
  B ifoldr_(F f, B z) const {
    for (std::size_t i = len_; i-- > 0;) z = std::invoke(f, i, (*this)[i], std::move(z));
    return z;
  }
  // Lazy left fold: acc(i+1) is the deferred f(i, acc(i), x_i) with acc(0) = z; the last
  // accumulator is evaluated. The deferred accumulators are a chain of prerequisites, so
  // forcing the last evaluates the earlier ones first in a loop.
  template <class B, class F>
  B ifoldl(F f, B z) const {
    auto fn = std::make_shared<const F>(std::move(f));
    Lazy<B> acc(std::move(z));
    for (std::size_t i = 0; i < len_; ++i) {
      Lazy<B> prev = acc;
      acc = Lazy<B>::deferAfter(prev, [fn, prev, v = *this, i] { return (*fn)(i, prev, v[i]); });
    }
    return acc.force();
  }
  // Strict left fold: acc = f(i, acc, x_i) from the first element to the last.
  template <class B, class F>
  B ifoldl_(F f, B z) const {
    for (std::size_t i = 0; i < len_; ++i) z = std::invoke(f, i, std::move(z), (*this)[i]);
    return z;
  }

  // ---- Iteration -------------------------------------------------------------------------

  // Random access over the elements, each evaluated when it is read. Valid while the vector
  // it came from (or any vector sharing its array) is alive.
  class iterator {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = A;
    using difference_type = std::ptrdiff_t;
    using pointer = const A*;
    using reference = const A&;

    iterator() = default;
    iterator(const Array* a, std::size_t i) noexcept : a_(a), i_(i) {}
    reference operator*() const { return a_->force(i_); }
    pointer operator->() const { return &a_->force(i_); }
    reference operator[](difference_type n) const { return a_->force(i_ + n); }
    // The element as stored, without evaluating it.
    Lazy<A> lazy() const { return a_->lazyAt(i_); }
    iterator& operator++() noexcept {
      ++i_;
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator t = *this;
      ++i_;
      return t;
    }
    iterator& operator--() noexcept {
      --i_;
      return *this;
    }
    iterator operator--(int) noexcept {
      iterator t = *this;
      --i_;
      return t;
    }
    iterator& operator+=(difference_type n) noexcept {
      i_ += n;
      return *this;
    }
    iterator& operator-=(difference_type n) noexcept {
      i_ -= n;
      return *this;
    }
    friend iterator operator+(iterator it, difference_type n) noexcept { return it += n; }
    friend iterator operator+(difference_type n, iterator it) noexcept { return it += n; }
    friend iterator operator-(iterator it, difference_type n) noexcept { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) noexcept {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.i_ == b.i_; }
    friend auto operator<=>(const iterator& a, const iterator& b) noexcept { return a.i_ <=> b.i_; }

   private:
    const Array* a_ = nullptr;
    std::size_t i_ = 0;
  };
  using const_iterator = iterator;

  iterator begin() const noexcept { return iterator(arr_.get(), off_); }
  iterator end() const noexcept { return iterator(arr_.get(), off_ + len_); }

  // ---- Comparison ------------------------------------------------------------------------

  friend bool operator==(const Vector& a, const Vector& b) requires std::equality_comparable<A> {
    if (a.len_ != b.len_) return false;
    for (std::size_t i = 0; i < a.len_; ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }
  // Lexicographic: the first differing element decides; a proper prefix is smaller.
  friend auto operator<=>(const Vector& a, const Vector& b) requires std::three_way_comparable<A> {
    using O = std::compare_three_way_result_t<A>;
    const std::size_t n = std::min(a.len_, b.len_);
    for (std::size_t i = 0; i < n; ++i) {
      O c = a[i] <=> b[i];
      if (c != 0) return c;
    }
    return O(a.len_ <=> b.len_);
  }

  // The array, offset and length (for the invariant checker and identity).
  const Array* array() const noexcept { return arr_.get(); }
  std::size_t offset() const noexcept { return off_; }

 private:
  template <class U>
  friend class Vector;

  Vector(Ref<Array> a, std::size_t off, std::size_t len) noexcept
      : arr_(std::move(a)), off_(off), len_(len) {}

  // n pending places computed by g(i).
  template <class G>
  static Vector generated(std::size_t n, G g) {
    if (n == 0) return Vector();
    Ref<detail::VectorGen<A>> gen(
        Ref<detail::VectorGenFn<A, G>>::adopt(new detail::VectorGenFn<A, G>(std::move(g))));
    return Vector(Array::allocate(n, Place::Pending, std::move(gen)), 0, n);
  }

  static List<A> listFrom(Vector v, std::size_t i) {
    return List<A>::defer([v = std::move(v), i]() -> List<A> {
      if (i >= v.len_) return List<A>();
      return List<A>::cons(v.lazyAt(i), listFrom(v, i + 1));
    });
  }

  template <class F, class B>
  struct FoldState {
    F f;
    B z;
    Vector v;
  };
  template <class F, class B>
  static B ifoldrFrom(const std::shared_ptr<const FoldState<F, B>>& st, std::size_t i) {
    if (i == st->v.len_) return st->z;
    return st->f(i, st->v[i], Lazy<B>::defer([st, i] { return ifoldrFrom(st, i + 1); }));
  }

  Ref<Array> arr_;
  std::size_t off_ = 0;
  std::size_t len_ = 0;
};

// The first broken invariant of v, or nothing: the slice lies inside its array and every
// place it covers has been written.
template <class A>
std::optional<std::string> brokenInvariant(const Vector<A>& v) {
  const auto* a = v.array();
  if (!a) {
    if (v.length() != 0 || v.offset() != 0) return "empty array with a non-empty slice";
    return std::nullopt;
  }
  if (v.length() == 0) return "a shared array behind an empty vector";
  if (v.offset() > a->size || v.length() > a->size - v.offset())
    return "slice past the end of its array";
  if (a->pending.load() > a->size) return "more pending places than places";
  for (std::size_t i = v.offset(); i < v.offset() + v.length(); ++i)
    if (a->places()[i].state.load() == detail::VectorPlace<A>::Unset)
      return "unwritten place " + std::to_string(i);
  return std::nullopt;
}

// ---- Tables ------------------------------------------------------------------------------

template <class A>
struct Functor<Vector<A>> : FunctorDefaults<Vector<A>> {
  template <class F>
  static auto fmap(F&& f, const Vector<A>& v) {
    return v.map(std::forward<F>(f));
  }
  // Every place shares the one value b.
  template <class B>
  static Vector<B> as(const B& b, const Vector<A>& v) {
    typename Vector<B>::Builder out(v.length());
    const Lazy<B> lb(b);
    for (std::size_t i = 0; i < v.length(); ++i) out.write(i, lb);
    return std::move(out).freeze();
  }
};

template <class A>
struct Foldable<Vector<A>> : FoldableDefaults<Vector<A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const Vector<A>& v) {
    return v.ifoldr([f = std::forward<F>(f)](std::size_t, const A& x,
                                             const Lazy<B>& rest) { return f(x, rest); },
                    std::move(z));
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const Vector<A>& v) {
    for (std::size_t i = v.length(); i-- > 0;) z = std::invoke(f, v[i], std::move(z));
    return z;
  }
  template <class B, class F>
  static B foldl(F&& f, B z, const Vector<A>& v) {
    return v.ifoldl(
        [f = std::forward<F>(f)](std::size_t, const Lazy<B>& acc, const A& x) { return f(acc, x); },
        std::move(z));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const Vector<A>& v) {
    for (const A& x : v) z = std::invoke(f, std::move(z), x);
    return z;
  }
  template <class F>
  static auto foldMap(F&& f, const Vector<A>& v) {
    return detail::foldMapList(std::forward<F>(f), v.toList());
  }
  static List<A> toList(const Vector<A>& v) { return v.toList(); }
  static bool null(const Vector<A>& v) { return v.null(); }
  static std::size_t length(const Vector<A>& v) { return v.length(); }
};

namespace detail {
// The vector of a list of n or fewer elements given last first: a fresh array of n places
// filled from the back.
template <class B>
Vector<B> vectorFromReversed(const List<B>& rev) {
  const std::size_t n = rev.length();
  typename Vector<B>::Builder b(n);
  std::size_t i = n;
  for (const auto* c = rev.node().get(); c; c = c->tail.node().get()) b.write(--i, c->head);
  return std::move(b).freeze();
}
}  // namespace detail

// f runs on each element in order; the effects are combined as they come, in a loop.
template <class A>
struct Traversable<Vector<A>> : TraversableDefaults<Vector<A>> {
  template <class F>
  static auto traverse(F&& f, const Vector<A>& v) {
    using B = ElementOf<detail::EffectOf<F, Vector<A>>>;
    return detail::traverseSequence<detail::EffectOf<F, Vector<A>>>(
        f, v, [](const List<B>& rev) { return detail::vectorFromReversed(rev); });
  }
};

template <class A>
struct FunctorWithIndex<Vector<A>> : FunctorWithIndexDefaults<Vector<A>> {
  using Index = std::size_t;
  template <class F>
  static auto imap(F&& f, const Vector<A>& v) {
    return v.imap(std::forward<F>(f));
  }
};

template <class A>
struct FoldableWithIndex<Vector<A>> : FoldableWithIndexDefaults<Vector<A>> {
  using Index = std::size_t;
  template <class B, class F>
  static B ifoldr(F&& f, B z, const Vector<A>& v) {
    return v.ifoldr(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B ifoldr_(F&& f, B z, const Vector<A>& v) {
    return v.ifoldr_(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B ifoldl(F&& f, B z, const Vector<A>& v) {
    return v.ifoldl(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B ifoldl_(F&& f, B z, const Vector<A>& v) {
    return v.ifoldl_(std::forward<F>(f), std::move(z));
  }
  static List<std::pair<std::size_t, A>> indexed(const Vector<A>& v) {
    return detail::indexedList(v.toList());
  }
};

template <class A>
struct TraversableWithIndex<Vector<A>> : detail::SequenceTraversableWithIndex<Vector<A>> {};

template <HashableType A>
struct Hashable<Vector<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Vector<A>& v) {
    for (const A& x : v) s = base::hashWithSalt(s, x);
    return mixWord(s, v.length());
  }
};

template <NFDataType A>
struct NFData<Vector<A>> {
  static void rnf(const Vector<A>& v) {
    for (const A& x : v) base::rnf(x);
  }
};

// The same array, offset and length; nothing is evaluated.
template <class A>
struct Identical<Vector<A>> {
  static bool identical(const Vector<A>& a, const Vector<A>& b) noexcept {
    return a.array() == b.array() && a.offset() == b.offset() && a.length() == b.length();
  }
};

// "fromList [1,2,3]", parenthesised above precedence 10.
template <ShowType A>
struct Show<Vector<A>> : ShowDefaults<Vector<A>> {
  static void showsPrec(int d, const Vector<A>& v, std::string& out) {
    if (d > appPrec) out.push_back('(');
    out.append("fromList ");
    base::showList(v, out);
    if (d > appPrec) out.push_back(')');
  }
};
template <ReadType A>
struct Read<Vector<A>> : ReadDefaults<Vector<A>> {
  static read::Parser<Vector<A>> readPrec() {
    static const auto p = read::con(
        "fromList", [](std::vector<A>&& xs) { return Vector<A>::fromRange(std::move(xs)); },
        base::readListPrec<A>());
    return p;
  }
};

template <class A>
inline constexpr bool enableInterop<Vector<A>> = true;

}  // namespace base
