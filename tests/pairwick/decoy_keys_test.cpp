// Alignment, zipping and crosswalk of hash maps, lists and vectors whose keys and elements are a
// caller's types: decoy::Item, and Clash (support/DecoyModels.hpp), an Item tagged with a type
// of this file's namespace, whose hash gives four ids one hash (Collision nodes). Both namespaces
// hold functions named like the libraries' helpers (support/Decoys.hpp, and below, the names and
// parameter lists of the alignment walks' own helpers). Every operation is checked against a
// std::map or std::vector model, over maps of up to hundreds of keys (Full and BitmapIndexed
// nodes), and the entries in the trie order of the keys' own hashing tables.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/Crosswalk.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/Pairwick.hpp"
#include "support/DecoyModels.hpp"
#include "support/Decoys.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace pairwick_decoy_test {

// A caller's key: a Clash (support/DecoyModels.hpp) tagged with a type of this namespace, so
// that the associated namespaces of a container of Clash are this one and decoy.
struct Caller {};
using Clash = decoymodels::Clash<Caller>;
inline Clash clash(std::int64_t id) { return Clash{{id}}; }

namespace HM = Data::HashMap::Internal;

// The caller's own functions with the names and parameter lists of the alignment walks'
// helpers, declared only: the libraries never call them. A helper called by an unqualified
// name with a Clash in its arguments' types finds these as well, and the call is ambiguous
// (or, for padZip, takes the exact function here and its decoy::Wrong): it does not compile.
void prefetchLine(const void* p);
template <class K, class V>
void prefetchChildren(HM::Child<K, V> t);
template <class T, class V, class Mk>
base::Lazy<T> tagged(const base::Lazy<V>& v, Mk mk);
template <class X, class K, class T, class Pick>
HM::Node<K, X>* unalignLeaf(HM::Child<K, T> t, const Pick& pick);
template <class X, class K, class T, class Pick>
HM::Node<K, X>* unalignSide(HM::Child<K, T> t, const Pick& pick);
template <class K, class A, class B>
HM::HashMap<K, base::These<A, B>> alignHashMap(const HM::HashMap<K, A>& a,
                                               const HM::HashMap<K, B>& b);
decoy::Wrong padZip(const HM::HashMap<Clash, Clash>& xs, const HM::HashMap<Clash, Clash>& ys);
decoy::Wrong padZip(const base::List<Clash>& xs, const base::List<Clash>& ys);
decoy::Wrong padZip(const base::Vector<Clash>& xs, const base::Vector<Clash>& ys);
template <class A, class B>
base::List<base::These<A, B>> alignList(const base::List<A>& xs, const base::List<B>& ys);
template <class T, class A, class B>
base::Lazy<T> bothLazy(const base::Lazy<A>& x, const base::Lazy<B>& y);
template <class G, class A, class B>
decoy::Wrong lpadZipWith(G g, const base::List<A>& xs, const base::List<B>& ys);
template <class G, class A, class B>
decoy::Wrong rpadZipWith(G g, const base::List<A>& xs, const base::List<B>& ys);
template <class G, class A, class B>
decoy::Wrong lpadStep(const base::Shared<G>& g, const base::List<A>& xs, const base::List<B>& ys);
template <class G, class A, class B>
decoy::Wrong alignVectorWith(G g, const base::Vector<A>& xs, const base::Vector<B>& ys);
template <class TB, class B>
TB fromLazies(const std::vector<base::Lazy<B>>& xs);

namespace {

namespace P = Data::Pairwick;
using base::That;
using base::These;
using base::This;

// The keys, values, hashes and trie order that the hash map decoy tests share.
using decoymodels::idsFrom;
using decoymodels::keyOf;
using decoymodels::trieBefore;
using decoymodels::valueOf;

// The number a value stands for.
template <class V>
std::int64_t codeOf(const V& v) {
  if constexpr (std::is_same_v<V, int>)
    return v;
  else
    return v.id;
}

template <class K, class V>
HM::HashMap<K, V> mapOf(const std::map<K, V>& model) {
  HM::HashMap<K, V> m;
  for (const auto& [k, v] : model) m = HM::insert<K, V>(k, base::Lazy<V>(v), std::move(m));
  return m;
}

// What is wrong with m against the model, "" when nothing is: the invariant checker's verdict,
// the size, a key twice or out of trie order, a key missing, extra or with another value.
template <class K, class V>
std::string problemWith(const HM::HashMap<K, V>& m, const std::map<K, V>& want) {
  const auto validity = HM::Debug::valid(m);
  if (!validity.isValid()) return base::show(validity);
  if (HM::size(m) != static_cast<std::int64_t>(want.size()))
    return "size " + std::to_string(HM::size(m)) + ", want " + std::to_string(want.size());
  std::map<K, V> got;
  std::optional<std::uint64_t> previous;
  for (const auto& e : m) {
    const std::uint64_t h = decoymodels::hashOf(e.key);
    if (previous && trieBefore(h, *previous)) return "out of trie order: " + base::show(e.key);
    previous = h;
    if (!got.emplace(e.key, e.value.force()).second) return "twice: " + base::show(e.key);
  }
  for (const auto& [k, v] : want) {
    const auto it = got.find(k);
    if (it == got.end()) return "missing: " + base::show(k);
    if (!(it->second == v)) return "another value at " + base::show(k);
  }
  for (const auto& [k, v] : got)
    if (!want.contains(k)) return "extra: " + base::show(k);
  return "";
}

// The kinds of the nodes of m, inline entries read as Leaf.
template <class K, class V>
std::set<HM::Kind> kindsIn(const HM::HashMap<K, V>& m) {
  std::set<HM::Kind> out;
  std::vector<HM::Child<K, V>> todo{HM::Child<K, V>(m.root())};
  while (!todo.empty()) {
    const HM::Child<K, V> c = todo.back();
    todo.pop_back();
    const HM::Kind k = HM::kindOf(c);
    out.insert(k);
    if (k == HM::Kind::BitmapIndexed || k == HM::Kind::Full)
      for (const HM::Child<K, V> ch : HM::asArray(c)->children()) todo.push_back(ch);
  }
  return out;
}

// The models of the two inputs: the left value of id is 3 id + 1, the right one -7 id - 2.
template <class K, class V>
std::pair<std::map<K, V>, std::map<K, V>> modelsOf(const std::vector<std::int64_t>& left,
                                                   const std::vector<std::int64_t>& right) {
  std::map<K, V> ma, mb;
  for (const std::int64_t id : left) ma.insert_or_assign(keyOf<K>(id), valueOf<V>(3 * id + 1));
  for (const std::int64_t id : right) mb.insert_or_assign(keyOf<K>(id), valueOf<V>(-7 * id - 2));
  return {ma, mb};
}

// Every alignment, zip and unalignment of the maps of ma and mb against the models; the
// problems found, "" when none.
template <class K, class V>
std::string alignmentProblems(const std::map<K, V>& ma, const std::map<K, V>& mb) {
  using T = These<V, V>;
  using O = std::pair<std::optional<V>, std::optional<V>>;
  const HM::HashMap<K, V> a = mapOf(ma), b = mapOf(mb);
  std::string out;
  const auto note = [&out](const char* what, const std::string& p) {
    if (!p.empty()) out += std::string(what) + ": " + p + "; ";
  };
  const auto padded = [](const T& t) {
    return t.these([](const V& x) { return O(x, std::nullopt); },
                   [](const V& y) { return O(std::nullopt, y); },
                   [](const V& x, const V& y) { return O(x, y); });
  };

  std::map<K, T> aligned;
  std::map<K, std::pair<V, V>> zipped;
  for (const auto& [k, x] : ma) {
    const auto it = mb.find(k);
    aligned.emplace(k, it == mb.end() ? T(This(x)) : T(x, it->second));
    if (it != mb.end()) zipped.emplace(k, std::pair<V, V>(x, it->second));
  }
  for (const auto& [k, y] : mb)
    if (!ma.contains(k)) aligned.emplace(k, T(That(y)));
  std::map<K, O> pads;
  std::map<K, int> sides;
  std::map<K, std::pair<K, T>> keyedThese;
  for (const auto& [k, t] : aligned) {
    pads.emplace(k, padded(t));
    sides.emplace(k, t.isThis() ? 1 : t.isThat() ? 2 : 3);
    keyedThese.emplace(k, std::pair<K, T>(k, t));
  }
  std::map<K, std::pair<V, V>> swapped;
  std::map<K, std::tuple<K, V, V>> keyedPairs;
  std::map<K, V> zippedLeft, zippedRight;
  for (const auto& [k, p] : zipped) {
    swapped.emplace(k, std::pair<V, V>(p.second, p.first));
    keyedPairs.emplace(k, std::tuple<K, V, V>(k, p.first, p.second));
    zippedLeft.emplace(k, p.first);
    zippedRight.emplace(k, p.second);
  }

  note("align", problemWith(P::align(a, b), aligned));
  note("alignWith", problemWith(P::alignWith(padded, a, b), pads));
  note("padZip", problemWith(P::padZip(a, b), pads));
  note("padZipWith", problemWith(P::padZipWith(
                                     [](const std::optional<V>& x, const std::optional<V>& y) {
                                       return (x ? 1 : 0) + (y ? 2 : 0);
                                     },
                                     a, b),
                                 sides));
  note(
      "ialignWith",
      problemWith(P::ialignWith([](const K& k, const T& t) { return std::pair<K, T>(k, t); }, a, b),
                  keyedThese));
  note("zip", problemWith(P::zip(a, b), zipped));
  note("zipWith",
       problemWith(P::zipWith([](const V& x, const V& y) { return std::pair<V, V>(y, x); }, a, b),
                   swapped));
  note("izipWith", problemWith(P::izipWith([](const K& k, const V& x,
                                              const V& y) { return std::tuple<K, V, V>(k, x, y); },
                                           a, b),
                               keyedPairs));

  // Unalignment undoes alignment; unzipping the zip gives the values of the common keys.
  const auto [left, right] = P::unalign(P::align(a, b));
  note("unalign, left", problemWith(left.force(), ma));
  note("unalign, right", problemWith(right.force(), mb));
  const auto [zl, zr] = P::unzip(P::zip(a, b));
  note("unzip, first", problemWith(zl.force(), zippedLeft));
  note("unzip, second", problemWith(zr.force(), zippedRight));

  // unalignWith sends a value left, right or both by its code modulo 3; unzipWith splits a
  // value into itself and its code.
  std::map<K, V> sentLeft, sentRight;
  std::map<K, std::int64_t> codes;
  for (const auto& [k, x] : ma) {
    const std::int64_t r = ((codeOf(x) % 3) + 3) % 3;
    if (r != 1) sentLeft.emplace(k, x);
    if (r != 0) sentRight.emplace(k, x);
    codes.emplace(k, codeOf(x));
  }
  const auto [ul, ur] = P::unalignWith(
      [](const V& x) {
        const std::int64_t r = ((codeOf(x) % 3) + 3) % 3;
        return r == 0 ? T(This(x)) : r == 1 ? T(That(x)) : T(x, x);
      },
      a);
  note("unalignWith, left", problemWith(ul.force(), sentLeft));
  note("unalignWith, right", problemWith(ur.force(), sentRight));
  const auto [cl, cr] =
      P::unzipWith([](const V& x) { return std::pair<V, std::int64_t>(x, codeOf(x)); }, a);
  note("unzipWith, first", problemWith(cl.force(), ma));
  note("unzipWith, second", problemWith(cr.force(), codes));

  // salign over singleton vectors: both values where both maps have the key, left first.
  using S = std::vector<V>;
  std::map<K, S> sa, sb, sab;
  for (const auto& [k, x] : ma) sa.emplace(k, S{x});
  for (const auto& [k, y] : mb) sb.emplace(k, S{y});
  for (const auto& [k, t] : aligned)
    sab.emplace(k, t.these([](const V& x) { return S{x}; }, [](const V& y) { return S{y}; },
                           [](const V& x, const V& y) {
                             return S{x, y};
                           }));
  note("salign", problemWith(P::salign(mapOf(sa), mapOf(sb)), sab));

  // The map without entries aligns as the neutral element.
  const HM::HashMap<K, V> none = P::nil<HM::HashMap<K, V>>();
  std::map<K, T> onlyLeft;
  for (const auto& [k, x] : ma) onlyLeft.emplace(k, T(This(x)));
  note("align with nil", problemWith(P::align(a, none), onlyLeft));
  note("zip with nil", problemWith(P::zip(none, a), std::map<K, std::pair<V, V>>()));
  return out;
}

struct Case {
  const char* name;
  std::vector<std::int64_t> left, right;
};
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"both empty", {}, {}},
      {"one key, the same", {5}, {5}},
      {"one key each, different", {5}, {6}},
      {"left only", idsFrom(0, 300, 1), {}},
      {"right only", {}, idsFrom(0, 300, 1)},
      {"the same keys", idsFrom(0, 300, 1), idsFrom(0, 300, 1)},
      {"overlapping halves", idsFrom(0, 300, 1), idsFrom(150, 450, 1)},
      {"evens and multiples of three", idsFrom(0, 600, 2), idsFrom(0, 600, 3)},
      {"disjoint", idsFrom(0, 400, 2), idsFrom(1, 400, 2)},
      {"a few against many", {3, 77, 140, 999}, idsFrom(0, 500, 1)},
  };
  return all;
}

TEST(PairwickDecoyKeys, AlignmentOfItemKeyedMapsMatchesTheModel) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto [ia, ib] = modelsOf<decoy::Item, int>(c.left, c.right);
    EXPECT_EQ(alignmentProblems(ia, ib), "");
    const auto [ta, tb] = modelsOf<decoy::Item, decoy::Item>(c.left, c.right);
    EXPECT_EQ(alignmentProblems(ta, tb), "");
  }
  // Hundreds of keys of distinct hashes: inner nodes of both kinds, and no Collision.
  const auto [ma, mb] = modelsOf<decoy::Item, int>(idsFrom(0, 300, 1), idsFrom(150, 450, 1));
  const auto a = mapOf(ma), b = mapOf(mb);
  for (const auto& kinds : {kindsIn(a), kindsIn(P::align(a, b)), kindsIn(P::zip(a, b)),
                            kindsIn(P::unalign(P::align(a, b)).second.force())}) {
    EXPECT_TRUE(kinds.contains(HM::Kind::Full));
    EXPECT_TRUE(kinds.contains(HM::Kind::BitmapIndexed));
    EXPECT_FALSE(kinds.contains(HM::Kind::Collision));
  }
  EXPECT_EQ(HM::kindOf(P::align(a, b).root()), HM::Kind::Full);
}

TEST(PairwickDecoyKeys, AlignmentOfCollidingKeysMatchesTheModel) {
  // Groups of four ids share a hash: besides the common cases, a group the left map holds
  // whole meets one or two of its keys on the right, and groups meet with some keys in common.
  std::vector<Case> all = cases();
  all.push_back({"whole groups against parts", idsFrom(0, 200, 1), idsFrom(2, 402, 4)});
  all.push_back({"parts against parts", idsFrom(0, 300, 2), idsFrom(0, 300, 3)});
  all.push_back({"one key against its group", {9}, {8, 9, 10, 11}});
  all.push_back({"one group, no key in common", {8, 9}, {10, 11}});
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    const auto [ia, ib] = modelsOf<Clash, int>(c.left, c.right);
    EXPECT_EQ(alignmentProblems(ia, ib), "");
    const auto [ca, cb] = modelsOf<Clash, Clash>(c.left, c.right);
    EXPECT_EQ(alignmentProblems(ca, cb), "");
  }
  // Every id on the left, the even ones on the right: two keys of each hash in common.
  const auto [ma, mb] = modelsOf<Clash, Clash>(idsFrom(0, 300, 1), idsFrom(0, 300, 2));
  const auto a = mapOf(ma), b = mapOf(mb);
  for (const auto& kinds : {kindsIn(P::align(a, b)), kindsIn(P::zip(a, b)),
                            kindsIn(P::unalign(P::align(a, b)).first.force())}) {
    EXPECT_TRUE(kinds.contains(HM::Kind::Collision));
    EXPECT_TRUE(kinds.contains(HM::Kind::BitmapIndexed));
  }
}

// Drawn key sets: each drawn pair (n, more) gives the id n mod 512 (with more, seven more ids
// 37 apart), in the left map, the right map or both by n mod 3.
QX_PROPERTY(PairwickDecoyKeys, AlignmentMatchesTheModelOnDrawnKeys) {
  const auto drawn = testsupport::anyIntBoolPairs();
  std::vector<std::int64_t> left, right;
  for (const auto& [n, more] : drawn) {
    const std::int64_t id = (static_cast<std::int64_t>(n) % 512 + 512) % 512;
    const std::int64_t side = (static_cast<std::int64_t>(n) % 3 + 3) % 3;
    for (std::int64_t k = 0; k < (more ? 8 : 1); ++k) {
      if (side != 1) left.push_back((id + k * 37) % 512);
      if (side != 0) right.push_back((id + k * 37) % 512);
    }
  }
  const auto [ia, ib] = modelsOf<decoy::Item, int>(left, right);
  RC_ASSERT((alignmentProblems(ia, ib).empty()));
  const auto [ca, cb] = modelsOf<Clash, Clash>(left, right);
  RC_ASSERT((alignmentProblems(ca, cb).empty()));
}

// Crosswalk into maps: row r gives the keys of ids below 200 that r + 2 divides, with the
// value of 1000 r + id (an int, or a key); each key of the result collects its rows' values in
// row order.
template <class K, class V>
void checkCrosswalkIntoMaps() {
  std::map<K, std::vector<V>> want;
  for (int r = 0; r < 9; ++r)
    for (std::int64_t id = 0; id < 200; id += r + 2)
      want[keyOf<K>(id)].push_back(valueOf<V>(1000 * r + id));
  const auto got = Data::Crosswalk::crosswalk(
      [](const int& r) {
        HM::HashMap<K, V> m;
        for (std::int64_t id = 0; id < 200; id += r + 2)
          m = HM::insert<K, V>(keyOf<K>(id), base::Lazy<V>(valueOf<V>(1000 * r + id)),
                               std::move(m));
        return m;
      },
      base::List<int>::fromVector({0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(problemWith(HM::map([](const base::List<V>& xs) { return xs.toVector(); }, got), want),
            "");
  const auto none =
      Data::Crosswalk::crosswalk([](const int&) { return HM::HashMap<K, V>(); }, base::List<int>());
  EXPECT_TRUE(HM::null(none));
}

TEST(PairwickDecoyKeys, CrosswalkIntoMapsGathersEachKeysRows) {
  checkCrosswalkIntoMaps<decoy::Item, int>();
  checkCrosswalkIntoMaps<decoy::Item, decoy::Item>();
  checkCrosswalkIntoMaps<Clash, Clash>();
}

// Lists and vectors of the caller's elements against the positional model.
template <class S>
auto plainOf(const S& s) {
  return s.toVector();
}
template <class E, template <class> class S>
std::string sequenceProblems(const std::vector<E>& xs, const std::vector<E>& ys) {
  using T = These<E, E>;
  using O = std::pair<std::optional<E>, std::optional<E>>;
  const auto make = [](const std::vector<E>& v) {
    if constexpr (std::is_same_v<S<E>, base::List<E>>)
      return base::List<E>::fromVector(v);
    else
      return base::Vector<E>::fromRange(v);
  };
  const S<E> a = make(xs), b = make(ys);
  const std::size_t n = std::max(xs.size(), ys.size()), m = std::min(xs.size(), ys.size());
  std::vector<T> aligned;
  std::vector<O> pads;
  std::vector<std::pair<std::size_t, T>> indexed;
  for (std::size_t i = 0; i < n; ++i) {
    const bool l = i < xs.size(), r = i < ys.size();
    aligned.push_back(l && r ? T(xs[i], ys[i]) : l ? T(This(xs[i])) : T(That(ys[i])));
    pads.push_back(
        O(l ? std::optional<E>(xs[i]) : std::nullopt, r ? std::optional<E>(ys[i]) : std::nullopt));
    indexed.emplace_back(i, aligned.back());
  }
  std::vector<std::pair<E, E>> zipped;
  std::vector<std::tuple<std::size_t, E, E>> izipped;
  for (std::size_t i = 0; i < m; ++i) {
    zipped.emplace_back(xs[i], ys[i]);
    izipped.emplace_back(i, ys[i], xs[i]);
  }
  std::string out;
  const auto note = [&out](const char* what, bool ok) {
    if (!ok) out += std::string(what) + "; ";
  };
  note("align", plainOf(P::align(a, b)) == aligned);
  note("padZip", plainOf(P::padZip(a, b)) == pads);
  note("padZipWith", plainOf(P::padZipWith([](const std::optional<E>& x,
                                              const std::optional<E>& y) { return O(x, y); },
                                           a, b)) == pads);
  note("ialignWith", plainOf(P::ialignWith(
                         [](std::size_t i, const T& t) { return std::pair<std::size_t, T>(i, t); },
                         a, b)) == indexed);
  note("zip", plainOf(P::zip(a, b)) == zipped);
  note("izipWith",
       plainOf(P::izipWith([](std::size_t i, const E& x,
                              const E& y) { return std::tuple<std::size_t, E, E>(i, y, x); },
                           a, b)) == izipped);
  const auto [first, second] = P::unzip(P::zip(a, b));
  note("unzip", plainOf(first.force()) == std::vector<E>(xs.begin(), xs.begin() + m) &&
                    plainOf(second.force()) == std::vector<E>(ys.begin(), ys.begin() + m));
  if constexpr (std::is_same_v<S<E>, base::List<E>>) {
    std::vector<std::pair<std::optional<E>, E>> lpads;
    for (std::size_t i = 0; i < ys.size(); ++i)
      lpads.emplace_back(i < xs.size() ? std::optional<E>(xs[i]) : std::nullopt, ys[i]);
    std::vector<std::pair<E, std::optional<E>>> rpads;
    for (std::size_t i = 0; i < xs.size(); ++i)
      rpads.emplace_back(xs[i], i < ys.size() ? std::optional<E>(ys[i]) : std::nullopt);
    note("lpadZip", plainOf(P::lpadZip(a, b)) == lpads);
    note("rpadZip", plainOf(P::rpadZip(a, b)) == rpads);
  }
  return out;
}

template <class E>
std::vector<E> elements(std::int64_t from, std::int64_t n) {
  std::vector<E> out;
  for (std::int64_t i = 0; i < n; ++i) out.push_back(keyOf<E>(from + 3 * i));
  return out;
}

TEST(PairwickDecoyKeys, ListsAndVectorsOfCallerElementsMatchThePositionalModel) {
  for (const auto& [nx, ny] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {0, 0}, {0, 3}, {3, 0}, {1, 1}, {5, 2}, {2, 5}, {200, 130}}) {
    SCOPED_TRACE(std::to_string(nx) + " and " + std::to_string(ny) + " elements");
    EXPECT_EQ((sequenceProblems<decoy::Item, base::List>(elements<decoy::Item>(0, nx),
                                                         elements<decoy::Item>(1000, ny))),
              "");
    EXPECT_EQ((sequenceProblems<decoy::Item, base::Vector>(elements<decoy::Item>(0, nx),
                                                           elements<decoy::Item>(1000, ny))),
              "");
    EXPECT_EQ((sequenceProblems<Clash, base::List>(elements<Clash>(0, nx), elements<Clash>(7, ny))),
              "");
    EXPECT_EQ(
        (sequenceProblems<Clash, base::Vector>(elements<Clash>(0, nx), elements<Clash>(7, ny))),
        "");
  }
}

}  // namespace
}  // namespace pairwick_decoy_test
