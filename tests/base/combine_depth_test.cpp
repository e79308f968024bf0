// Long chains of combined values read on a small stack: a word count folded with insertWith,
// and each combining and zipping operation of the containers repeated a million times on
// one key or one position, with the chain through either operand. Each combination names
// the values it reads as its prerequisites, so reading the last one forces the chain in
// Lazy's loop, not one computation inside another.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/Tree.hpp"
#include "qxbase/Vector.hpp"
#include "qxbase/ZipList.hpp"
#include "support/Faults.hpp"
#include "support/SmallStack.hpp"

namespace {

using base::IntMap;
using base::List;
using base::Map;
using base::Seq;
using base::Tree;
using base::Vector;

constexpr std::int64_t kLinks = testsupport::deepOfBuild(1000000);
constexpr std::size_t kStack = 256 * 1024;

const auto plus = [](std::int64_t x, std::int64_t y) { return x + y; };

// 10^6 occurrences of "the" among a few other words, counted with insertWith.
template <class M, class Key>
void countWords(Key (*key)(const std::string&)) {
  testsupport::onSmallStackOfBuild(kStack, [key] {
    const std::string others[] = {"cat", "sat", "on", "mat"};
    M counts;
    for (std::int64_t i = 0; i < kLinks; ++i) {
      counts = counts.insertWith(plus, key("the"), 1);
      if (i % 1000 == 0) counts = counts.insertWith(plus, key(others[(i / 1000) % 4]), 1);
    }
    ASSERT_NE(counts.lookup(key("the")), nullptr);
    EXPECT_EQ(*counts.lookup(key("the")), kLinks);
    EXPECT_EQ(*counts.lookup(key("cat")) + *counts.lookup(key("sat")) + *counts.lookup(key("on")) +
                  *counts.lookup(key("mat")),
              kLinks / 1000);
  });
}

std::string asString(const std::string& w) { return w; }
std::int64_t asNumber(const std::string& w) {
  std::int64_t h = 0;
  for (char c : w) h = h * 131 + c;
  return h;
}

TEST(CombineDepth, WordCountReadsOnASmallStack) {
  countWords<Map<std::string, std::int64_t>>(&asString);
  countWords<IntMap<std::int64_t>>(&asNumber);
}

// One chain: c = step(c, i) `links` times from start(), then read(c), which should be
// links + 1.
struct ChainCase {
  std::string what;
  std::function<std::int64_t(std::int64_t links)> run;
};

template <class C, class Start, class Step, class Read>
ChainCase chain(std::string what, Start start, Step step, Read read) {
  return {std::move(what), [=](std::int64_t links) {
            C c = start();
            for (std::int64_t i = 0; i < links; ++i) c = step(c, i);
            return read(c);
          }};
}

// Two cases of the operation op over values of type C: c = op(c, other()) and
// c = op(other(), c), each `links` times from start(), then read(c).
template <class C, class Start, class Other, class Op, class Read>
void onBothSides(std::vector<ChainCase>& cases, const std::string& what, Start start, Other other,
                 Op op, Read read) {
  for (const bool left : {true, false})
    cases.push_back(chain<C>(
        what + (left ? ", chain on the left" : ", chain on the right"), start,
        [=](const C& c, std::int64_t) { return left ? op(c, other()) : op(other(), c); }, read));
}

// The cases both map types have: every combining operation, with the chain through the left
// operand and through the right one.
template <class M>
void addMapCases(std::vector<ChainCase>& cases, const std::string& name) {
  using I = std::int64_t;
  using LI = base::Lazy<I>;
  const auto one = [] { return M::singleton(7, 1); };
  const auto at7 = [](const M& m) { return *m.lookup(7); };
  const auto keyed = [](const I& k, I x, I y) { return x + y + k - 7; };
  const auto succ = [](I x) { return x + 1; };
  // The merge as the alignment uses it: the function of a key in both maps hands back a
  // combination that names both values as prerequisites.
  const auto keep = [](const I&, const LI& v) { return std::optional<LI>(v); };
  const auto both = [](const I&, const LI& x, const LI& y) {
    return std::optional<LI>(LI::deferAfter(x, y, [x, y] { return x.force() + y.force(); }));
  };
  using Step = std::function<M(const M&, I)>;
  const std::pair<const char*, Step> steps[] = {
      {"insertWith", [](const M& m, I) { return m.insertWith(plus, 7, 1); }},
      {"unionWith, chain on alternating sides",
       [one](const M& m, I i) {
         return i % 2 ? M::unionWith(plus, m, one()) : M::unionWith(plus, one(), m);
       }},
      {"merge", [one, keep, both](const M& m, I) { return M::merge(keep, keep, both, one(), m); }},
      {"map", [succ](const M& m, I) { return m.map(succ); }},
      {"mapWithKey",
       [](const M& m, I) { return m.mapWithKey([](const I& k, I x) { return x + k - 6; }); }},
  };
  for (const auto& [what, step] : steps)
    cases.push_back(chain<M>(name + " " + what, one, step, at7));
  onBothSides<M>(
      cases, name + " unionWith", one, one,
      [](const M& a, const M& b) { return M::unionWith(plus, a, b); }, at7);
  onBothSides<M>(
      cases, name + " intersectionWith", one, one,
      [](const M& a, const M& b) { return M::intersectionWith(plus, a, b); }, at7);
  onBothSides<M>(
      cases, name + " intersectionWithKey", one, one,
      [keyed](const M& a, const M& b) { return M::intersectionWithKey(keyed, a, b); }, at7);
}

std::vector<ChainCase> chainCases() {
  using I = std::int64_t;
  std::vector<ChainCase> cases;
  addMapCases<Map<I, I>>(cases, "Map");
  addMapCases<IntMap<I>>(cases, "IntMap");

  using S = Seq<I>;
  // Every position is read, so no unread chain is left to drop; only position 1 grows.
  const auto seqOf = [] { return S::fromVector({5, 1, 9}); };
  const auto bump = [] { return S::fromVector({0, 1, 0}); };
  const auto sumOf = [](const S& s) { return s.index(0) + s.index(1) + s.index(2) - 14; };
  const auto succ = [](I x) { return x + 1; };
  onBothSides<S>(
      cases, "Seq zipWith", seqOf, bump, [](const S& a, const S& b) { return a.zipWith(plus, b); },
      sumOf);
  cases.push_back(chain<S>(
      "Seq adjust", seqOf, [succ](const S& s, I) { return s.adjust(succ, 1); }, sumOf));
  cases.push_back(chain<S>(
      "Seq map", [] { return S::singleton(I{1}); }, [succ](const S& s, I) { return s.map(succ); },
      [](const S& s) { return s.index(0); }));

  // A vector's place reads the first operand's place first while it is pending, else the
  // second's: a running sum kept on either side is computed deepest first.
  using V = Vector<I>;
  const auto vec1 = [] { return V::singleton(1); };
  onBothSides<V>(
      cases, "Vector zipWith", vec1, vec1,
      [](const V& a, const V& b) { return a.zipWith(plus, b); }, [](const V& v) { return v[0]; });

  using L = List<I>;
  using T = Tree<I>;
  const auto lift = [](const auto& a, const auto& b) { return base::liftA2(plus, a, b); };
  const auto head = [](const L& xs) { return xs.head(); };
  const auto label = [](const T& t) { return t.rootLabel(); };
  const auto list1 = [] { return L::singleton(1); };
  const auto tree1 = [] { return T(I{1}, {}); };
  onBothSides<L>(cases, "List liftA2", list1, list1, lift, head);
  onBothSides<L>(
      cases, "List zipWith", list1, list1,
      [](const L& a, const L& b) { return a.zipWith(plus, b); }, head);
  onBothSides<T>(cases, "Tree liftA2", tree1, tree1, lift, label);
  // The alternative of zip lists keeps the first list's head: the read adds the links.
  using Z = base::ZipList<I>;
  const auto zip1 = [] { return Z{L::singleton(1)}; };
  onBothSides<Z>(
      cases, "ZipList alt", zip1, zip1, [](const Z& a, const Z& b) { return base::alt(a, b); },
      [](const Z& z) { return z.value.head() + kLinks; });
  return cases;
}

// One case per row, so that the rows run in separate test shards.
class CombineChain : public ::testing::TestWithParam<std::size_t> {};
TEST_P(CombineChain, ReadsOnASmallStack) {
  const ChainCase c = chainCases()[GetParam()];
  std::int64_t got = 0;
  testsupport::onSmallStackOfBuild(kStack, [&] { got = c.run(kLinks); });
  EXPECT_EQ(got, kLinks + 1);
}
INSTANTIATE_TEST_SUITE_P(CombineDepth, CombineChain,
                         ::testing::Range<std::size_t>(0, chainCases().size()), [](const auto& i) {
                           return faults::testName(std::string(chainCases()[i.param].what).c_str());
                         });

}  // namespace
