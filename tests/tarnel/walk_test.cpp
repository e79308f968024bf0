// Equality, ordering, hashing and text forms of Fix walk from a stack on the heap: at a
// million layers on the default stack they agree with a small model (the natural number a
// Fix of optional layers counts), and on random trees, wide and deep ones included, they give
// exactly what handing each layer to the layer type's lifted operation with a recursive
// element operation gives. Mu and Nu go through the same walks.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/Draws.hpp"
#include "support/LateUse.hpp"
#include "support/Property.hpp"
#include "tarnel/Layers.hpp"

using namespace tarnel_test;
using Tarnel::Fix;

namespace {

// ---- The recursive forms: each layer handed to the lifted operation, the elements
// ---- through these same functions (fine at the shallow depths they are used at).

template <class F>
bool recEq(const Fix<F>& a, const Fix<F>& b) {
  auto eq = [](const Fix<F>& x, const Fix<F>& y) { return recEq(x, y); };
  return base::Eq1<Tarnel::LayerOf<F>>::liftEq(eq, a.unFix(), b.unFix());
}
template <class F>
std::strong_ordering recCompare(const Fix<F>& a, const Fix<F>& b) {
  auto cmp = [](const Fix<F>& x, const Fix<F>& y) { return recCompare(x, y); };
  return base::Ord1<Tarnel::LayerOf<F>>::liftCompare(cmp, a.unFix(), b.unFix());
}
template <class F>
std::int64_t recHash(std::int64_t s, const Fix<F>& v) {
  auto h = [](std::int64_t t, const Fix<F>& x) { return recHash(t, x); };
  return base::Hashable1<Tarnel::LayerOf<F>>::liftHashWithSalt(h, s, v.unFix());
}
template <class F>
void recShow(int d, const Fix<F>& v, std::string& out) {
  auto sp = [](int p, const Fix<F>& x, std::string& o) { recShow(p, x, o); };
  auto sl = [](const auto& xs, std::string& o) {
    base::showListWith([](const Fix<F>& x, std::string& o2) { recShow(0, x, o2); }, xs, o);
  };
  base::showParen(d > base::appPrec, out, [&](std::string& o) {
    o.append("Fix ");
    base::Show1<Tarnel::LayerOf<F>>::liftShowsPrec(sp, sl, base::appPrec1, v.unFix(), o);
  });
}

// ---- Naturals of a million layers against the number itself.

// n as a Fix of optional layers, each layer made on first use.
Nat unfoldNat(int n) {
  return Tarnel::unfoldFix([](int k) { return k == 0 ? std::optional<int>() : k - 1; }, n);
}

std::int64_t natHash(std::int64_t s, int n) {
  for (int i = 0; i < n; ++i) s = base::mixWord(s, 1);
  return base::mixWord(s, 0);
}
std::string natText(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "Fix (Just (";
  t += "Fix Nothing";
  t.append(2 * static_cast<std::size_t>(n), ')');
  return t;
}

constexpr int million = 1000000;

TEST(FixWalk, AMillionLayersCompareLikeTheirNumbers) {
  // Built by unfolding (each layer made when the walk reaches it) and by the constructor.
  const Nat unfolded = unfoldNat(million), less = nat(million - 1);
  const Nat built(std::optional<Nat>{less});
  EXPECT_TRUE(unfolded == built);
  EXPECT_EQ(built <=> unfolded, std::strong_ordering::equal);
  EXPECT_FALSE(built == less);
  EXPECT_EQ(built <=> less, std::strong_ordering::greater);
  EXPECT_EQ(less <=> unfolded, std::strong_ordering::less);
  EXPECT_EQ(nat(0) <=> built, std::strong_ordering::less);
}

TEST(FixWalk, AMillionLayersHashAndShowLikeTheirNumber) {
  const Nat x = nat(million);
  EXPECT_EQ(base::hash(x), natHash(base::defaultSalt, million));
  EXPECT_EQ(base::show(x), natText(million));
}

TEST(FixWalk, MuAndNuOfAMillionLayers) {
  const auto down = [](int k) { return k == 0 ? std::optional<int>() : k - 1; };
  EXPECT_EQ(Tarnel::unfoldMu(down, million - 1) <=> Tarnel::unfoldMu(down, million),
            std::strong_ordering::less);
  EXPECT_EQ(base::show(Tarnel::unfoldNu(down, million)),
            "unfoldNu unFix (" + natText(million) + ")");
}

// Values wrapped a layer at a time: folds of the Mu walk the wrapped layers from the heap,
// and each step of the Nu costs one layer (before, every step unwrapped the whole rest).
TEST(FixWalk, WrappedMuAndNuOfTwoHundredThousandLayers) {
  using K = std::optional<base::Hole>;
  constexpr int n = 200000;
  Tarnel::Mu<K> m = Tarnel::wrapMu<K>(std::nullopt);
  Tarnel::Nu<K> v = Tarnel::wrapNu<K>(std::nullopt);
  for (int i = 0; i < n; ++i) {
    m = Tarnel::wrapMu<K>(std::optional<Tarnel::Mu<K>>(m));
    v = Tarnel::wrapNu<K>(std::optional<Tarnel::Nu<K>>(v));
  }
  const auto count = [](const std::optional<int>& l) { return l ? *l + 1 : 0; };
  EXPECT_EQ(Tarnel::foldMu(count, m), n);
  EXPECT_EQ(Tarnel::foldNu(count, v), n);
  EXPECT_EQ(Tarnel::toFix(m) <=> Tarnel::toFix(v), std::strong_ordering::equal);
  EXPECT_EQ(base::show(v), "unfoldNu unFix (" + natText(n) + ")");
  // One wrapping more or less is seen at the bottom.
  EXPECT_EQ(Tarnel::hoistMu([](const auto& l) { return l; }, m) <=> Tarnel::unwrapMu(m).value(),
            std::strong_ordering::greater);
}

// ---- Walks where the thread's spare walk blocks are gone.

// A 3,000-layer natural's text form, equality, ordering and hash, each against the number:
// deep enough that the walks take blocks for their stacks and give them back.
bool deepWalksAgree() {
  constexpr int n = 3000;
  const Nat x = nat(n), same = nat(n), less = nat(n - 1);
  return base::show(x) == natText(n) && x == same && (less <=> x) == std::strong_ordering::less &&
         base::hash(x) == natHash(base::defaultSalt, n);
}

TEST(FixWalk, DeepWalksInStaticDestructors) {
  testsupport::expectRightInStaticDestructor("deep walks", deepWalksAgree);
}

// The thread walks first, or its first walk is the one in the destructor at its end.
TEST(FixWalk, DeepWalksInThreadLocalDestructorsAtThreadEnd) {
  for (bool (*work)() : {deepWalksAgree, +[] { return true; }}) {
    const testsupport::AtThreadEnd got = testsupport::checkAtThreadEnd(work, deepWalksAgree);
    EXPECT_TRUE(got.work);
    EXPECT_EQ(got.check, true) << (work == deepWalksAgree ? "walked before" : "first walk");
  }
}

// A thread whose first walk runs in a key destructor at its end frees the blocks it kept
// there: resident memory stays flat over many such threads. Two rounds: the second walk comes
// after the thread's own end has run, and allocates and frees its blocks one by one.
TEST(FixWalk, FirstDeepWalkInAKeyDestructorAtThreadEndLeavesNothing) {
  constexpr int threads = testsupport::threadEndRuns(300);
  testsupport::expectNothingLeftAtThreadEnds(deepWalksAgree, threads);
}

// ---- Random trees against the recursive forms.

// A tree read off a list of bytes in pre-order: each byte gives a node its label (0..2, so
// that equal labels are common and comparisons go deep) and, above depth 0 and while bytes
// remain, its number of children (0..4).
Tree fromBytes(const std::vector<std::uint8_t>& bytes, std::size_t& i, int depth) {
  const int b = i < bytes.size() ? bytes[i] : 0;
  ++i;
  const int n = depth == 0 || i >= bytes.size() ? 0 : b / 3 % 5;
  std::vector<Tree> kids;
  for (int k = 0; k < n; ++k) kids.push_back(fromBytes(bytes, i, depth - 1));
  return node(b % 3, std::move(kids));
}

int countNodes(const Tree& t) {
  int n = 1;
  for (const Tree& k : t.unFix().value.second) n += countNodes(k);
  return n;
}

// The same tree built anew, with the label of the node at pre-order position `at` changed
// by `delta` and, when `drop`, that node's last child left out.
Tree rebuild(const Tree& t, int& at, int delta, bool drop) {
  const auto& [label, kids] = t.unFix().value;
  const bool here = at-- == 0;
  std::vector<Tree> out;
  for (const Tree& k : kids) out.push_back(rebuild(k, at, delta, drop));
  if (here && drop && !out.empty()) out.pop_back();
  return node(here ? label + delta : label, std::move(out));
}

// t under a spine of single-child nodes as long as the recursion in front of the walks goes,
// so that t itself is walked from the heap.
Tree underSpine(Tree t) {
  for (int i = 0; i < Tarnel::detail::maxRecursion; ++i) t = node(7, {t});
  return t;
}

void expectAsRecursive(const Tree& a, const Tree& b) {
  RC_ASSERT((a == b) == recEq(a, b));
  RC_ASSERT((a <=> b) == recCompare(a, b));
  RC_ASSERT(base::hashWithSalt(5, a) == recHash(5, a));
  RC_ASSERT(base::hash(a) == recHash(base::defaultSalt, a));
  std::string want;
  recShow(11, a, want);
  std::string got;
  base::showsPrec(11, a, got);
  RC_ASSERT(got == want);
}

QX_PROPERTY(FixWalk, TreesWalkAsTheRecursiveForms) {
  const std::vector<std::uint8_t> bytes = testsupport::anyByteVector();
  std::size_t i = 0;
  const Tree a = fromBytes(bytes, i, 8);
  int at = *rc::gen::inRange(0, countNodes(a));
  const int delta = *rc::gen::element(0, 1, -1);
  const bool drop = *rc::gen::arbitrary<bool>();
  const Tree b = rebuild(a, at, delta, drop);
  expectAsRecursive(a, b);
  expectAsRecursive(b, a);
  expectAsRecursive(underSpine(a), underSpine(b));
  expectAsRecursive(underSpine(b), underSpine(a));
}

// Wide layers, walked from the heap, down to and past the depth where the walk takes
// elements by nested walks: a spine of nodes whose middle child continues it, each with
// leaves on both sides, below a spine of single children.
TEST(FixWalk, WideLayersPastTheNestingDepth) {
  for (int n : {Tarnel::detail::maxWalkNesting - 1, 3 * Tarnel::detail::maxWalkNesting}) {
    Tree a = node(0, {}), b = node(0, {}), c = node(1, {});
    for (int i = 0; i < n; ++i) {
      a = node(i % 3, {node(1, {}), node(2, {}), a, node(i, {}), node(4, {})});
      b = node(i % 3, {node(1, {}), node(2, {}), b, node(i, {}), node(4, {})});
      c = node(i % 3, {node(1, {}), node(2, {}), c, node(i, {}), node(4, {})});
    }
    a = underSpine(a);
    b = underSpine(b);
    c = underSpine(c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a <=> c, std::strong_ordering::less);
    EXPECT_EQ(base::hash(a), recHash(base::defaultSalt, a));
    EXPECT_NE(base::hash(a), base::hash(c));
    std::string want;
    recShow(0, c, want);
    EXPECT_EQ(base::show(c), want);
  }
}

// ---- Failures of the layer's own parts: where the recursive form fails, the walk fails
// ---- the same way; where it decides before the failing part, so does the walk.

struct Touchy {
  int v;
  friend bool operator==(const Touchy& a, const Touchy& b) {
    if (a.v == 13 || b.v == 13) throw std::runtime_error("touched 13");
    return a.v == b.v;
  }
};
// A layer of (value, element) pairs: a pair's equality reads its value before its element,
// so a failing value after an element is read only once that element compared equal.
using PairsK = base::Compose<std::vector<base::Hole>, std::pair<Touchy, base::Hole>, base::Hole>;
using Pairs = Fix<PairsK>;

Pairs pairs(std::vector<std::pair<int, Pairs>> xs) {
  std::vector<std::pair<Touchy, Pairs>> l;
  for (auto& [v, p] : xs) l.emplace_back(Touchy{v}, std::move(p));
  return Pairs(Tarnel::LayerOf<PairsK>{std::move(l)});
}

TEST(FixWalk, FailuresOfTheLayerAreThoseOfTheRecursiveForm) {
  const Pairs end = pairs({});
  const Pairs one = pairs({{1, end}});
  const Pairs two = pairs({{2, end}});
  struct Case {
    Pairs a, b;
    std::optional<bool> equal;  // empty: fails
  };
  const Case cases[] = {
      // The first elements differ: decided before the 13 is read.
      {pairs({{0, one}, {13, end}}), pairs({{0, two}, {13, end}}), false},
      // The first elements are equal: the 13 is read and fails.
      {pairs({{0, one}, {13, end}}), pairs({{0, one}, {13, end}}), std::nullopt},
      {pairs({{0, pairs({{13, end}})}}), pairs({{0, pairs({{13, end}})}}), std::nullopt},
      {pairs({{0, one}, {5, end}}), pairs({{0, one}, {5, end}}), true},
  };
  // Each case as it is (compared by the recursion in front of the walks) and below a spine of
  // single elements (walked from the heap).
  const auto spine = [](Pairs p) {
    for (int i = 0; i < Tarnel::detail::maxRecursion; ++i) p = pairs({{1, p}});
    return p;
  };
  for (const Case& c : cases) {
    for (const auto& [a, b] : {std::pair(c.a, c.b), std::pair(spine(c.a), spine(c.b))}) {
      if (c.equal) {
        EXPECT_EQ(a == b, *c.equal);
        EXPECT_EQ(recEq(a, b), *c.equal);
      } else {
        EXPECT_THROW((void)(a == b), std::runtime_error);
        EXPECT_THROW((void)recEq(a, b), std::runtime_error);
      }
    }
  }
  // A failure under a hundred thousand layers reaches the caller.
  Pairs deep = pairs({{13, end}}), deep2 = deep;
  for (int i = 0; i < 100000; ++i) {
    deep = pairs({{i + 100, deep}});
    deep2 = pairs({{i + 100, deep2}});
  }
  EXPECT_THROW((void)(deep == deep2), std::runtime_error);
}

}  // namespace
