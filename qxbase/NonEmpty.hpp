// base::NonEmpty<T>: a list with at least one element, its head and a (possibly empty, possibly
// deferred) base::List tail. Built by the constructor NonEmpty(head, tail); the head may be
// deferred too. Converts to a List without copying and from a List when it has a first cell.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "qxbase/Interop.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/RefCount.hpp"

namespace base {

template <class T>
class NonEmpty {
 public:
  using value_type = T;
  using iterator = typename List<T>::iterator;
  using const_iterator = iterator;

  explicit NonEmpty(T head) : list_(List<T>::singleton(std::move(head))) {}
  explicit NonEmpty(const Lazy<T>& head) : list_(List<T>::cons(head, List<T>())) {}
  NonEmpty(T head, const List<T>& tail) : list_(List<T>::cons(std::move(head), tail)) {}
  NonEmpty(const Lazy<T>& head, const List<T>& tail) : list_(List<T>::cons(head, tail)) {}

  // The list's first cell and rest, when it has one; the cells are shared with xs.
  static std::optional<NonEmpty> fromList(const List<T>& xs) {
    if (xs.null()) return std::nullopt;
    return NonEmpty(xs);
  }

  const T& head() const { return cell().head.force(); }
  const Lazy<T>& headLazy() const { return cell().head; }
  const List<T>& tail() const { return cell().tail; }
  // The same cells as a List.
  const List<T>& toList() const noexcept { return list_; }

  // Number of elements (at least 1); elements are not evaluated.
  std::size_t length() const { return list_.length(); }

  // f applied to each element when that element of the result is first read.
  template <class F>
  auto map(F f) const {
    using R = std::decay_t<std::invoke_result_t<const F&, const T&>>;
    auto fn = base::makeShared<F>(std::move(f));
    const Lazy<T>& h = headLazy();
    return NonEmpty<R>(Lazy<R>::deferAfter(h, [fn, h] { return (*fn)(h.force()); }),
                       tail().map([fn](const T& x) { return (*fn)(x); }));
  }

  iterator begin() const { return list_.begin(); }
  iterator end() const noexcept { return list_.end(); }

  friend bool operator==(const NonEmpty& a,
                         const NonEmpty& b) requires std::equality_comparable<T> {
    return a.list_ == b.list_;
  }
  friend auto operator<=>(const NonEmpty& a,
                          const NonEmpty& b) requires std::three_way_comparable<T> {
    return a.list_ <=> b.list_;
  }

 private:
  // Shares the (non-null, already forced) first cell of xs.
  explicit NonEmpty(const List<T>& xs) : list_(xs.node()) {}
  const typename List<T>::Cell& cell() const { return *list_.node(); }

  // Always an evaluated first cell.
  List<T> list_;
};

template <class T>
NonEmpty(T, List<T>) -> NonEmpty<T>;

// As the list of its elements: elements in order, then the length.
template <HashableType T>
struct Hashable<NonEmpty<T>> {
  static std::int64_t hashWithSalt(std::int64_t s, const NonEmpty<T>& xs) {
    return base::hashWithSalt(s, xs.toList());
  }
};

template <NFDataType T>
struct NFData<NonEmpty<T>> {
  static void rnf(const NonEmpty<T>& xs) { base::rnf(xs.toList()); }
};

// The same first cell.
template <class T>
struct Identical<NonEmpty<T>> {
  static bool identical(const NonEmpty<T>& a, const NonEmpty<T>& b) noexcept {
    return base::identical(a.toList(), b.toList());
  }
};

// The infix form "x :| [y,z]", the operator :| at precedence 5: the head at 6, the whole
// parenthesised when the precedence exceeds 5.
template <class A>
struct Show1<NonEmpty<A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL& sl, int d, const NonEmpty<A>& xs,
                            std::string& out) {
    if (d > 5) out.push_back('(');
    sp(6, xs.head(), out);
    out.append(" :| ");
    sl(xs.tail(), out);
    if (d > 5) out.push_back(')');
  }
};
template <ShowType A>
struct Show<NonEmpty<A>> : ShowDefaults<NonEmpty<A>> {
  static void showsPrec(int d, const NonEmpty<A>& xs, std::string& out) {
    Show1<NonEmpty<A>>::liftShowsPrec(ShowsPrecFn{}, ShowListFn{}, d, xs, out);
  }
};

template <class T>
inline constexpr bool enableInterop<NonEmpty<T>> = true;

}  // namespace base
