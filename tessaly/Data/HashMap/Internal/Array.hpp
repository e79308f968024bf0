// Module Data.HashMap.Internal.Array: small immutable arrays of possibly deferred elements
// (Array) and their mutable twin (MArray), the storage model of the trie's nodes. The node
// code keeps its arrays inline in its nodes and performs these steps on them directly; this
// module offers the steps as operations on arrays of their own.
//
// An Array holds base::Lazy<T> slots: storing an element never evaluates it unless an
// operation says so. A fresh array is filled with the placeholder undefinedElem<T>(), whose
// evaluation fails with "Data.HashMap.Internal.Array: Undefined element". Once frozen an
// Array never changes; the operations that write an array in place (unsafeThaw,
// unsafeUpdateM) do so only when the caller's handle is the sole holder of the storage and
// copy it otherwise, so no other holder ever sees a change. Index and range preconditions
// are checked by assertions in debug builds. A length whose slots no object could hold (more
// than PTRDIFF_MAX bytes with the header) throws std::length_error
// ("Data.HashMap.Internal.Array: array too large") before anything is allocated.
//
// Functions given to the element-wise operations (map, map_, updateWith_, the folds, all,
// traverse, ...) receive evaluated elements (const T&); the deferred forms evaluate an
// element when their result is used.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Interop.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"

namespace Data::HashMap::Internal::Array {

namespace detail {

[[noreturn]] void undefinedElement();
// Throws std::length_error "Data.HashMap.Internal.Array: array too large".
[[noreturn]] void arrayTooLarge();

// The shared storage: a count, then the slots inline.
template <class T>
class Storage final : public base::RefCounted {
 public:
  using Slot = base::Lazy<T>;

  std::size_t length() const noexcept { return length_; }
  Slot* slots() noexcept {
    return std::launder(reinterpret_cast<Slot*>(reinterpret_cast<std::byte*>(this) + offset));
  }
  const Slot* slots() const noexcept {
    return std::launder(
        reinterpret_cast<const Slot*>(reinterpret_cast<const std::byte*>(this) + offset));
  }

  // n slots, slot i made by fill(i, slot) (placement). A failing fill leaves nothing.
  template <class Fill>
  static Storage* build(std::size_t n, Fill&& fill) {
    // Refused before the size in bytes is formed: the product would wrap.
    if (n > (std::size_t{PTRDIFF_MAX} - offset) / sizeof(Slot)) detail::arrayTooLarge();
    void* mem = allocate(offset + n * sizeof(Slot));
    auto* s = new (mem) Storage();
    Slot* p = s->slots();
    std::size_t made = 0;
    try {
      for (; made < n; ++made) fill(made, p + made);
    } catch (...) {
      std::destroy_n(p, made);
      release(mem);
      throw;
    }
    s->length_ = n;
    return s;
  }

  // Cuts to the first n slots in place.
  void shrinkTo(std::size_t n) noexcept {
    std::destroy(slots() + n, slots() + length_);
    length_ = n;
  }

  static void destroy(Storage* s) noexcept {
    std::destroy_n(s->slots(), s->length_);
    s->~Storage();
    release(s);
  }

 private:
  Storage() = default;
  static constexpr std::size_t alignment = std::max(alignof(Slot), alignof(std::size_t));
  static constexpr std::size_t offset =
      (sizeof(base::RefCounted) + sizeof(std::size_t) + alignof(Slot) - 1) / alignof(Slot) *
      alignof(Slot);
  static void* allocate(std::size_t bytes) {
    if constexpr (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      return ::operator new(bytes, std::align_val_t(alignment));
    else
      return ::operator new(bytes);
  }
  static void release(void* p) noexcept {
    if constexpr (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      ::operator delete(p, std::align_val_t(alignment));
    else
      ::operator delete(p);
  }

  std::size_t length_ = 0;
};

}  // namespace detail

// The placeholder of unwritten slots: a shared deferred value whose evaluation fails with
// "Data.HashMap.Internal.Array: Undefined element".
template <class T>
const base::Lazy<T>& undefinedElem() {
  static const base::NoDestroy<base::Lazy<T>> placeholder(
      base::Lazy<T>::defer([]() -> T { detail::undefinedElement(); }));
  return *placeholder;
}

template <class T>
class MArray;

// An immutable array of n possibly deferred elements.
template <class T>
class Array {
 public:
  using Storage = detail::Storage<T>;
  using value_type = T;

  explicit Array(base::Ref<Storage> s) noexcept : unArray(std::move(s)) {}

  std::size_t size() const noexcept { return unArray->length(); }
  const base::Lazy<T>* begin() const noexcept { return unArray->slots(); }
  const base::Lazy<T>* end() const noexcept { return unArray->slots() + size(); }

  // The storage (never null).
  base::Ref<Storage> unArray;
};

// The mutable twin, private to the code that fills it.
template <class T>
class MArray {
 public:
  using Storage = detail::Storage<T>;

  explicit MArray(base::Ref<Storage> s) noexcept : unMArray(std::move(s)) {}

  base::Ref<Storage> unMArray;
};

namespace detail {
template <class T, class Fill>
inline base::Ref<Storage<T>> build(std::size_t n, Fill&& fill) {
  return base::Ref<Storage<T>>::adopt(Storage<T>::build(n, std::forward<Fill>(fill)));
}
// A copy of slots [off, off + count) of s.
template <class T>
inline base::Ref<Storage<T>> slice(const Storage<T>& s, std::size_t off, std::size_t count) {
  assert(off <= s.length() && count <= s.length() - off);
  const base::Lazy<T>* src = s.slots() + off;
  return detail::build<T>(count,
                          [&](std::size_t i, base::Lazy<T>* p) { new (p) base::Lazy<T>(src[i]); });
}
inline std::size_t checked(std::int64_t i, std::size_t bound) {
  assert(i >= 0 && static_cast<std::size_t>(i) < bound);
  (void)bound;
  return static_cast<std::size_t>(i);
}
}  // namespace detail

// ---------------------------------------------------------------------------------------
// Reading.

template <class T>
std::int64_t length(const Array<T>& a) noexcept {
  return static_cast<std::int64_t>(a.size());
}
template <class T>
std::int64_t lengthM(const MArray<T>& a) noexcept {
  return static_cast<std::int64_t>(a.unMArray->length());
}
// Element i, evaluated.
template <class T>
const T& index(const Array<T>& a, std::int64_t i) {
  return a.unArray->slots()[detail::checked(i, a.size())].force();
}
// index# : element i as stored.
template <class T>
const base::Lazy<T>& indexRaw(const Array<T>& a, std::int64_t i) {
  return a.unArray->slots()[detail::checked(i, a.size())];
}
template <class T>
base::Lazy<T> indexM(const Array<T>& a, std::int64_t i) {
  return Internal::Array::indexRaw(a, i);
}
template <class T>
base::Lazy<T> read(const MArray<T>& a, std::int64_t i) {
  return a.unMArray->slots()[detail::checked(i, a.unMArray->length())];
}
template <class T>
void write(MArray<T>& a, std::int64_t i, std::type_identity_t<base::Lazy<T>> x) {
  a.unMArray->slots()[detail::checked(i, a.unMArray->length())] = std::move(x);
}

// ---------------------------------------------------------------------------------------
// Making arrays.

// new: n slots all holding x.
template <class T>
MArray<T> new_(std::int64_t n, std::type_identity_t<base::Lazy<T>> x) {
  assert(n >= 0);
  return MArray<T>(
      detail::build<T>(static_cast<std::size_t>(n),
                       [&](std::size_t, base::Lazy<T>* p) { new (p) base::Lazy<T>(x); }));
}
// new_: n slots holding the placeholder.
template <class T>
MArray<T> new_(std::int64_t n) {
  return Internal::Array::new_<T>(n, Internal::Array::undefinedElem<T>());
}

template <class T>
Array<T> singleton(std::type_identity_t<base::Lazy<T>> x) {
  return Array<T>(detail::build<T>(
      1, [&](std::size_t, base::Lazy<T>* p) { new (p) base::Lazy<T>(std::move(x)); }));
}
template <class T>
Array<T> singletonM(std::type_identity_t<base::Lazy<T>> x) {
  return Internal::Array::singleton<T>(std::move(x));
}
template <class T>
Array<T> pair(std::type_identity_t<base::Lazy<T>> x, std::type_identity_t<base::Lazy<T>> y) {
  return Array<T>(detail::build<T>(2, [&](std::size_t i, base::Lazy<T>* p) {
    new (p) base::Lazy<T>(std::move(i == 0 ? x : y));
  }));
}

namespace detail {
// Fills n slots from the elements of xs in order (a base::List keeps its deferred
// elements; other ranges give values or base::Lazy<T>); slots past the end of xs keep the
// placeholder, and elements past n are not read. Evaluate forces each stored element.
template <class T, bool Evaluate, class R>
Array<T> fill(std::int64_t n, const R& xs) {
  assert(n >= 0);
  MArray<T> m = Internal::Array::new_<T>(n);
  base::Lazy<T>* slot = m.unMArray->slots();
  std::int64_t i = 0;
  const auto put = [&](base::Lazy<T> x) {
    if constexpr (Evaluate) x.force();
    slot[i++] = std::move(x);
  };
  if constexpr (base::isList<R>) {
    for (auto rest = xs.unconsLazy(); rest && i < n; rest = rest->second.unconsLazy())
      put(rest->first);
  } else {
    for (auto it = std::ranges::begin(xs); it != std::ranges::end(xs) && i < n; ++it) put(*it);
  }
  return Array<T>(std::move(m.unMArray));
}
}  // namespace detail

// The elements of a list (or any range) in order; stored unevaluated. n is the count.
template <class T, class R>
Array<T> fromList(std::int64_t n, const R& xs) {
  return detail::fill<T, false>(n, xs);
}
template <class T>
Array<T> fromList(std::int64_t n, std::initializer_list<T> xs) {
  return detail::fill<T, false>(n, xs);
}
// fromList' : as fromList, each element evaluated, in order, before it is stored.
template <class T, class R>
Array<T> fromList_(std::int64_t n, const R& xs) {
  return detail::fill<T, true>(n, xs);
}
template <class T>
Array<T> fromList_(std::int64_t n, std::initializer_list<T> xs) {
  return detail::fill<T, true>(n, xs);
}

// Freezes the array in place; it is not written afterwards.
template <class T>
Array<T> unsafeFreeze(MArray<T> a) noexcept {
  return Array<T>(std::move(a.unMArray));
}
// The array's storage made mutable: the same storage when the given handle is its only
// holder (pass an rvalue), a copy otherwise.
template <class T>
MArray<T> unsafeThaw(Array<T> a) {
  if (a.unArray.unique()) return MArray<T>(std::move(a.unArray));
  return MArray<T>(detail::slice(*a.unArray, 0, a.size()));
}
// Runs an action that builds an MArray and freezes its result.
template <class F>
auto run(F&& action) {
  return Internal::Array::unsafeFreeze(std::forward<F>(action)());
}

// A mutable copy of elements [off, off + count).
template <class T>
MArray<T> thaw(const Array<T>& a, std::int64_t off, std::int64_t count) {
  return MArray<T>(
      detail::slice(*a.unArray, static_cast<std::size_t>(off), static_cast<std::size_t>(count)));
}
template <class T>
MArray<T> cloneM(const MArray<T>& a, std::int64_t off, std::int64_t count) {
  return MArray<T>(
      detail::slice(*a.unMArray, static_cast<std::size_t>(off), static_cast<std::size_t>(count)));
}

namespace detail {
template <class T>
void copyRange(const Storage<T>& src, std::int64_t so, Storage<T>& dst, std::int64_t d,
               std::int64_t count) {
  assert(so >= 0 && d >= 0 && count >= 0);
  assert(static_cast<std::size_t>(so + count) <= src.length());
  assert(static_cast<std::size_t>(d + count) <= dst.length());
  const base::Lazy<T>* from = src.slots() + so;
  base::Lazy<T>* to = dst.slots() + d;
  if (to > from && to < from + count)  // overlapping, destination after the source
    std::copy_backward(from, from + count, to + count);
  else
    std::copy(from, from + count, to);
}
}  // namespace detail

// Copies count elements from src at so into dst at d.
template <class T>
void copy(const Array<T>& src, std::int64_t so, MArray<T>& dst, std::int64_t d,
          std::int64_t count) {
  detail::copyRange(*src.unArray, so, *dst.unMArray, d, count);
}
template <class T>
void copyM(const MArray<T>& src, std::int64_t so, MArray<T>& dst, std::int64_t d,
           std::int64_t count) {
  detail::copyRange(*src.unMArray, so, *dst.unMArray, d, count);
}

// Cuts the array to its first n elements in place.
template <class T>
MArray<T>& shrink(MArray<T>& a, std::int64_t n) {
  assert(n >= 0 && static_cast<std::size_t>(n) <= a.unMArray->length());
  a.unMArray->shrinkTo(static_cast<std::size_t>(n));
  return a;
}

// ---------------------------------------------------------------------------------------
// Editing: one new array each; the input is never changed (unsafeUpdateM excepted).

template <class T>
Array<T> update(const Array<T>& a, std::int64_t i, std::type_identity_t<base::Lazy<T>> x) {
  const std::size_t at = detail::checked(i, a.size());
  const base::Lazy<T>* src = a.begin();
  return Array<T>(detail::build<T>(a.size(), [&](std::size_t j, base::Lazy<T>* p) {
    if (j == at)
      new (p) base::Lazy<T>(std::move(x));
    else
      new (p) base::Lazy<T>(src[j]);
  }));
}
// updateWith' : element i becomes f(element i), evaluated before it is stored.
template <class T, class F>
Array<T> updateWith_(const Array<T>& a, std::int64_t i, F&& f) {
  base::Lazy<T> v(T(f(Internal::Array::index(a, i))));
  return Internal::Array::update(a, i, std::move(v));
}
// Writes element i of the array the handle refers to. In place when the handle is the
// storage's only holder; otherwise the handle gets a written copy and every other holder
// keeps the old contents.
template <class T>
void unsafeUpdateM(Array<T>& a, std::int64_t i, std::type_identity_t<base::Lazy<T>> x) {
  const std::size_t at = detail::checked(i, a.size());
  if (a.unArray.unique())
    a.unArray->slots()[at] = std::move(x);
  else
    a = Internal::Array::update(a, i, std::move(x));
}

// x inserted at position i (0 <= i <= length).
template <class T>
Array<T> insert(const Array<T>& a, std::int64_t i, std::type_identity_t<base::Lazy<T>> x) {
  assert(i >= 0 && static_cast<std::size_t>(i) <= a.size());
  const auto at = static_cast<std::size_t>(i);
  const base::Lazy<T>* src = a.begin();
  return Array<T>(detail::build<T>(a.size() + 1, [&](std::size_t j, base::Lazy<T>* p) {
    if (j == at)
      new (p) base::Lazy<T>(x);
    else
      new (p) base::Lazy<T>(src[j < at ? j : j - 1]);
  }));
}
template <class T>
Array<T> insertM(const Array<T>& a, std::int64_t i, std::type_identity_t<base::Lazy<T>> x) {
  return Internal::Array::insert(a, i, std::move(x));
}
template <class T>
Array<T> snoc(const Array<T>& a, std::type_identity_t<base::Lazy<T>> x) {
  return Internal::Array::insert(a, Internal::Array::length(a), std::move(x));
}
// The array without element i.
template <class T>
Array<T> delete_(const Array<T>& a, std::int64_t i) {
  const std::size_t at = detail::checked(i, a.size());
  const base::Lazy<T>* src = a.begin();
  return Array<T>(detail::build<T>(a.size() - 1, [&](std::size_t j, base::Lazy<T>* p) {
    new (p) base::Lazy<T>(src[j < at ? j : j + 1]);
  }));
}

// ---------------------------------------------------------------------------------------
// Mapping and folding.

// Each slot a deferred f(element).
template <class T, class F>
auto map(F f, const Array<T>& a) {
  using B = std::decay_t<std::invoke_result_t<F&, const T&>>;
  auto g = base::makeShared<F>(std::move(f));
  const base::Lazy<T>* src = a.begin();
  return Array<B>(detail::build<B>(a.size(), [&](std::size_t j, base::Lazy<B>* p) {
    // The element is the slot's prerequisite: a chain of maps is forced in Lazy's loop.
    new (p) base::Lazy<B>(
        base::Lazy<B>::deferAfter(src[j], [g, x = src[j]] { return B((*g)(x.force())); }));
  }));
}
// map' : f applied to each element at once, in index order.
template <class T, class F>
auto map_(F&& f, const Array<T>& a) {
  using B = std::decay_t<std::invoke_result_t<F&, const T&>>;
  const base::Lazy<T>* src = a.begin();
  return Array<B>(detail::build<B>(a.size(), [&](std::size_t j, base::Lazy<B>* p) {
    new (p) base::Lazy<B>(B(f(src[j].force())));
  }));
}

// Lazy right fold: f(x0, rest) where rest is a base::Lazy<B> of the fold of the remaining
// elements (z at the end); f may return without forcing it.
template <class T, class F, class B>
B foldr(F f, B z, const Array<T>& a) {
  struct Fold {
    F f;
    base::Lazy<B> z;
    Array<T> a;
    B from(std::size_t i) const {
      if (i == a.size()) return z.force();
      auto self = base::makeShared<Fold>(*this);
      return f(a.begin()[i].force(), base::Lazy<B>::defer([self, i] { return self->from(i + 1); }));
    }
  };
  return Fold{std::move(f), base::Lazy<B>(std::move(z)), a}.from(0);
}
// Strict right fold: acc = f(x, acc) from the last element to the first.
template <class T, class F, class B>
B foldr_(F&& f, B z, const Array<T>& a) {
  for (std::size_t i = a.size(); i-- > 0;) z = f(a.begin()[i].force(), std::move(z));
  return z;
}
// Lazy left fold: f(acc, x(n-1)) made first, acc a base::Lazy<B> of the fold of the
// earlier elements. The deferred accumulators form a chain of prerequisites, so forcing a
// long one is a loop (oldest first) rather than a recursion.
template <class T, class F, class B>
B foldl(F f, B z, const Array<T>& a) {
  const std::size_t n = a.size();
  if (n == 0) return z;
  auto g = base::makeShared<F>(std::move(f));
  base::Lazy<B> acc(std::move(z));
  for (std::size_t i = 0; i + 1 < n; ++i)
    acc = base::Lazy<B>::deferAfter(acc,
                                    [g, acc, x = a.begin()[i]] { return B((*g)(acc, x.force())); });
  return (*g)(acc, a.begin()[n - 1].force());
}
// Strict left fold: acc = f(acc, x) in index order.
template <class T, class F, class B>
B foldl_(F&& f, B z, const Array<T>& a) {
  for (const auto& x : a) z = f(std::move(z), x.force());
  return z;
}

// p on the elements in index order; false at the first false.
template <class T, class P>
bool all(P&& p, const Array<T>& a) {
  for (const auto& x : a)
    if (!p(x.force())) return false;
  return true;
}

// The elements as a list produced on demand (the elements stay as stored).
template <class T>
base::List<T> toList(const Array<T>& a) {
  struct From {
    static base::List<T> at(Array<T> a, std::size_t i) {
      if (i == a.size()) return base::List<T>();
      const base::Lazy<T> x = a.begin()[i];
      return base::List<T>::cons(x, [a = std::move(a), i] { return at(a, i + 1); });
    }
  };
  return From::at(a, 0);
}

// f(x0) <> (f(x1) <> (... <> f(x(n-1)))) in the result's Monoid, f called in index order;
// mempty for an empty array, f(x0) alone (no <>) for one element.
template <class T, class F>
auto foldMap(F&& f, const Array<T>& a) {
  using M = std::decay_t<std::invoke_result_t<F&, const T&>>;
  if (a.size() == 0) return base::mempty<M>();
  std::vector<M> parts;
  parts.reserve(a.size());
  for (const auto& x : a) parts.push_back(f(x.force()));
  M acc = std::move(parts.back());
  for (std::size_t i = parts.size() - 1; i-- > 0;) acc = base::mappend(parts[i], acc);
  return acc;
}

// An array-filling action: given the result's storage, allocated at its final length and
// filled with the placeholder, it writes the slots and yields the frozen Array. traverse
// builds one per result of the applicative; the action for position i writes its value
// and then runs the action of the positions after it.
template <class T>
struct STA {
  struct Fill {
    base::List<T> values;  // for positions from  `first` on, in order
    std::int64_t first = 0;
    Array<T> operator()(MArray<T> m) const {
      std::int64_t i = first;
      for (auto rest = values.unconsLazy(); rest; rest = rest->second.unconsLazy())
        Internal::Array::write(m, i++, rest->first);
      return Internal::Array::unsafeFreeze(std::move(m));
    }
  };
  Fill _runSTA;
};

namespace detail {
template <bool Evaluate, class T, class F>
auto traverseWith(F&& f, const Array<T>& a) {
  using FB = std::decay_t<std::invoke_result_t<F&, const T&>>;
  using B = base::ElementOf<FB>;
  const std::size_t n = a.size();
  std::vector<FB> effects;  // f on the elements in index order
  effects.reserve(n);
  for (const auto& x : a) effects.push_back(f(x.force()));
  auto acc = base::pure<base::Rebind<FB, base::Hole>>(
      STA<B>{typename STA<B>::Fill{base::List<B>(), static_cast<std::int64_t>(n)}});
  for (std::size_t i = n; i-- > 0;) {
    acc = base::liftA2(
        [](const B& b, const STA<B>& rest) {
          base::Lazy<B> v(b);
          if constexpr (Evaluate) v.force();
          return STA<B>{typename STA<B>::Fill{
              base::List<B>::cons(std::move(v), rest._runSTA.values), rest._runSTA.first - 1}};
        },
        effects[i], acc);
  }
  return base::fmap(
      [n](const STA<B>& s) {
        return s._runSTA(Internal::Array::new_<B>(static_cast<std::int64_t>(n)));
      },
      acc);
}
}  // namespace detail

// f on each element in index order, its effects combined in index order by the applicative
// of f's results; each result of the applicative gets an array of its own.
template <class T, class F>
auto traverse(F&& f, const Array<T>& a) {
  return detail::traverseWith<false>(std::forward<F>(f), a);
}
// traverse' : as traverse, each produced value evaluated before it is stored.
template <class T, class F>
auto traverse_(F&& f, const Array<T>& a) {
  return detail::traverseWith<true>(std::forward<F>(f), a);
}

// f run on each element in index order, its results stored as produced.
template <class T, class F>
auto traverseST(F&& f, const Array<T>& a) {
  using B = std::decay_t<std::invoke_result_t<F&, const T&>>;
  const base::Lazy<T>* src = a.begin();
  return Array<B>(detail::build<B>(a.size(), [&](std::size_t j, base::Lazy<B>* p) {
    new (p) base::Lazy<B>(B(f(src[j].force())));
  }));
}
template <class T, class F>
auto traverseIO(F&& f, const Array<T>& a) {
  return Internal::Array::traverseST(std::forward<F>(f), a);
}

// False when the lengths differ (eq not called); otherwise eq on the pairs in order.
template <class T, class U, class Eq>
bool sameArray1(Eq&& eq, const Array<T>& xs, const Array<U>& ys) {
  if (xs.size() != ys.size()) return false;
  for (std::size_t i = 0; i < xs.size(); ++i)
    if (!eq(xs.begin()[i].force(), ys.begin()[i].force())) return false;
  return true;
}
// The very same storage.
template <class T>
bool unsafeSameArray(const Array<T>& a, const Array<T>& b) noexcept {
  return a.unArray.get() == b.unArray.get();
}

// Deep evaluation of every element, in index order.
template <class T>
void rnfArray(const Array<T>& a) {
  for (const auto& x : a) base::rnf(x.force());
}
template <class T, class F>
void liftRnfArray(F&& f, const Array<T>& a) {
  for (const auto& x : a) f(x.force());
}

}  // namespace Data::HashMap::Internal::Array

template <class T>
struct base::Identical<Data::HashMap::Internal::Array::Array<T>> {
  static bool identical(const Data::HashMap::Internal::Array::Array<T>& a,
                        const Data::HashMap::Internal::Array::Array<T>& b) noexcept {
    return Data::HashMap::Internal::Array::unsafeSameArray(a, b);
  }
};

template <base::NFDataType T>
struct base::NFData<Data::HashMap::Internal::Array::Array<T>> {
  static void rnf(const Data::HashMap::Internal::Array::Array<T>& a) {
    Data::HashMap::Internal::Array::rnfArray(a);
  }
};

// The text form of an array is the element type's list form of its elements, at every
// precedence.
template <base::ShowType T>
struct base::Show<Data::HashMap::Internal::Array::Array<T>>
    : base::ShowDefaults<Data::HashMap::Internal::Array::Array<T>> {
  static void showsPrec(int, const Data::HashMap::Internal::Array::Array<T>& a, std::string& out) {
    std::vector<T> xs;
    xs.reserve(a.size());
    for (const auto& x : a) xs.push_back(x.force());
    base::showList(xs, out);
  }
};

// The embedding of an array: fromList_ applied to the count and the elements.
template <base::LiftType T>
struct base::Lift<Data::HashMap::Internal::Array::Array<T>> {
  static void lift(const Data::HashMap::Internal::Array::Array<T>& a, std::string& out) {
    std::vector<T> xs;
    xs.reserve(a.size());
    for (const auto& x : a) xs.push_back(x.force());
    out += "Data::HashMap::Internal::Array::fromList_<";
    base::Lift<T>::typeName(out);
    out += ">(";
    base::Lift<std::int64_t>::lift(static_cast<std::int64_t>(xs.size()), out);
    out += ", ";
    base::Lift<std::vector<T>>::lift(xs, out);
    out += ')';
  }
  static void typeName(std::string& out) {
    base::liftTemplateName<T>(out, "Data::HashMap::Internal::Array::Array");
  }
};

// The C++ spellings of the array's tables (qxbase/Interop.hpp).
template <class T>
inline constexpr bool base::enableInterop<Data::HashMap::Internal::Array::Array<T>> = true;
namespace Data::HashMap::Internal::Array {
using base::operator<<;
}  // namespace Data::HashMap::Internal::Array
