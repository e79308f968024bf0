// The models and shared checks of the tests whose elements and keys are a caller's decoys
// (support/Decoys.hpp): std::vector<decoy::Item> models of sequence operations, the check of
// a container's Functor, Foldable and Traversable tables against the elements it should
// hold, and Clash, an Item whose hash gives four ids one hash, with what the hash map tests
// build their keys, values and trie order from.
//
// Header-only (inline functions and templates): several test files of one binary include it,
// compiled four to an object. Its names live in namespace decoymodels, not in decoy: the
// caller's namespace holds only the decoys, so that what a library finds there by lookup
// through an Item is a decoy.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "support/Decoys.hpp"

namespace decoymodels {

using decoy::Item;
using decoy::item;
using Items = std::vector<Item>;

// ---- Models of sequences of Items ----------------------------------------------------------

// n ids in no order, negative ones among them; distinct for n <= 53.
inline Items scattered(int n) {
  Items out;
  for (int i = 0; i < n; ++i) out.push_back(item((i * 37 + 11) % 53 - 5));
  return out;
}

inline Items joined(Items a, const Items& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Items firstN(const Items& v, std::size_t k) {
  return Items(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(k, v.size())));
}
inline Items afterN(const Items& v, std::size_t k) {
  return Items(v.begin() + static_cast<std::ptrdiff_t>(std::min(k, v.size())), v.end());
}
inline Items backwards(const Items& v) { return Items(v.rbegin(), v.rend()); }
// f(x) for each x of v, in order.
template <class F>
Items eachOf(const Items& v, F f) {
  Items out;
  for (const Item& x : v) out.push_back(f(x));
  return out;
}
// f(i, x) for each x of v and its position i, in order.
template <class F>
Items eachWithIndex(const Items& v, F f) {
  Items out;
  for (std::size_t i = 0; i < v.size(); ++i) out.push_back(f(i, v[i]));
  return out;
}
template <class P>
Items keptBy(const Items& v, P p) {
  Items out;
  for (const Item& x : v)
    if (p(x)) out.push_back(x);
  return out;
}
// f(x, y) for every x of xs with every y of ys, xs outer.
template <class F>
Items everyPair(const Items& xs, const Items& ys, F f) {
  Items out;
  for (const Item& x : xs)
    for (const Item& y : ys) out.push_back(f(x, y));
  return out;
}

inline Item bump(const Item& x) { return item(x.id * 10 + 1); }
inline bool evenId(const Item& x) { return x.id % 2 == 0; }
inline Item pairUp(const Item& a, const Item& b) { return item(a.id * 100 + b.id); }

// The text of an Item at precedence 0, as its Show table writes it.
inline std::string itemText(const Item& x) {
  return x.id < 0 ? "Item (" + std::to_string(x.id) + ")" : "Item " + std::to_string(x.id);
}
inline std::string listText(const Items& xs) {
  std::string out = "[";
  for (std::size_t i = 0; i < xs.size(); ++i) out += (i ? "," : "") + itemText(xs[i]);
  return out + "]";
}

// A second operand for the binary operations: short, with a repeated and a negative id.
inline const Items others{item(7), item(-1), item(7)};

// ---- The tables of a container of Items ------------------------------------------------------

// The elements of a container in order, read through its Foldable table.
struct ReadByToList {
  template <class C>
  Items operator()(const C& c) const {
    return base::toList(c).toVector();
  }
};

// The Functor and Foldable tables of c, whose elements are want in order. read gives the
// elements of the containers that fmap and as return.
template <class C, class Read = ReadByToList>
void expectFunctorAndFoldable(const C& c, const Items& want, Read read = {}) {
  using LazyItems = base::Lazy<Items>;
  EXPECT_EQ(base::toList(c).toVector(), want);
  EXPECT_EQ(base::length(c), want.size());
  EXPECT_EQ(base::null(c), want.empty());
  const auto prepend = [](const Item& x, const LazyItems& rest) {
    return joined(Items{x}, rest.force());
  };
  EXPECT_EQ(base::foldr(prepend, Items(), c), want);
  EXPECT_EQ(
      base::foldr_([](const Item& x, Items acc) { return joined(Items{x}, acc); }, Items(), c),
      want);
  EXPECT_EQ(
      base::foldl([](const LazyItems& acc, const Item& x) { return joined(acc.force(), {x}); },
                  Items(), c),
      want);
  EXPECT_EQ(base::foldl_([](Items acc, const Item& x) { return joined(std::move(acc), {x}); },
                         Items(), c),
            want);
  EXPECT_EQ(base::foldMap([](const Item& x) { return Items{x}; }, c), want);
  for (const Item& x : want) EXPECT_TRUE(base::elem(x, c)) << x;
  EXPECT_FALSE(base::elem(item(100000), c));
  if (!want.empty()) {
    EXPECT_EQ(base::maximum(c), *std::max_element(want.begin(), want.end()));
    EXPECT_EQ(base::minimum(c), *std::min_element(want.begin(), want.end()));
    // x1 - (x2 - (... - xn)) and ((x1 - x2) - ...) - xn on the ids.
    std::int64_t right = want.back().id, left = want.front().id;
    for (std::size_t i = want.size() - 1; i-- > 0;) right = want[i].id - right;
    for (std::size_t i = 1; i < want.size(); ++i) left -= want[i].id;
    EXPECT_EQ(
        base::foldr1(
            [](const Item& x, const base::Lazy<Item>& r) { return item(x.id - r.force().id); }, c),
        item(right));
    EXPECT_EQ(
        base::foldl1(
            [](const base::Lazy<Item>& l, const Item& x) { return item(l.force().id - x.id); }, c),
        item(left));
  }

  // fmap through a function and through a lambda.
  const Items bumped = eachOf(want, bump);
  EXPECT_EQ(read(base::fmap(bump, c)), bumped);
  EXPECT_EQ(read(base::fmap([](const Item& x) { return bump(x); }, c)), bumped);
  EXPECT_EQ(read(base::as(item(8), c)), Items(want.size(), item(8)));
}

// The Traversable table of c, whose elements are want in order: the effects in order, the
// results in place, a missing result anywhere gives none. read gives the elements of the
// containers that traverse and sequenceA return.
template <class C, class Read = ReadByToList>
void expectTraversable(const C& c, const Items& want, Read read = {}) {
  const Items bumped = eachOf(want, bump);
  Items visited;
  const auto t = base::traverse(
      [&visited](const Item& x) {
        visited.push_back(x);
        return std::optional<Item>(bump(x));
      },
      c);
  EXPECT_EQ(visited, want);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(read(*t), bumped);
  const auto s =
      base::sequenceA(base::fmap([](const Item& x) { return std::optional<Item>(bump(x)); }, c));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(read(*s), bumped);
  if (!want.empty()) {
    const Item last = want.back();
    EXPECT_FALSE(
        base::traverse(
            [last](const Item& x) { return x == last ? std::nullopt : std::optional<Item>(x); }, c)
            .has_value());
  }
}

// The Functor, Foldable and Traversable tables of c, whose elements are want in order.
template <class C, class Read = ReadByToList>
void expectTables(const C& c, const Items& want, Read read = {}) {
  expectFunctorAndFoldable(c, want, read);
  expectTraversable(c, want, read);
}

// ---- Colliding keys --------------------------------------------------------------------------

// The namespace of Clash holds nothing else, so that a lookup by argument through a Clash
// finds no helper of these tests.
namespace clashing {

// An Item whose hash is that of id / 4: ids 4n .. 4n+3 share one hash (Collision nodes of a
// hash map). Caller is a type of the caller's namespace: the associated namespaces of a
// container of Clash<Caller> are Caller's and decoy (of the base class), so a library helper
// called by an unqualified name with a Clash in its arguments' types also finds the
// functions of both.
template <class Caller>
struct Clash : decoy::Item {};

}  // namespace clashing

using clashing::Clash;

// The key of a map for an id, an Item or a Clash; the value for a number, an int or a key.
template <class K>
K keyOf(std::int64_t id) {
  if constexpr (std::is_same_v<K, Item>)
    return item(id);
  else
    return K{{id}};
}
template <class V>
V valueOf(std::int64_t n) {
  if constexpr (std::is_same_v<V, int>)
    return static_cast<int>(n);
  else
    return keyOf<V>(n);
}

// The key's hash as the map takes it: its hashing table's, with the default salt.
template <class K>
std::uint64_t hashOf(const K& k) {
  return static_cast<std::uint64_t>(base::hash(k));
}
// Whether a key of hash a comes before one of hash b in a walk of the trie: the 5-bit
// fragments from the least significant bits, the smaller fragment first.
inline bool trieBefore(std::uint64_t a, std::uint64_t b) {
  for (int s = 0; s < 64; s += 5) {
    const std::uint64_t fa = (a >> s) & 31, fb = (b >> s) & 31;
    if (fa != fb) return fa < fb;
  }
  return false;
}

inline std::vector<std::int64_t> idsFrom(std::int64_t from, std::int64_t to, std::int64_t step) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = from; i < to; i += step) out.push_back(i);
  return out;
}

}  // namespace decoymodels

template <class Caller>
struct base::Hashable<decoymodels::Clash<Caller>> {
  static std::int64_t hashWithSalt(std::int64_t s, const decoymodels::Clash<Caller>& x) noexcept {
    return base::hashWithSalt(s, x.id / 4);
  }
};
template <class Caller>
struct base::Show<decoymodels::Clash<Caller>> : base::ShowDefaults<decoymodels::Clash<Caller>> {
  static void showsPrec(int d, const decoymodels::Clash<Caller>& x, std::string& out) {
    base::showCon(d, out, "Clash", x.id);
  }
};
template <class Caller>
struct base::NFData<decoymodels::Clash<Caller>> : base::NFDataNothing<decoymodels::Clash<Caller>> {
};
