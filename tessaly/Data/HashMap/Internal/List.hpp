// Module Data.HashMap.Internal.List: comparisons of two plain lists whose elements may be of
// different types, through a predicate or comparator that always takes the element of the
// first list first. They serve collision arrays, whose order depends on how a map was
// built: isPermutationBy decides whether two arrays hold the same entries, unorderedCompare
// orders two arrays regardless of their order, deleteBy is the removal step.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "qxbase/List.hpp"

namespace Data::HashMap::Internal::List {

// ys without its first element y for which eq(x, y) holds; nothing when none does. The
// elements before the match are copied into new cells, the rest after it is shared.
template <class A, class B, class Eq>
std::optional<base::List<B>> deleteBy(Eq&& eq, const A& x, const base::List<B>& ys) {
  std::vector<base::Lazy<B>> before;
  base::List<B> rest = ys;
  while (const auto& c = rest.node()) {
    if (eq(x, c->head.force())) {
      base::List<B> out = c->tail;
      for (auto it = before.rbegin(); it != before.rend(); ++it)
        out = base::List<B>::cons(*it, std::move(out));
      return out;
    }
    before.push_back(c->head);
    base::List<B> next = c->tail;
    rest = std::move(next);
  }
  return std::nullopt;
}

// Pairs every element of xs with an element of ys under f, greedily, taking the first match
// each time; with an equivalence relation, true exactly when both hold the same elements
// with the same multiplicities.
template <class A, class B, class F>
bool isPermutationBy(F&& f, const base::List<A>& xs0, const base::List<B>& ys0) {
  base::List<A> xs = xs0;
  base::List<B> ys = ys0;
  for (;;) {
    const auto& cx = xs.node();
    const auto& cy = ys.node();
    if (!cx || !cy) return !cx && !cy;
    const A& x = cx->head.force();
    const B& y = cy->head.force();
    base::List<A> xr = cx->tail;
    base::List<B> yr = cy->tail;
    if (f(x, y)) {
      xs = std::move(xr);
      ys = std::move(yr);
      continue;
    }
    auto xs2 = List::deleteBy(
        [&f](const B& yy, const A& xx) { return static_cast<bool>(f(xx, yy)); }, y, xr);
    if (!xs2) return false;
    auto ys2 = List::deleteBy(
        [&f](const A& xx, const B& yy) { return static_cast<bool>(f(xx, yy)); }, x, yr);
    if (!ys2) return false;
    xs = std::move(*xs2);
    ys = std::move(*ys2);
  }
}

// Orders two lists as multisets under c: each element gets the key (count of elements of
// the other list it exceeds, minus the count it lies below), compared in that order; both
// lists are sorted stably by key and then compared element by element with c, a list that
// runs out first being less.
template <class A, class B, class C>
auto unorderedCompare(C&& c, const base::List<A>& as0, const base::List<B>& bs0) {
  const std::vector<A> as = as0.toVector();
  const std::vector<B> bs = bs0.toVector();
  using Key = std::pair<std::int64_t, std::int64_t>;
  std::vector<std::pair<Key, std::size_t>> ka, kb;
  for (std::size_t i = 0; i < as.size(); ++i) {
    std::int64_t gt = 0, lt = 0;
    for (const B& b : bs) {
      const auto o = c(as[i], b);
      gt += o > 0;
      lt += o < 0;
    }
    ka.push_back({{gt, -lt}, i});
  }
  for (std::size_t i = 0; i < bs.size(); ++i) {
    std::int64_t gt = 0, lt = 0;
    for (const A& a : as) {
      const auto o = c(a, bs[i]);
      gt += o < 0;  // b exceeds a
      lt += o > 0;
    }
    kb.push_back({{gt, -lt}, i});
  }
  // Sorting by (key, position) is the stable sort by key, without a temporary buffer.
  std::sort(kb.begin(), kb.end());
  std::sort(ka.begin(), ka.end());
  using O = decltype(c(std::declval<const A&>(), std::declval<const B&>()));
  for (std::size_t i = 0;; ++i) {
    if (i == ka.size() || i == kb.size()) {
      if (ka.size() == kb.size()) return O(std::strong_ordering::equal);
      return O(i == ka.size() ? std::strong_ordering::less : std::strong_ordering::greater);
    }
    const O o = c(as[ka[i].second], bs[kb[i].second]);
    if (o != 0) return o;
  }
}

}  // namespace Data::HashMap::Internal::List
