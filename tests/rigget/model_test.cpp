// Properties against a std::vector model: every operation gives the model's result, each
// Reversed form is the reverse of its plain form, results that are suffixes of the input
// share its cells, and the value tables agree with the model's.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Rigget.hpp"
#include "rigget/Support.hpp"
#include "support/Property.hpp"

using namespace Rigget;
using rigget_test::fromVec;
using rigget_test::reversed;
using rigget_test::vec;
using L = List<int>;
using V = std::vector<int>;

namespace {

// Drawn values: the generators are instantiated here once for every property.
V anyInts() { return *rc::gen::arbitrary<V>(); }
// Dereferencing a generator draws a value, which RapidCheck supports only while a property is
// running, so call these helpers from inside a property body.
int anyInt() { return *rc::gen::arbitrary<int>(); }

// A predicate drawn as a threshold, so that properties can name it.
struct Below {
  int k;
  // The bound itself fails: with k = 3, 2 passes and 3 does not.
  bool operator()(int x) const { return x < k; }
};

// The address of the cell that holds element i (null at the end).
const void* cellOf(const L& l, std::size_t i) {
  // The loop also stops at the end of the list, so an index at or past the length gives null,
  // which is what an empty list's cell() gives. The address is only compared, never read through.
  auto c = l.cell();
  while (i-- > 0 && c) c = c->tail;
  return c;
}

// Taking const void* lets a typed cell pointer be compared with the untyped address that cellOf
// returns.
bool same(const void* a, const void* b) { return a == b; }

V takeModel(std::int64_t n, const V& v) {
  // Zero and negative counts take nothing. Larger counts are cut to the size below: 5 from {1, 2}
  // becomes min(5, 2) = 2, which keeps the iterator inside the vector.
  if (n <= 0) return {};
  return V(v.begin(), v.begin() + std::min<std::int64_t>(n, std::ssize(v)));
}
V dropModel(std::int64_t n, const V& v) {
  // The mirror of takeModel: a count of zero or less drops nothing, and one beyond the size drops
  // everything.
  if (n <= 0) return v;
  return V(v.begin() + std::min<std::int64_t>(n, std::ssize(v)), v.end());
}
std::size_t prefixLength(const Below& p, const V& v) {
  // The distance to the first element that fails p; if none fails, find_if_not returns the end and
  // the result is the whole size.
  return std::find_if_not(v.begin(), v.end(), p) - v.begin();
}
// The start of the trailing run of p.
std::size_t runStart(const Below& p, const V& v) {
  // Walks back from the end while p holds. For {1, 5, 2, 3} and k = 4 it goes 4, 3, 2, stops at
  // the 5 and returns 2. An empty run returns the size, and a run over everything returns 0.
  std::size_t i = v.size();
  while (i > 0 && p(v[i - 1])) --i;
  return i;
}

QX_PROPERTY(RiggetModel, ConversionsAndAccess) {
  const V v = anyInts();
  const L l = fromVec(v);
  RC_ASSERT(vec(l) == v);
  RC_ASSERT(vec(reverse(l)) == reversed(v));
  RC_ASSERT(vec(fromList(base::List<int>::fromRange(v))) == v);
  RC_ASSERT(vec(fromListReversed(base::List<int>::fromRange(v))) == reversed(v));
  RC_ASSERT(toList(l).toVector() == v);
  RC_ASSERT(toListReversed(l).toVector() == reversed(v));
  RC_ASSERT(head(l) == (v.empty() ? std::nullopt : std::optional<int>(v.front())));
  RC_ASSERT(last(l) == (v.empty() ? std::nullopt : std::optional<int>(v.back())));
  RC_ASSERT(vec(tail(l)) == dropModel(1, v));
  // The empty case is split off because end() - 1 is not valid on an empty vector; init of an
  // empty list is expected to be empty too.
  const V initV = v.empty() ? V{} : V(v.begin(), v.end() - 1);
  RC_ASSERT(vec(init(l)) == initV);
  RC_ASSERT(vec(initReversed(l)) == reversed(initV));
  RC_ASSERT(base::length(l) == v.size());
}

QX_PROPERTY(RiggetModel, PrefixesAndSuffixes) {
  const V v = anyInts();
  const std::int64_t n0 = *rc::gen::arbitrary<std::int64_t>();
  const int k = anyInt();
  // The remainder keeps the sign, so n lies between -39 and 39. That covers negative counts as
  // well as counts within and beyond the length of short lists.
  const std::int64_t n = n0 % 40;
  const L l = fromVec(v);
  RC_ASSERT(vec(take(n, l)) == takeModel(n, v));
  RC_ASSERT(vec(takeReversed(n, l)) == reversed(takeModel(n, v)));
  const L d = drop(n, l);
  RC_ASSERT(vec(d) == dropModel(n, v));
  // dropWhile and drop must return the input's own cells, not equal copies. A negative n is mapped
  // to 0 before the cast, since as an unsigned index it would be huge and cellOf would run to
  // null.
  RC_ASSERT(same(d.cell(), cellOf(l, n <= 0 ? 0 : static_cast<std::size_t>(n))));

  const Below p{k};
  const std::size_t m = prefixLength(p, v);
  const V prefix(v.begin(), v.begin() + m);
  RC_ASSERT(vec(takeWhile(p, l)) == prefix);
  RC_ASSERT(vec(takeWhileReversed(p, l)) == reversed(prefix));
  // If every element passes, m is the size and cellOf gives null, so the dropped list must be
  // empty.
  RC_ASSERT(same(dropWhile(p, l).cell(), cellOf(l, m)));
  const auto [a, b] = span(p, l);
  const auto [ar, br] = spanReversed(p, l);
  RC_ASSERT(vec(a) == prefix && vec(ar) == reversed(prefix));
  RC_ASSERT(same(b.cell(), cellOf(l, m)) && same(br.cell(), cellOf(l, m)));
  const auto notP = [&](int x) { return !p(x); };
  // break_ stops at the first element that satisfies p, the opposite of span, so this model
  // searches with find_if instead of find_if_not.
  const std::size_t mb = std::find_if(v.begin(), v.end(), p) - v.begin();
  const auto [c, e] = break_(p, l);
  const auto [cr, er] = breakReversed(p, l);
  RC_ASSERT(vec(c) == V(v.begin(), v.begin() + mb));
  RC_ASSERT(vec(cr) == reversed(vec(c)));
  RC_ASSERT(same(e.cell(), cellOf(l, mb)) && same(er.cell(), cellOf(l, mb)));
  RC_ASSERT(vec(filter(notP, l)) == reversed(vec(filterReversed(notP, l))));

  const std::size_t r = runStart(p, v);
  // The operations that work from the ending give both parts back to front. For {1, 5, 2, 3} and k
  // = 4 the run is {3, 2} and the part before it is {5, 1}.
  const V run = reversed(V(v.begin() + r, v.end()));
  const V before = reversed(V(v.begin(), v.begin() + r));
  RC_ASSERT(vec(takeWhileFromEnding(p, l)) == run);
  RC_ASSERT(vec(dropWhileFromEnding(p, l)) == before);
  const auto [t, kk] = spanFromEnding(p, l);
  RC_ASSERT(vec(t) == run && vec(kk) == before);
}

QX_PROPERTY(RiggetModel, MappingAndFiltering) {
  const V v = anyInts();
  const int k = anyInt();
  const L l = fromVec(v);
  // The cast comes before the multiplication, so no int can overflow. It also changes the element
  // type, which checks mapping to a list of another type.
  const auto f = [](int x) { return static_cast<std::int64_t>(x) * 3 + 1; };
  std::vector<std::int64_t> mapped;
  for (int x : v) mapped.push_back(f(x));
  RC_ASSERT(vec(base::fmap(f, l)) == mapped);
  RC_ASSERT(vec(mapReversed(f, l)) == reversed(mapped));
  V kept;
  std::copy_if(v.begin(), v.end(), std::back_inserter(kept), Below{k});
  RC_ASSERT(vec(filter(Below{k}, l)) == kept);
  RC_ASSERT(vec(filterReversed(Below{k}, l)) == reversed(kept));
  const auto g = [k](int x) { return x < k ? std::optional<int>(x / 2) : std::nullopt; };
  V present;
  // The condition tests whether a value is present, not whether it is non-zero, so a 0 (from x =
  // 1, say) is kept.
  for (int x : v)
    if (auto y = g(x)) present.push_back(*y);
  RC_ASSERT(vec(mapMaybeReversed(g, l)) == reversed(present));
  RC_ASSERT(vec(catMaybesReversed(base::fmap(g, l))) == reversed(present));
  RC_ASSERT(vec(base::as(7, l)) == V(v.size(), 7));
}

QX_PROPERTY(RiggetModel, Combining) {
  const V a = anyInts();
  const V b = anyInts();
  const L la = fromVec(a), lb = fromVec(b);
  V ab = a;
  ab.insert(ab.end(), b.begin(), b.end());
  const L s = base::sappend(la, lb);
  RC_ASSERT(vec(s) == ab);
  // The cell right after a's elements must be lb's first cell, which shows that the right list is
  // shared.
  RC_ASSERT(same(cellOf(s, a.size()), lb.cell()) || b.empty());
  const L pr = prependReversed(la, lb);
  V rab = reversed(a);
  rab.insert(rab.end(), b.begin(), b.end());
  RC_ASSERT(vec(pr) == rab);
  // Only the first list is turned around: {1, 2} before {3} gives {2, 1, 3}, with the second
  // list's cells reused as the ending.
  RC_ASSERT(same(cellOf(pr, a.size()), lb.cell()));

  // Every pairing, the first list outermost.
  const auto op = [](int x, int y) { return static_cast<std::int64_t>(x) * 1000 + y; };
  std::vector<std::int64_t> prod;
  for (int x : a)
    for (int y : b) prod.push_back(op(x, y));
  RC_ASSERT(vec(base::liftA2(op, la, lb)) == prod);
  using W = std::vector<std::int64_t>;
  // Builds a list of functions, each holding its own copy of x. Subtraction isn't symmetric, so
  // swapped operands would show, and the 64-bit type keeps it from overflowing.
  const auto fs = base::fmap([](int x) { return [x](int y) { return std::int64_t{x} - y; }; }, la);
  W diffs, zipped;
  for (int x : a)
    for (int y : b) diffs.push_back(std::int64_t{x} - y);
  RC_ASSERT(vec(base::ap(fs, lb)) == diffs);
  RC_ASSERT(vec(apReversed(fs, lb)) == reversed(diffs));
  // Zipping from the front, and from the back.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) zipped.push_back(std::int64_t{a[i]} - b[i]);
  RC_ASSERT(vec(apZippingReversed(fs, lb)) == reversed(zipped));
  W zippedBack;
  // Lines the two lists up at their ends. With sizes 3 and 2, n is 2 and the pairs are a[1] with
  // b[0] and a[2] with b[1], while a[0] is left out. With unequal sizes apZipping therefore pairs
  // other elements than apZippingReversed, which starts from the front.
  for (std::size_t i = 0; i < n; ++i)
    zippedBack.push_back(std::int64_t{a[a.size() - n + i]} - b[b.size() - n + i]);
  RC_ASSERT(vec(apZipping(fs, lb)) == zippedBack);

  V right, left;
  for (std::size_t i = 0; i < a.size(); ++i) right.insert(right.end(), b.begin(), b.end());
  // This insert overload takes a count and a value: each x goes in b.size() times, so an empty b
  // leaves nothing.
  for (int x : a) left.insert(left.end(), b.size(), x);
  RC_ASSERT(vec(base::apRight(la, lb)) == right);
  RC_ASSERT(vec(base::apLeft(la, lb)) == left);

  const auto k = [&](int x) { return base::fmap([x](int y) { return std::int64_t{x} + y; }, lb); };
  W bound;
  for (int x : a)
    for (int y : b) bound.push_back(std::int64_t{x} + y);
  RC_ASSERT(vec(base::bind(la, k)) == bound);
  RC_ASSERT(vec(explodeReversed(k, la)) == reversed(bound));
  // The same list stands first and last, so joining must cope with cells that it meets twice.
  const List<L> ls{la, lb, la};
  V joined = ab;
  joined.insert(joined.end(), a.begin(), a.end());
  RC_ASSERT(vec(base::join(ls)) == joined);
  RC_ASSERT(vec(joinReversed(ls)) == reversed(joined));
}

QX_PROPERTY(RiggetModel, ValueTables) {
  const V a = anyInts();
  const V b = anyInts();
  const L la = fromVec(a), lb = fromVec(b);
  RC_ASSERT((la == lb) == (a == b));
  // The model order with a cell before the end: compare a sentinel-extended copy.
  auto cmp = [](const V& x, const V& y) {
    for (std::size_t i = 0;; ++i) {
      if (i == x.size() && i == y.size()) return std::strong_ordering::equal;
      if (i == x.size()) return std::strong_ordering::greater;
      if (i == y.size()) return std::strong_ordering::less;
      if (x[i] != y[i]) return x[i] <=> y[i];
    }
  };
  RC_ASSERT((la <=> lb) == cmp(a, b));
  // Multiplying by 31 makes the result depend on the order of the elements, and unsigned
  // arithmetic wraps without undefined behaviour for any input.
  const auto step = [](std::uint64_t s, int x) { return s * 31 + static_cast<std::uint64_t>(x); };
  std::uint64_t want = 0;
  for (int x : a) want = step(want, x);
  RC_ASSERT(base::foldl_(step, std::uint64_t{0}, la) == want);
  // Cuts each element to between -999 and 999, so the int total can't overflow before a list has
  // about two million elements.
  const auto small = base::fmap([](int x) { return x % 1000; }, la);
  int total = 0;
  for (int x : a) total += x % 1000;
  RC_ASSERT(base::sum(small) == total);
}

}  // namespace
