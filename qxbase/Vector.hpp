// base::Vector<A>: the boxed vector. An immutable array of element places shared between
// vectors, seen through an offset and a length, so slicing (slice, take, drop) copies
// nothing. Every place holds its element as base::Lazy<A>, or as a pending computation of
// the array itself: map, imap, zipWith and generate allocate one array and mark every
// place pending; the function runs for a place when that element is first read (at most
// once, even when threads race; a failure is kept and thrown again on every read; a read that
// fails before computing, for lack of memory, leaves the places it claimed pending), and the
// array drops the function and its inputs once every place has been computed.
//
//   v[i], unsafeIndex(i)   the element at i, unchecked; at(i) checked: a broken contract
//                          "Vector.at: index out of range". lazyAt(i): the element as a
//                          Lazy<A>, not evaluated.
//   generate, fromList (List, initializer list, any finite range), toList, toVector
//   Builder                allocate n unwritten places, write(i, x), grow(k), push(x), and
//                          freeze() into a Vector (every place must have been written). A
//                          write, push or reserve that fails (an element's copy or move
//                          throws, memory runs out) leaves the builder holding what it held,
//                          but for an element type that can only be moved and whose move may
//                          throw (Builder::moveInto). A count that cannot be held is refused
//                          with std::length_error "vector too large".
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
#include <cstring>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/ForwardIterator.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/Wait.hpp"
#include "qxbase/WithIndex.hpp"

namespace base {

template <class A>
class Vector;
namespace detail {
struct VectorInternals;
}

namespace detail {

// Non-generic pieces, in Vector.cpp.
[[noreturn]] void vectorIndexError(const char* operation);
[[noreturn]] void vectorUnwritten(const char* operation);
[[noreturn]] void vectorSelfDependent();
// Whether this is the process's first thread (the only one while it is single-threaded).
bool vectorOnFirstThread() noexcept;

// The allocation of an array of n places of the given size, refused with std::length_error
// when the size cannot be held.
std::size_t vectorBytes(std::size_t header, std::size_t n, std::size_t place);
// A count of places past what a size can hold: std::length_error "vector too large".
[[noreturn]] void vectorTooLarge();

// What every array offers to the forcing of a chain of mapped arrays, whatever its element
// type: the state byte of each place (looked at and claimed without a call), the place a
// claimed place's computation reads first, and computing a claimed place.
//
// While the process has one thread (qxbase/RefCount.hpp's singleThreaded), no other thread
// can see a state byte or the pending count, so claiming a place and counting it done are
// plain loads and stores, and a place being computed needs no record of its thread: it is
// marked RunningAlone, which can only be the first thread's. With more threads they are
// locked operations, so that each place is computed exactly once however threads race, and
// a place claimed and not yet settled is on its thread's record of frames. A place that is not
// pending (an evaluated input, say) is only read, never claimed. A thread that needs a place
// another thread computes spins a moment, then marks the place as waited on and sleeps; the
// computing thread, finding the mark as it settles the place, wakes it (qxbase/Wait.hpp).
struct VectorArrayBase : RefCounted {
  // The states of a place: unwritten, holding a Lazy<A>, pending (computed by the array's
  // generator), being computed (by a thread that recorded its claim, or claimed while the process
  // had one thread), or failed (the exception kept). Waited marks a place being computed
  // that a thread sleeps on.
  enum State : std::uint8_t { Unset, Ready, Pending, Running, Failed, RunningAlone, Waited = 8 };
  using Source = std::pair<VectorArrayBase*, std::size_t>;

  std::atomic<std::size_t> pending{0};  // places pending or being computed

  std::atomic_ref<std::uint8_t> state(std::size_t i) const noexcept {
    return std::atomic_ref<std::uint8_t>(states_[i]);
  }
  std::uint8_t stateOf(std::size_t i) const noexcept {
    return state(i).load(std::memory_order_acquire);
  }
  // Place k, if pending, becomes this thread's to compute.
  bool claim(std::size_t k) noexcept {
    const std::atomic_ref<std::uint8_t> s = state(k);
    if (s.load(std::memory_order_relaxed) != Pending) return false;
    if (singleThreaded()) {
      s.store(RunningAlone, std::memory_order_relaxed);
      return true;
    }
    std::uint8_t expected = Pending;
    return s.compare_exchange_strong(expected, Running, std::memory_order_acq_rel);
  }
  // Place k, claimed by this thread and not computed, is pending again: a thread waiting for
  // it claims it, and a later read computes it.
  void unclaim(std::size_t k) noexcept { settle(k, Pending); }
  // Place k, claimed by this thread, leaves its computation for state s (its value or its
  // failure in place first), and the threads sleeping until then are woken. While the process
  // has one thread nobody can sleep on it.
  void settle(std::size_t k, std::uint8_t s) noexcept {
    if (singleThreaded())
      state(k).store(s, std::memory_order_release);
    else if (state(k).exchange(s, std::memory_order_acq_rel) & Waited)
      parkWake(&states_[k]);
  }
  // Waits until place k, being computed by another thread, is settled (or pending again).
  // False when the wait closes a circle of threads (the place waits, through them, for what
  // this thread holds): then nothing will settle it.
  [[nodiscard]] bool waitPlace(std::size_t k) const noexcept;
  virtual Source sourceOf(std::size_t k) const noexcept = 0;
  virtual void computeClaimed(std::size_t k) noexcept = 0;

 protected:
  explicit VectorArrayBase(std::uint8_t* states) noexcept : states_(states) {}
  ~VectorArrayBase() = default;

 private:
  std::uint8_t* states_;
};

// The places this thread has claimed and not yet settled, while the process has more than one
// thread: frames on the claiming calls' own stacks, innermost on top, each a run of places.
// A place being computed is a frame of one; a chain of mapped places, claimed together and
// computed from the deepest up, is one frame that shrinks as its places are settled, beneath
// the frame of the place whose read claimed it. A read that finds a place being computed looks
// here: a place of its own thread, wherever it sits in a chain, depends on itself, and any
// other is waited for. Entering and leaving a frame costs two stores (the top is a
// thread-local in the general-dynamic model, so that libqxbase can be opened at run time;
// docs/base.md, "Thread-local state", says what reaching it costs).
struct VectorPlaceFrame {
  const VectorArrayBase::Source* places;
  std::size_t count;  // places[0, count) are claimed and not settled
  const VectorPlaceFrame* below;
};
constinit extern thread_local const VectorPlaceFrame* vectorTopPlace;
// Whether the record whose top frame is `top` (this thread's, or a sleeping thread's) holds
// place k of a.
inline bool vectorRecordHolds(const VectorPlaceFrame* top, const VectorArrayBase* a,
                              std::size_t k) noexcept {
  for (const VectorPlaceFrame* f = top; f; f = f->below)
    for (std::size_t j = 0; j < f->count; ++j)
      if (f->places[j].first == a && f->places[j].second == k) return true;
  return false;
}
inline bool vectorClaimedHere(const VectorArrayBase* a, std::size_t k) noexcept {
  return vectorRecordHolds(vectorTopPlace, a, k);
}
// Puts a run of claimed places on this thread's record for one scope.
class VectorPlaceRecord {
 public:
  VectorPlaceRecord(const VectorArrayBase::Source* places, std::size_t count) noexcept
      : frame_{places, count, vectorTopPlace} {
    vectorTopPlace = &frame_;
  }
  VectorPlaceRecord(const VectorPlaceRecord&) = delete;
  VectorPlaceRecord& operator=(const VectorPlaceRecord&) = delete;
  ~VectorPlaceRecord() { vectorTopPlace = frame_.below; }
  // Only places[0, count) are still claimed.
  void keep(std::size_t count) noexcept { frame_.count = count; }

 private:
  VectorPlaceFrame frame_;
};

template <class A>
struct VectorArray;

// Computes the pending places of one array. A generator that reads one place of another
// array first (map, imap), or one place of each of two (zipWith), names them to source(i).
template <class A>
struct VectorGen : RefCounted {
  // Kept alive by the derived generator's function; null where nothing is pending there.
  VectorArrayBase* from;
  std::size_t fromOffset;
  // Of a generator over two arrays (twoSources): the second, and how many places of each
  // the places of this one read (an alignment runs on past the shorter).
  bool twoSources = false;
  VectorArrayBase* second = nullptr;
  std::size_t secondOffset = 0;
  std::size_t fromCount = 0;
  std::size_t secondCount = 0;
  VectorGen(VectorArrayBase* src, std::size_t off) noexcept : from(src), fromOffset(off) {}
  virtual ~VectorGen() = default;
  // Computes place i of `into`, claimed by this thread, and keeps its element or its failure
  // there: one call per place, with the generating function inlined into it. Returns the
  // element, or null for a failure.
  virtual const A* compute(VectorArray<A>& into, std::size_t i) const noexcept = 0;
  // The place to compute before place i: the input's (of a generator over two, the first
  // input's while it is pending, else the second's). A chain through either input (a running
  // sum kept in the first or the second operand of zipWith) is then computed deepest first;
  // where both inputs are chains, the second is read from inside the computation.
  VectorArrayBase::Source source(std::size_t i) const noexcept {
    if (twoSources) [[unlikely]]
      return sourceOfTwo(i);
    return {from, from ? fromOffset + i : 0};
  }
  VectorArrayBase::Source sourceOfTwo(std::size_t i) const noexcept {
    const bool first = from != nullptr && i < fromCount;
    if (second != nullptr && i < secondCount &&
        (!first || from->stateOf(fromOffset + i) != VectorArrayBase::Pending))
      return {second, secondOffset + i};
    return first ? VectorArrayBase::Source{from, fromOffset + i} : VectorArrayBase::Source{};
  }
  static void destroy(VectorGen* p) noexcept { delete p; }
};
// Place i is f(i).
template <class A, class F>
struct VectorGenFn final : VectorGen<A> {
  F f;
  VectorGenFn(F fn, VectorArrayBase* src, std::size_t off)
      : VectorGen<A>(src, off), f(std::move(fn)) {}
  const A* compute(VectorArray<A>& into, std::size_t i) const noexcept override {
    try {
      return into.keep(i, f(i));
    } catch (...) {
      into.fail(i);
      return nullptr;
    }
  }
};

// The value of one element place, constructed only in the states that hold one: a Lazy<A>
// when Ready, the kept exception when Failed.
template <class A>
union VectorValue {
  Lazy<A> lazy;
  std::exception_ptr error;
  VectorValue() noexcept {}
  ~VectorValue() {}
};

// The shared array: a header, then one state byte per place, then the places' values. A
// fresh array only writes its state bytes, so marking a million places pending is a memset.
template <class A>
struct VectorArray final : VectorArrayBase {
  using Value = VectorValue<A>;
  static constexpr std::size_t align = std::max(alignof(Value), alignof(std::max_align_t));
  // The bytes before the state bytes, and before the values.
  static constexpr std::size_t header() {
    return (sizeof(VectorArray) + align - 1) / align * align;
  }
  static std::size_t valuesAt(std::size_t n) noexcept {
    return (header() + n + alignof(Value) - 1) / alignof(Value) * alignof(Value);
  }

  std::size_t size = 0;
  Ref<VectorGen<A>> gen;  // computes pending places; dropped when none is left
  // Whether some place may hold a deferred cell or a kept failure: only then does releasing
  // an array of a trivially destructible type visit its places.
  std::atomic<bool> holdsCells{false};

  Value& value(std::size_t i) const noexcept { return values_[i]; }

  // n places in state s; a pending array gets its generator.
  static Ref<VectorArray> allocate(std::size_t n, State s, Ref<VectorGen<A>> g = nullptr) {
    void* mem = ::operator new(vectorBytes(header() + alignof(Value), n, sizeof(Value) + 1),
                               std::align_val_t(align));
    auto* bytes = static_cast<unsigned char*>(mem);
    auto* a =
        new (mem) VectorArray(bytes + header(), reinterpret_cast<Value*>(bytes + valuesAt(n)));
    std::memset(bytes + header(), s, n);
    a->size = n;
    if (s == Pending) {
      a->pending.store(n, std::memory_order_relaxed);
      if (n > 0) a->gen = std::move(g);
    }
    return Ref<VectorArray>::adopt(a);
  }
  static void destroy(VectorArray* a) noexcept {
    // A generated array none of whose places was read holds no value; computed places of a
    // trivially destructible type hold values that need nothing.
    const bool sweep = std::is_trivially_destructible_v<A>
                           ? a->holdsCells.load(std::memory_order_relaxed)
                           : a->pending.load(std::memory_order_acquire) < a->size;
    if (sweep)
      for (std::size_t i = 0; i < a->size; ++i) a->endValue(i);
    a->~VectorArray();
    ::operator delete(static_cast<void*>(a), std::align_val_t(align));
  }

  // The unwritten place i of an array nobody else sees yet holds the Lazy<A> made from x (an
  // A or a Lazy<A>, copied or moved). When making it throws, the place is still unwritten:
  // it counts as written only once it holds its value.
  template <class X>
  void put(std::size_t i, X&& x) {
    new (&value(i).lazy) Lazy<A>(std::forward<X>(x));
    if constexpr (std::is_same_v<std::remove_cvref_t<X>, Lazy<A>>)
      if (value(i).lazy.isDeferred()) holdsCells.store(true, std::memory_order_relaxed);
    state(i).store(Ready, std::memory_order_relaxed);
  }
  // Place i of an array nobody else sees yet holds the Lazy<A> made from x, in place of what
  // it held. When making it throws, the place keeps what it held.
  template <class X>
  void write(std::size_t i, X&& x) {
    if (state(i).load(std::memory_order_relaxed) == Unset) return put(i, std::forward<X>(x));
    if constexpr (std::is_nothrow_copy_constructible_v<A> &&
                  std::is_nothrow_move_constructible_v<A>) {
      endValue(i);
      state(i).store(Unset, std::memory_order_relaxed);
      put(i, std::forward<X>(x));
    } else {
      // Over a written place, an element whose copy or move may throw goes first into an
      // evaluated cell of its own, which moves as a reference: the old element is let go only
      // once that has succeeded.
      Lazy<A> held = [&x] {
        if constexpr (std::is_same_v<std::remove_cvref_t<X>, Lazy<A>>)
          if (x.isDeferred()) return Lazy<A>(x);
        Lazy<A> cell = Lazy<A>::defer([&x]() -> A {
          if constexpr (std::is_same_v<std::remove_cvref_t<X>, Lazy<A>>)
            return *x.inlineValue();
          else
            return A(std::forward<X>(x));
        });
        cell.force();
        return cell;
      }();
      endValue(i);
      state(i).store(Unset, std::memory_order_relaxed);
      put(i, std::move(held));
    }
  }
  // Place i of an array nobody else sees yet is unwritten again; what it held is ended.
  void clear(std::size_t i) noexcept {
    endValue(i);
    state(i).store(Unset, std::memory_order_relaxed);
  }

  const A& force(std::size_t i) const {
    if (stateOf(i) == Ready) [[likely]]
      return value(i).lazy.force();
    return const_cast<VectorArray*>(this)->forceSlow(i);
  }

  // The element of place i as a Lazy<A>, not evaluated. A pending place gives a deferred
  // value that reads the place (keeping the array).
  Lazy<A> lazyAt(std::size_t i) const {
    if (stateOf(i) == Ready) return value(i).lazy;
    return Lazy<A>::defer(
        [a = Ref<VectorArray>::share(const_cast<VectorArray*>(this)), i] { return a->force(i); });
  }

 private:
  // A place that is not ready: computed here when this thread claims it, otherwise waited
  // for, or its failure rethrown.
  const A& forceSlow(std::size_t i) {
    if (claim(i)) [[likely]] {
      // Computed by this thread: an element is read without looking at the place again.
      if (const A* x = runClaimed(i)) return *x;
    }
    return forceOther(i);
  }
  [[gnu::noinline]] const A& forceOther(std::size_t i) {
    for (;;) {
      std::uint8_t s = stateOf(i);
      switch (s & ~Waited) {
        case Ready:
          return value(i).lazy.force();
        case Failed:
          std::rethrow_exception(value(i).error);
        case Unset:
          vectorUnwritten("Vector: element read before it was written");
        case Running:
          if (detail::vectorClaimedHere(this, i) || !waitPlace(i)) vectorSelfDependent();
          break;
        case RunningAlone:
          // Claimed by the first thread while it was the only one: being computed further
          // down its own stack, or by it while this thread waits.
          if (singleThreaded() || vectorOnFirstThread() || !waitPlace(i)) vectorSelfDependent();
          break;
        case Pending:
          if (claim(i))
            if (const A* x = runClaimed(i)) return *x;
          break;
      }
    }
  }

  // Place i is claimed. The pending places its computation reads through (a vector mapped
  // many times over) are claimed too, down to one that is settled or owned by another
  // thread, and computed from the deepest up: each computation then finds its input ready,
  // so no layer of mapping costs a nested call. Returns the element, or null for a failure.
  // Only the record of the chain can fail (for lack of memory): every place claimed for it,
  // this one too, is then pending again, and the failure goes to the reader.
  const A* runClaimed(std::size_t i) {
    const Source s = gen->source(i);
    if (s.first && s.first->claim(s.second)) [[unlikely]] {
      // Place i stays claimed while the chain beneath it is computed: on the record, a read
      // of it from down there is its own, not a wait for another thread.
      const Source self{this, i};
      const VectorPlaceRecord record(&self, 1);
      try {
        computeChain(s);
      } catch (...) {
        unclaim(i);
        throw;
      }
    }
    const A* x = computeHere(i);
    // The last computed place lets go of the generator and what it holds.
    if (countDone()) gen.reset();
    return x;
  }
  // Computes the claimed place s and the pending places below it, deepest first.
  // When the record cannot grow, the places claimed for it (s, the last, among them) are let
  // go before the failure leaves: none of them has been computed yet.
  static void computeChain(Source s) {
    std::vector<Source> chain;
    try {
      do {
        chain.push_back(s);
        s = s.first->sourceOf(s.second);
      } while (s.first && s.first->claim(s.second));
    } catch (...) {
      s.first->unclaim(s.second);
      for (const Source& c : chain) c.first->unclaim(c.second);
      throw;
    }
    // The claimed places are on the record until each is settled: chain[k] is computed, and
    // settled, before chain[k - 1].
    VectorPlaceRecord record(chain.data(), chain.size());
    for (std::size_t k = chain.size(); k-- > 0;) {
      record.keep(k + 1);
      chain[k].first->computeClaimed(chain[k].second);
    }
  }

 public:
  // Only for a claimed place: the generator is kept while any place is pending.
  Source sourceOf(std::size_t k) const noexcept override { return gen->source(k); }

  void computeClaimed(std::size_t i) noexcept override {
    computeHere(i);
    if (countDone()) gen.reset();
  }

  // The claimed place i holds x from now on; returns the element.
  const A* keep(std::size_t i, A&& x) {
    const Lazy<A>* l = new (&value(i).lazy) Lazy<A>(std::move(x));
    settle(i, Ready);
    return l->inlineValue();
  }
  // The claimed place i keeps the exception being handled.
  [[gnu::cold]] void fail(std::size_t i) noexcept {
    holdsCells.store(true, std::memory_order_relaxed);
    new (&value(i).error) std::exception_ptr(std::current_exception());
    settle(i, Failed);
  }

 private:
  // Computes the claimed place i and keeps its element, or its failure; returns the element,
  // or null for a failure. While the computation runs in a process of more than one thread,
  // the place is on this thread's record, so one that reads its own place is told apart from
  // one that waits for another thread.
  const A* computeHere(std::size_t i) noexcept {
    if (singleThreaded()) [[likely]]
      return gen->compute(*this, i);
    return computeRecorded(i);
  }
  [[gnu::noinline]] const A* computeRecorded(std::size_t i) noexcept {
    const Source self{this, i};
    const VectorPlaceRecord record(&self, 1);
    return gen->compute(*this, i);
  }

  VectorArray(std::uint8_t* states, Value* values) noexcept
      : VectorArrayBase(states), values_(values) {}

  // Ends the value of place i, leaving its state byte as it is.
  void endValue(std::size_t i) noexcept {
    const auto s = state(i).load(std::memory_order_relaxed);
    // An evaluated value of a trivially destructible type needs no destructor call.
    if (s == Ready && (!std::is_trivially_destructible_v<A> || value(i).lazy.isDeferred()))
      value(i).lazy.~Lazy<A>();
    else if (s == Failed)
      value(i).error.~exception_ptr();
  }

  // Counts one pending place done; true for the last one.
  bool countDone() noexcept {
    if (singleThreaded()) {
      const std::size_t n = pending.load(std::memory_order_relaxed);
      pending.store(n - 1, std::memory_order_relaxed);
      return n == 1;
    }
    return pending.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }

  Value* values_;
};

}  // namespace detail

template <class A>
class Vector {
 public:
  using value_type = A;
  using Array = detail::VectorArray<A>;

  // The empty vector.
  Vector() noexcept = default;
  Vector(const Vector&) = default;
  Vector& operator=(const Vector&) = default;
  // A moved-from vector is empty.
  Vector(Vector&& o) noexcept
      : arr_(std::move(o.arr_)), off_(std::exchange(o.off_, 0)), len_(std::exchange(o.len_, 0)) {}
  Vector& operator=(Vector&& o) noexcept {
    Vector(std::move(o)).swap(*this);
    return *this;
  }
  void swap(Vector& o) noexcept {
    arr_.swap(o.arr_);
    std::swap(off_, o.off_);
    std::swap(len_, o.len_);
  }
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
      if (n > 0) arr_ = Array::allocate(n, Array::Unset);
    }
    std::size_t size() const noexcept { return len_; }

    // Writes place i (replacing what it held). "Vector.write: index out of range" past size().
    // When x's copy or move throws, or memory runs out, place i keeps what it held.
    void write(std::size_t i, A x) { writeAt(i, std::move(x)); }
    void write(std::size_t i, const Lazy<A>& x) { writeAt(i, x); }
    // k more unwritten places at the end. A count that takes the size past what can be
    // held, even past the largest std::size_t, is refused with std::length_error "vector too
    // large", the builder as it was.
    void grow(std::size_t k) {
      if (k > std::numeric_limits<std::size_t>::max() - len_) detail::vectorTooLarge();
      reserve(len_ + k);
      len_ += k;
    }
    // One more place at the end, written with x; amortised constant time. When x's copy or
    // move throws, or memory runs out, the builder holds what it held before (but see
    // reserve for an element type that can only be moved).
    void push(A x) { pushBack(std::move(x)); }
    void push(const Lazy<A>& x) { pushBack(x); }
    // Room for n places without another allocation. The elements are moved to the larger
    // array when their move cannot throw and copied otherwise, so a failure leaves them where
    // they were. An element type that cannot be copied and whose move may throw must be
    // moved: see moveInto for what a failed move leaves.
    void reserve(std::size_t n) {
      if (n <= capacity()) return;
      Ref<Array> bigger = Array::allocate(n, Array::Unset);
      if constexpr (movedAtRisk) {
        moveInto(*bigger);
      } else {
        for (std::size_t i = 0; i < len_; ++i)
          if (arr_->stateOf(i) == Array::Ready)
            bigger->put(i, std::move_if_noexcept(arr_->value(i).lazy));
      }
      arr_ = std::move(bigger);
    }
    // The vector of the written places. Every place must have been written: otherwise a
    // broken contract "Vector.freeze: unwritten element".
    Vector freeze() && {
      for (std::size_t i = 0; i < len_; ++i)
        if (arr_->stateOf(i) != Array::Ready)
          detail::vectorUnwritten("Vector.freeze: unwritten element");
      Vector v(len_ == 0 ? nullptr : std::move(arr_), 0, len_);
      arr_.reset();
      len_ = 0;
      return v;
    }

   private:
    // Whether growing the array moves elements whose move may throw: only they cannot be
    // copied instead.
    static constexpr bool movedAtRisk =
        !std::is_nothrow_move_constructible_v<Lazy<A>> && !std::is_copy_constructible_v<Lazy<A>>;

    std::size_t capacity() const noexcept { return arr_ ? arr_->size : 0; }
    // Moves the elements into `bigger`, for an element type that can only be moved and whose
    // move may throw. When a move throws, the elements already moved are moved back, so the
    // builder holds every element it held (the one whose move threw as that move left it).
    // When a move back throws as well, the builder keeps the places before that element: its
    // size becomes that element's index, and the elements from there on are destroyed. Either
    // way the first failure reaches the caller.
    void moveInto(Array& bigger) {
      std::size_t i = 0;
      try {
        for (; i < len_; ++i)
          if (arr_->stateOf(i) == Array::Ready) bigger.put(i, std::move(arr_->value(i).lazy));
      } catch (...) {
        moveBack(bigger, i);
        throw;
      }
    }
    // Moves the elements of places below `moved` back from `bigger` into the builder's array.
    void moveBack(Array& bigger, std::size_t moved) {
      for (std::size_t k = 0; k < moved; ++k) {
        if (bigger.stateOf(k) != Array::Ready) continue;
        arr_->clear(k);
        try {
          arr_->put(k, std::move(bigger.value(k).lazy));
        } catch (...) {
          // The first failure is the one reported; this one ends the move back here.
          for (std::size_t j = k + 1; j < len_; ++j) arr_->clear(j);
          len_ = k;
          return;
        }
      }
    }
    template <class X>
    void writeAt(std::size_t i, X&& x) {
      if (i >= len_) detail::vectorIndexError("Vector.write");
      arr_->write(i, std::forward<X>(x));
    }
    // The place at the end is counted once it holds x.
    template <class X>
    void pushBack(X&& x) {
      if (len_ == capacity()) reserve(std::max<std::size_t>(8, 2 * len_));
      arr_->put(len_, std::forward<X>(x));
      ++len_;
    }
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
        len_, [src = *this, f = std::move(f)](std::size_t i) -> B { return f(src[i]); }, arr_.get(),
        off_);
  }
  template <class F>
  auto imap(F f) const {
    using B = std::decay_t<std::invoke_result_t<const F&, std::size_t, const A&>>;
    return Vector<B>::generated(
        len_, [src = *this, f = std::move(f)](std::size_t i) -> B { return f(i, src[i]); },
        arr_.get(), off_);
  }
  // f(x_i, y_i) for i below the shorter length.
  template <class U, class F>
  auto zipWith(F f, const Vector<U>& ys) const {
    using B = std::decay_t<std::invoke_result_t<const F&, const A&, const U&>>;
    const std::size_t n = std::min(len_, ys.length());
    return Vector<B>::generatedOver(
        n, [xs = *this, ys, f = std::move(f)](std::size_t i) -> B { return f(xs[i], ys[i]); },
        *this, ys);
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
    auto st = base::makeShared<FoldState<F, B>>(FoldState<F, B>{std::move(f), std::move(z), *this});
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
    auto fn = base::makeShared<F>(std::move(f));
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
  class iterator : public ForwardIterator<iterator, A, std::random_access_iterator_tag> {
    using Base = ForwardIterator<iterator, A, std::random_access_iterator_tag>;

   public:
    using typename Base::difference_type;
    using typename Base::pointer;
    using typename Base::reference;

    iterator() = default;
    iterator(const Array* a, std::size_t i) noexcept : a_(a), i_(i) {}
    reference operator*() const { return a_->force(i_); }
    pointer operator->() const { return &a_->force(i_); }
    reference operator[](difference_type n) const { return a_->force(i_ + n); }
    // The element as stored, without evaluating it.
    Lazy<A> lazy() const { return a_->lazyAt(i_); }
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
    friend auto operator<=>(const iterator& a, const iterator& b) noexcept { return a.i_ <=> b.i_; }

   private:
    friend Base;
    void next() noexcept { ++i_; }
    bool same(const iterator& b) const noexcept { return i_ == b.i_; }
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
  friend struct detail::VectorInternals;

  Vector(Ref<Array> a, std::size_t off, std::size_t len) noexcept
      : arr_(std::move(a)), off_(off), len_(len) {}

  // n pending places computed by g(i), which reads place `from + i` of `src` first (when
  // src is not null).
  template <class G>
  static Vector generated(std::size_t n, G g, detail::VectorArrayBase* src = nullptr,
                          std::size_t from = 0) {
    if (n == 0) return Vector();
    // A source with no pending place is only ever read: nothing to look at before computing.
    if (src && src->pending.load(std::memory_order_acquire) == 0) src = nullptr;
    Ref<detail::VectorGen<A>> gen(Ref<detail::VectorGenFn<A, G>>::adopt(
        new detail::VectorGenFn<A, G>(std::move(g), src, from)));
    return Vector(Array::allocate(n, Array::Pending, std::move(gen)), 0, n);
  }
  // n pending places computed by g(i), which reads place i of xs, where it has one, and then
  // place i of ys, where it has one.
  template <class G, class X, class Y>
  static Vector generatedOver(std::size_t n, G g, const Vector<X>& xs, const Vector<Y>& ys) {
    if (n == 0) return Vector();
    const auto pendingIn = [](const auto& v) -> detail::VectorArrayBase* {
      auto* a = v.arr_.get();
      return a && a->pending.load(std::memory_order_acquire) != 0 ? a : nullptr;
    };
    Ref<detail::VectorGen<A>> gen(Ref<detail::VectorGenFn<A, G>>::adopt(
        new detail::VectorGenFn<A, G>(std::move(g), pendingIn(xs), xs.off_)));
    gen->twoSources = true;
    gen->fromCount = xs.len_;
    gen->second = pendingIn(ys);
    gen->secondOffset = ys.off_;
    gen->secondCount = ys.len_;
    return Vector(Array::allocate(n, Array::Pending, std::move(gen)), 0, n);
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
  static B ifoldrFrom(const base::Shared<FoldState<F, B>>& st, std::size_t i) {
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
    if (a->stateOf(i) == detail::VectorArray<A>::Unset)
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
    return base::mixWord(s, v.length());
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
    static const base::NoDestroy p(read::con(
        "fromList", [](std::vector<A>&& xs) { return Vector<A>::fromRange(std::move(xs)); },
        base::readListPrec<A>()));
    return *p;
  }
};

template <class A>
inline constexpr bool enableInterop<Vector<A>> = true;

namespace detail {
// For the libraries that pair vectors in shapes of their own (alignments that run past the
// shorter vector, zips with the position).
struct VectorInternals {
  // n pending places computed by g(i), which reads place i of xs, where it has one, and then
  // place i of ys, where it has one: a chain through either is computed deepest first.
  template <class B, class G, class X, class Y>
  static Vector<B> generatedOver(std::size_t n, G g, const Vector<X>& xs, const Vector<Y>& ys) {
    return Vector<B>::generatedOver(n, std::move(g), xs, ys);
  }
};
}  // namespace detail

}  // namespace base
