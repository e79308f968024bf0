// Alignment of hash maps: the collision shapes of align, the compacting filter of unalign,
// the combiner's broken contract, laziness, and a model against std::unordered_map.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Data/Pairwick.hpp"
#include "support/HashMapFixtures.hpp"
#include "pairwick/Generators.hpp"
#include "support/Property.hpp"

namespace {

namespace P = Data::Pairwick;
namespace PI = Data::Pairwick::Internal;
using namespace tessaly_test;
using base::That;
using base::These;
using base::This;
using HM::Kind;
using M = HM::HashMap<Key, int>;
using T = These<int, int>;
using MT = HM::HashMap<Key, T>;

static_assert(P::ZipWithIndexType<M> && P::UnzipType<M> && P::UnalignType<M> && P::AlignType<M>);
static_assert(!P::RepeatType<M>);

// A map from (key, value) pairs inserted in order (collision entries keep that order).
template <class V>
HM::HashMap<Key, V> build(const std::vector<std::pair<Key, V>>& kvs) {
  HM::HashMap<Key, V> m;
  for (const auto& [k, v] : kvs) m = HM::insert<Key, V>(k, base::Lazy<V>(v), std::move(m));
  return m;
}

// (id, tag, value) in trie order.
template <class V>
std::vector<std::tuple<std::int64_t, int, V>> entries(const HM::HashMap<Key, V>& m) {
  std::vector<std::tuple<std::int64_t, int, V>> out;
  for (const auto& [k, v] : HM::toList(m)) out.emplace_back(k.id, k.tag, v);
  return out;
}

T l(int a) { return T(This(a)); }
T r(int b) { return T(That(b)); }

// Keys 1..5 share the hash 7; the tag tells which map's key object was kept.
Key c(std::int64_t id, int tag) { return key(id, 7, tag); }

TEST(PairwickHashMap, CollisionShapesOfAlign) {
  using E = std::vector<std::tuple<std::int64_t, int, T>>;
  struct Case {
    const char* name;
    M m1, m2;
    Kind kind;
    E want;
  };
  const std::vector<Case> cases = {
      {"leaf, leaf, equal keys", build<int>({{c(1, 1), 10}}), build<int>({{c(1, 2), 20}}),
       Kind::Leaf, E{{1, 1, T(10, 20)}}},
      {"leaf, leaf, different keys", build<int>({{c(1, 1), 10}}), build<int>({{c(2, 2), 20}}),
       Kind::Collision, E{{1, 1, l(10)}, {2, 2, r(20)}}},
      {"leaf, collision holding the key", build<int>({{c(2, 1), 10}}),
       build<int>({{c(3, 2), 30}, {c(2, 2), 20}, {c(1, 2), 40}}), Kind::Collision,
       E{{3, 2, r(30)}, {2, 1, T(10, 20)}, {1, 2, r(40)}}},
      {"leaf, collision without the key", build<int>({{c(4, 1), 10}}),
       build<int>({{c(3, 2), 30}, {c(2, 2), 20}}), Kind::Collision,
       E{{3, 2, r(30)}, {2, 2, r(20)}, {4, 1, l(10)}}},
      {"collision, leaf holding the key", build<int>({{c(3, 1), 30}, {c(2, 1), 20}, {c(1, 1), 40}}),
       build<int>({{c(2, 2), 10}}), Kind::Collision,
       E{{3, 1, l(30)}, {2, 2, T(20, 10)}, {1, 1, l(40)}}},
      {"collision, leaf without the key", build<int>({{c(3, 1), 30}, {c(2, 1), 20}}),
       build<int>({{c(5, 2), 50}}), Kind::Collision,
       E{{3, 1, l(30)}, {2, 1, l(20)}, {5, 2, r(50)}}},
      {"collision, collision", build<int>({{c(1, 1), 1}, {c(2, 1), 2}, {c(3, 1), 3}}),
       build<int>({{c(4, 2), 4}, {c(2, 2), 20}, {c(5, 2), 5}}), Kind::Collision,
       E{{1, 1, l(1)}, {2, 1, T(2, 20)}, {3, 1, l(3)}, {4, 2, r(4)}, {5, 2, r(5)}}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    const MT a = P::align(cs.m1, cs.m2);
    expectValid(a);
    EXPECT_EQ(rootKind(a), cs.kind);
    EXPECT_EQ(entries(a), cs.want);
  }
}

TEST(PairwickHashMap, AlignWithEmptyKeepsTheShape) {
  // A Full root (fragments 0..31), a collision and a deep pair below fragment 1.
  std::vector<std::pair<Key, int>> kvs;
  for (int i = 0; i < 32; ++i) kvs.emplace_back(key(i, static_cast<std::uint64_t>(i)), i);
  kvs.emplace_back(key(100, 1 + 32), 100);
  kvs.emplace_back(key(101, 2, 1), 101);
  const M m = build(kvs);
  const M none = P::nil<M>();
  auto tagEach = [](const M& src, auto mk) {
    std::vector<std::tuple<std::int64_t, int, T>> out;
    for (const auto& [id, tag, v] : entries(src)) out.emplace_back(id, tag, mk(v));
    return out;
  };
  EXPECT_EQ(rootKind(m), Kind::Full);
  EXPECT_TRUE(HM::null(P::align(none, none)));
  for (const MT& a : {P::align(m, none), P::align(none, m)}) {
    expectValid(a);
    EXPECT_EQ(rootKind(a), Kind::Full);
    EXPECT_EQ(HM::kindOf(arrayNode(a.root())->child(1)), Kind::BitmapIndexed);
    EXPECT_EQ(HM::kindOf(arrayNode(a.root())->child(2)), Kind::Collision);
  }
  EXPECT_EQ(entries(P::align(m, none)), tagEach(m, l));
  EXPECT_EQ(entries(P::align(none, m)), tagEach(m, r));
}

TEST(PairwickHashMap, MergeCombinerContract) {
  using LT = base::Lazy<T>;
  const PI::AlignMerge merge;
  EXPECT_EQ(merge(key(1), LT(l(1)), LT(r(2))).force(), T(1, 2));
  for (const auto& [x, y] :
       std::vector<std::pair<T, T>>{{r(1), l(2)}, {l(1), l(2)}, {T(1, 2), r(3)}, {l(1), T(2, 3)}}) {
    try {
      (void)merge(key(1), LT(x), LT(y)).force();
      ADD_FAILURE() << "no failure";
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), "Data.Align: internal error: Align HashMap: merge");
      ASSERT_EQ(e.sites().size(), 1u);
      EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "pairwick", "Data.Pairwick.Internal",
                                              "src/Data/Pairwick/Internal", 67, 8, 67, 13}));
    }
  }
  try {
    PI::oops("other");
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "Data.Align: internal error: other");
  }
  // A failure of an input value passes through the deferred combination unchanged.
  const LT bad = LT::defer([]() -> T { throw Boom(); });
  const LT res = merge(key(1), bad, LT(r(2)));
  EXPECT_THROW((void)res.force(), Boom);
}

TEST(PairwickHashMap, AlignEvaluatesNoValue) {
  HM::HashMap<Key, int> a, b;
  a = HM::insert<Key, int>(key(1), failing<int>(), a);
  a = HM::insert<Key, int>(key(2), failing<int>(), a);
  b = HM::insert<Key, int>(key(2), failing<int>(), b);
  b = HM::insert<Key, int>(key(3), base::Lazy<int>(3), b);
  const MT t = P::align(a, b);
  expectValid(t);
  EXPECT_EQ(HM::size(t), 3);
  EXPECT_EQ(**HM::lookup(key(3), t), r(3));
  EXPECT_THROW((void)**HM::lookup(key(2), t), Boom);
  // zip pairs lazily too; alignWith defers g.
  const auto z = P::zip(a, b);
  EXPECT_EQ(HM::size(z), 1);
  int calls = 0;
  const auto w = P::alignWith([&calls](const T&) { return ++calls; }, b, b);
  EXPECT_EQ(HM::size(w), 2);
  EXPECT_EQ(calls, 0);
}

TEST(PairwickHashMap, UnalignCompactsTheTrie) {
  // One This deep below fragment 1 (hashes 1 and 33 share it), the rest That: the left half is
  // that single Leaf at the root.
  const MT deep = build<T>({{key(1, 1), l(1)}, {key(2, 33), r(2)}, {key(3, 2), r(3)}});
  auto [left, right] = P::unalign(deep);
  expectValid(left.force());
  EXPECT_EQ(rootKind(left.force()), Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(left.force().root())->hash(), 1u);
  expectValid(right.force());
  EXPECT_EQ(entries(right.force()),
            (std::vector<std::tuple<std::int64_t, int, int>>{{2, 0, 2}, {3, 0, 3}}));

  // A Full node that loses one child: 31 children, that bit clear.
  std::vector<std::pair<Key, T>> full;
  for (int i = 0; i < 32; ++i)
    full.emplace_back(key(i, static_cast<std::uint64_t>(i)), i == 5 ? r(i) : T(i, -i));
  const MT f = build(full);
  ASSERT_EQ(rootKind(f), Kind::Full);
  const auto fl = P::unalign(f).first.force();
  expectValid(fl);
  EXPECT_EQ(rootKind(fl), Kind::BitmapIndexed);
  EXPECT_EQ(arrayNode(fl.root())->bitmap, 0xffffffffu & ~(1u << 5));
  EXPECT_EQ(arrayNode(fl.root())->length(), 31u);
  EXPECT_EQ(rootKind(P::unalign(f).second.force()), Kind::Full);

  // A collision of three keeping one: a Leaf with the collision's hash; keeping all: the
  // collision in its order.
  const MT coll = build<T>({{c(1, 0), r(1)}, {c(2, 0), T(2, 20)}, {c(3, 0), r(3)}});
  const auto [cl, cr] = P::unalign(coll);
  EXPECT_EQ(rootKind(cl.force()), Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(cl.force().root())->hash(), 7u);
  EXPECT_EQ(entries(cr.force()),
            (std::vector<std::tuple<std::int64_t, int, int>>{{1, 0, 1}, {2, 0, 20}, {3, 0, 3}}));
  // Keeping two of four: a Collision of those two in their order.
  const MT coll4 =
      build<T>({{c(1, 0), l(1)}, {c(2, 0), r(2)}, {c(3, 0), T(3, 30)}, {c(4, 0), r(4)}});
  const auto cl4 = P::unalign(coll4).first.force();
  expectValid(cl4);
  EXPECT_EQ(rootKind(cl4), Kind::Collision);
  EXPECT_EQ(entries(cl4), (std::vector<std::tuple<std::int64_t, int, int>>{{1, 0, 1}, {3, 0, 3}}));

  // Empty, all This.
  const auto [el, er] = P::unalign(MT());
  EXPECT_TRUE(HM::null(el.force()) && HM::null(er.force()));
  const MT allThis = build<T>({{key(1), l(1)}, {key(40), l(2)}});
  const auto [al, ar] = P::unalign(allThis);
  EXPECT_EQ(entries(al.force()),
            (std::vector<std::tuple<std::int64_t, int, int>>{{1, 0, 1}, {40, 0, 2}}));
  EXPECT_TRUE(HM::null(ar.force()));
}

TEST(PairwickHashMap, UnalignRaisesAFailingValueWhenAHalfIsUsed) {
  // The failing value sits after entries already kept: in a leaf below built siblings, and
  // inside a collision; a deferred value that succeeds is read as it is.
  const base::Lazy<T> bad = base::Lazy<T>::defer([]() -> T { throw Boom(); });
  const base::Lazy<T> later = base::Lazy<T>::defer([] { return T(8, 80); });
  std::vector<std::vector<std::pair<Key, base::Lazy<T>>>> cases = {
      {{key(1, 1), l(1)}, {key(2, 33), r(2)}, {key(3, 65), bad}, {key(4, 2), later}},
      {{c(1, 0), l(1)}, {c(2, 0), T(2, 20)}, {c(3, 0), bad}, {key(9), later}},
  };
  for (const auto& kvs : cases) {
    MT m;
    for (const auto& [k, v] : kvs) m = HM::insert<Key, T>(k, v, std::move(m));
    auto [left, right] = P::unalign(m);
    EXPECT_THROW((void)left.force(), Boom);
    EXPECT_THROW((void)right.force(), Boom);
    EXPECT_THROW((void)left.force(), Boom);  // the kept failure, not a second walk's
  }
  MT ok;
  ok = HM::insert<Key, T>(key(4), later, std::move(ok));
  ok = HM::insert<Key, T>(key(5), l(5), std::move(ok));
  const auto [ol, orr] = P::unalign(ok);
  EXPECT_EQ(entries(ol.force()),
            (std::vector<std::tuple<std::int64_t, int, int>>{{4, 0, 8}, {5, 0, 5}}));
  EXPECT_EQ(entries(orr.force()), (std::vector<std::tuple<std::int64_t, int, int>>{{4, 0, 80}}));
}

TEST(PairwickHashMap, HalvesAreComputedOnceAndOnlyWhenUsed) {
  int calls = 0;
  const M m = build<int>({{key(1), 1}, {key(2), 2}, {key(3), 3}});
  auto [l1, r1] = P::unalignWith(
      [&calls](int x) {
        ++calls;
        return x == 2 ? T(x, -x) : (x == 1 ? l(x) : r(x));
      },
      m);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(HM::size(l1.force()), 2);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(HM::size(r1.force()), 2);
  EXPECT_EQ(HM::size(l1.force()), 2);
  EXPECT_EQ(calls, 3);

  calls = 0;
  auto [a, b] = P::unzipWith(
      [&calls](int x) {
        ++calls;
        return std::pair<int, std::string>(x, std::to_string(x));
      },
      m);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(**HM::lookup(key(2), b.force()), "2");
  EXPECT_EQ(**HM::lookup(key(2), a.force()), 2);
  EXPECT_EQ(**HM::lookup(key(3), a.force()), 3);
  EXPECT_EQ(calls, 2);  // values read: keys 2 and 3, each mapped once

  // unzip keeps the shape in both halves and never selects what is not read.
  const auto pairs =
      build<std::pair<int, int>>({{c(1, 0), {1, 10}}, {c(2, 0), {2, 20}}, {key(3), {3, 30}}});
  const auto [pa, pb] = P::unzip(pairs);
  expectValid(pa.force());
  EXPECT_EQ(rootKind(pa.force()), rootKind(pairs));
  EXPECT_EQ(entries(pb.force()),
            (std::vector<std::tuple<std::int64_t, int, int>>{{3, 0, 30}, {1, 0, 10}, {2, 0, 20}}));
}

// A node allocation that fails part way through align, zip or unalign leaves nothing behind:
// every subtree already built is released (the values hold a shared token, so a lost node
// shows as a holder too many). Leaves of different hashes meet at the root and deeper, and
// collide.
TEST(PairwickHashMap, WalksReleaseWhatTheyBuiltWhenAnAllocationFails) {
  using Token = std::shared_ptr<int>;
  using SM = HM::HashMap<Key, Token>;
  const Token token = std::make_shared<int>(0);
  const auto mapOf = [&token](std::vector<Key> keys) {
    SM m;
    for (const Key& k : keys) m = HM::insert<Key, Token>(k, base::Lazy<Token>(token), std::move(m));
    return m;
  };
  const std::vector<std::pair<SM, SM>> cases = {
      {mapOf({key(1)}), mapOf({key(2)})},
      {mapOf({key(1), key(33)}), mapOf({key(65), key(2), key(33)})},
      {mapOf({c(1, 0), c(2, 0), key(5)}), mapOf({c(3, 1), c(2, 1), key(6), key(40)})},
  };
  using Aligned = HM::HashMap<Key, These<Token, Token>>;
  using Walk = std::function<void(const SM&, const SM&, const Aligned&)>;
  const std::vector<std::pair<const char*, Walk>> walks = {
      {"align", [](const SM& a, const SM& b, const Aligned&) { (void)P::align(a, b); }},
      {"zip", [](const SM& a, const SM& b, const Aligned&) { (void)P::zip(a, b); }},
      {"unalign",
       [](const SM&, const SM&, const Aligned& t) {
         const auto [l, r] = P::unalign(t);
         (void)l.force();
         (void)r.force();
       }},
  };
  for (const auto& [m1, m2] : cases) {
    const Aligned aligned = P::align(m1, m2);
    const long holders = token.use_count();
    for (const auto& [name, walk] : walks) {
      for (std::uint64_t n = 0;; ++n) {
        SCOPED_TRACE(std::string(name) + ", allocation failure at " + std::to_string(n));
        HM::detail::failNodeAllocationAfter(n);
        bool threw = false;
        try {
          walk(m1, m2, aligned);
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        const bool pending = HM::detail::disarmNodeAllocationFailure();
        EXPECT_EQ(token.use_count(), holders);
        if (!threw) {
          EXPECT_TRUE(pending);
          break;
        }
        ASSERT_LT(n, 200u);
      }
    }
  }
}

// The halves of unalign hold a Leaf node per entry, where int64 keys otherwise keep their
// entries inline in their parents; inserting into a half in place puts entries inline beside
// those Leaf nodes. Each key is then deleted in place with the first node allocation failing
// (where a node comes down to one entry its parent is copied to take it inline): the failed
// deletion keeps every entry and the map valid, and once every key is deleted the map is
// empty.
TEST(PairwickHashMap, UnalignHalvesChangedInPlaceSurviveFailedAllocations) {
  using IM = HM::HashMap<std::int64_t, int>;
  IM a, b;
  for (std::int64_t k = 0; k < 300; ++k) a = HM::insert<std::int64_t, int>(k, 1, std::move(a));
  for (std::int64_t k = 200; k < 400; ++k) b = HM::insert<std::int64_t, int>(k, 2, std::move(b));
  const auto aligned = P::align(a, b);
  for (const bool leftHalf : {true, false}) {
    SCOPED_TRACE(leftHalf ? "left half" : "right half");
    const auto halves = P::unalign(aligned);
    IM m = leftHalf ? halves.first.force() : halves.second.force();
    std::map<std::int64_t, int> model;
    for (const auto& e : m) model[e.key] = e.value.force();
    // Every third key goes and comes back in place, held inline beside the Leaf nodes.
    for (auto& [k, v] : model)
      if (k % 3 == 0) m = HM::delete_<std::int64_t, int>(k, std::move(m));
    for (auto& [k, v] : model)
      if (k % 3 == 0) m = HM::insert<std::int64_t, int>(k, v, std::move(m));
    int failed = 0;
    for (auto it = model.begin(); it != model.end();) {
      const std::int64_t k = it->first;
      HM::detail::failNodeAllocationAfter(0);
      try {
        m = HM::delete_<std::int64_t, int>(k, std::move(m));
        it = model.erase(it);
      } catch (const std::bad_alloc&) {
        ++failed;
        ++it;
      }
      HM::detail::disarmNodeAllocationFailure();
      ASSERT_TRUE(HM::Debug::valid(m).isValid()) << "after deleting " << k;
      ASSERT_EQ(HM::size(m), static_cast<std::int64_t>(model.size())) << "after deleting " << k;
    }
    for (const auto& [k, v] : model) m = HM::delete_<std::int64_t, int>(k, std::move(m));
    EXPECT_TRUE(HM::null(m));
    EXPECT_GT(failed, 10);
  }
}

TEST(PairwickHashMap, ZipsAndIndexedForms) {
  const M a = build<int>({{key(1), 1}, {key(2), 2}, {c(3, 0), 3}, {c(4, 0), 4}});
  const M b = build<int>({{key(2), 20}, {c(4, 0), 40}, {key(5), 50}});
  EXPECT_TRUE(HM::null(P::zip(a, M())));
  EXPECT_TRUE(HM::null(P::zip(M(), a)));
  const auto z = P::zip(a, a);
  EXPECT_EQ(HM::size(z), 4);
  EXPECT_EQ(**HM::lookup(c(3, 0), z), std::make_pair(3, 3));
  const auto zw = P::zipWith([](int x, int y) { return x + y; }, a, b);
  EXPECT_EQ(entries(zw), (std::vector<std::tuple<std::int64_t, int, int>>{{2, 0, 22}, {4, 0, 44}}));
  const auto iz = P::izipWith([](const Key& k, int x, int y) { return k.id * 1000 + x + y; }, a, b);
  EXPECT_EQ(**HM::lookup(key(2), iz), 2022);
  const auto ia = P::ialignWith(
      [](const Key& k, const T& t) {
        return k.id * 100 + t.these([](int x) { return x; }, [](int y) { return y; },
                                    [](int x, int y) { return x * y; });
      },
      a, b);
  expectValid(ia);
  EXPECT_EQ(HM::size(ia), 5);
  EXPECT_EQ(**HM::lookup(key(2), ia), 240);
  EXPECT_EQ(**HM::lookup(key(5), ia), 550);
  EXPECT_EQ(**HM::lookup(c(3, 0), ia), 303);
}

// A model: keys with hashes drawn from a small range collide often and go deep.
QX_PROPERTY(PairwickHashMap, AlignZipUnalignMatchTheModel) {
  const std::vector<std::pair<std::uint8_t, int>> xs = pairwick_test::anyByteKeyedInts();
  const std::vector<std::pair<std::uint8_t, int>> ys = pairwick_test::anyByteKeyedInts();
  auto mk = [](std::uint8_t id) {
    // ids 0..255; hash from a few low bits and a high bit: collisions and long chains.
    const std::uint64_t h = (id % 41) | (static_cast<std::uint64_t>(id % 3) << 62);
    return key(id, h);
  };
  std::unordered_map<std::int64_t, int> ma, mb;
  M a, b;
  for (const auto& [k, v] : xs) {
    ma[k] = v;
    a = HM::insert<Key, int>(mk(k), base::Lazy<int>(v), a);
  }
  for (const auto& [k, v] : ys) {
    mb[k] = v;
    b = HM::insert<Key, int>(mk(k), base::Lazy<int>(v), b);
  }
  const MT t = P::align(a, b);
  RC_ASSERT(HM::Debug::valid(t).isValid());
  std::map<std::int64_t, T> got, want;
  for (const auto& [id, tag, v] : entries(t)) got.emplace(id, v);
  for (const auto& [k, v] : ma) want.emplace(k, mb.contains(k) ? T(v, mb[k]) : l(v));
  for (const auto& [k, v] : mb)
    if (!ma.contains(k)) want.emplace(k, r(v));
  RC_ASSERT(got == want);
  RC_ASSERT(static_cast<std::size_t>(HM::size(t)) == want.size());

  const auto z = P::zip(a, b);
  RC_ASSERT(HM::Debug::valid(z).isValid());
  std::map<std::int64_t, std::pair<int, int>> gz, wz;
  for (const auto& [id, tag, v] : entries(z)) gz.emplace(id, v);
  for (const auto& [k, v] : ma)
    if (mb.contains(k)) wz.emplace(k, std::make_pair(v, mb[k]));
  RC_ASSERT(gz == wz);

  const auto [ua, ub] = P::unalign(t);
  RC_ASSERT(HM::Debug::valid(ua.force()).isValid());
  RC_ASSERT(HM::Debug::valid(ub.force()).isValid());
  RC_ASSERT(ua.force() == a);
  RC_ASSERT(ub.force() == b);
}

}  // namespace
