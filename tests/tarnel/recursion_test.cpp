// The recursion operations: folds (strict and lazy algebras), unfoldings, refolds, hoisting
// and the sequencing walks, checked against each other and against plain loops.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/FnInstances.hpp"
#include "qxbase/List.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"
#include "tarnel/Layers.hpp"

using namespace tarnel_test;
using base::Lazy;

namespace {

// A tree seed (label, depth): depth 0 is a leaf, otherwise two children.
using TreeSeed = std::pair<int, int>;
// The children of label n are 2n and 2n + 1, so the seed (1, 2) grows 1 over 2 and 3, with 4, 5
// under 2 and 6, 7 under 3. The depth falls by one per level, which ends the unfolding for any
// depth that starts at zero or above.
base::Rebind<TreeK, TreeSeed> grow(const TreeSeed& s) {
  std::vector<TreeSeed> kids;
  if (s.second > 0) kids = {{2 * s.first, s.second - 1}, {2 * s.first + 1, s.second - 1}};
  return {std::pair<int, std::vector<TreeSeed>>(s.first, kids)};
}
// The labels in pre-order.
std::vector<int> preorder(const base::Rebind<TreeK, std::vector<int>>& l) {
  // The children are already folded to their own label lists. Putting this label first and then
  // appending those lists in vector order gives the pre-order.
  std::vector<int> out{l.value.first};
  for (const auto& k : l.value.second) out.insert(out.end(), k.begin(), k.end());
  return out;
}

TEST(Recursion, FoldAndUnfoldAList) {
  EXPECT_EQ(Tarnel::foldFix(sumAlg, fromVector({1, 2, 3, 4})), 10);
  const IntList xs = Tarnel::unfoldFix(countdown, 4);
  EXPECT_EQ(toVector(xs), (std::vector<int>{4, 3, 2, 1}));
  // The sum of 100 down to 1 is 100 * 101 / 2 = 5050.
  EXPECT_EQ(Tarnel::refold(sumAlg, countdown, 100), 5050);
  EXPECT_EQ(Tarnel::cata(sumAlg, xs), 10);
  EXPECT_EQ(Tarnel::hylo(sumAlg, countdown, 4), 10);
  EXPECT_EQ(Tarnel::ana(countdown, 4), xs);
  // A generic algebra names its result type.
  EXPECT_EQ(Tarnel::foldFix<int>([](const auto& l) { return l.cell ? 1 + l.cell->second : 0; }, xs),
            4);
}

TEST(Recursion, FoldsTakeTheChildrenInOrder) {
  const auto labels = Tarnel::refold(preorder, grow, TreeSeed{1, 2});
  // Label 2 and its subtree 4, 5 come before label 3 and its subtree 6, 7. Joining lists exposes
  // swapped children, which a sum would hide.
  EXPECT_EQ(labels, (std::vector<int>{1, 2, 4, 5, 3, 6, 7}));
  EXPECT_EQ(Tarnel::foldFix(preorder, Tarnel::unfoldFix(grow, TreeSeed{1, 2})), labels);
}

QX_PROPERTY(Recursion, RefoldIsFoldAfterUnfoldInEveryForm) {
  const std::vector<int> xs = testsupport::anyIntVector();
  // Seeds are positions in xs; the algebra renders the list, so order matters.
  auto coalg = [xs](std::size_t i) {
    // The position xs.size() gives Nil before any indexing, so an empty vector ends at once and no
    // position runs past the end.
    return i == xs.size() ? Nil<int, std::size_t>() : Cons(xs[i], i + 1);
  };
  auto alg = [](const ListF<int, std::string>& l) {
    return l.cell ? std::to_string(l.cell->first) + "," + l.cell->second : std::string(".");
  };
  // This result is first checked against a plain loop, so the later forms are compared with a
  // value confirmed without the library. For 3, -1 the text is "3,-1,.", where the dot marks the
  // Nil.
  const std::string want = Tarnel::refold(alg, coalg, std::size_t{0});
  std::string model;
  for (int x : xs) model += std::to_string(x) + ",";
  RC_ASSERT(want == model + ".");
  RC_ASSERT(Tarnel::foldFix(alg, Tarnel::unfoldFix(coalg, std::size_t{0})) == want);
  RC_ASSERT(Tarnel::foldMu(alg, Tarnel::unfoldMu(coalg, std::size_t{0})) == want);
  RC_ASSERT(Tarnel::foldNu(alg, Tarnel::unfoldNu(coalg, std::size_t{0})) == want);
  // The Lazy slot in the parameter type is what asks for deferred tails. Since each Cons forces
  // its tail, the text still reaches the final dot and must equal the strict one.
  auto lazyAlg = [](const ListF<int, Lazy<std::string>>& l) {
    return l.cell ? std::to_string(l.cell->first) + "," + l.cell->second.force() : std::string(".");
  };
  RC_ASSERT(Tarnel::refold(lazyAlg, coalg, std::size_t{0}) == want);
  RC_ASSERT(Tarnel::foldFix(lazyAlg, Tarnel::unfoldFix(coalg, std::size_t{0})) == want);
}

QX_PROPERTY(Recursion, RefoldIsFoldAfterUnfoldOnTrees) {
  const int label = *rc::gen::arbitrary<int>();
  const std::uint8_t depth = *rc::gen::arbitrary<std::uint8_t>();
  // The remainders keep trees small and labels within int: depth is at most 5, so there are at
  // most 63 nodes, and the largest label is 999 * 32 + 31 = 31999.
  const TreeSeed s{label % 1000, depth % 6};
  const auto want = Tarnel::refold(preorder, grow, s);
  // A full binary tree of depth d has 2^(d+1) - 1 labels; for depth 2 that is (2 << 2) - 1 = 7.
  RC_ASSERT(want.size() == (std::size_t{2} << s.second) - 1);
  RC_ASSERT(Tarnel::foldFix(preorder, Tarnel::unfoldFix(grow, s)) == want);
  RC_ASSERT(Tarnel::foldMu(preorder, Tarnel::unfoldMu(grow, s)) == want);
  RC_ASSERT(Tarnel::foldNu(preorder, Tarnel::unfoldNu(grow, s)) == want);
}

TEST(Recursion, UnfoldingIsOnDemand) {
  int calls = 0;
  const IntList nats = Tarnel::unfoldFix(
      [&calls](int n) {
        ++calls;
        return Cons(n, n + 1);
      },
      0);
  EXPECT_EQ(calls, 0);
  // The first layers of an unbounded list.
  IntList at = nats;
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) {
    first.push_back(at.unFix().cell->first);
    at = at.unFix().cell->second;
  }
  EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4}));
  // Five layers were read, each twice, yet the coalgebra ran five times: a layer is kept once
  // made. The tail taken in the last round is still deferred, otherwise the count would be 6.
  EXPECT_EQ(calls, 5);
  // A lazy algebra that ignores the tail returns at once, here and on the refold.
  auto head = [](const ListF<int, Lazy<int>>& l) { return l.cell ? l.cell->first : -1; };
  EXPECT_EQ(Tarnel::foldFix(head, nats), 0);
  EXPECT_EQ(Tarnel::refold(
                head, [](int n) { return Cons(n, n + 1); }, 7),
            7);
  // One that takes a few elements forces just those.
  std::function<int(const ListF<int, Lazy<int>>&)> unused;
  auto firstThree = [](const ListF<int, Lazy<std::vector<int>>>& l) {
    std::vector<int> out{l.cell->first};
    // The elements 0 and 1 force their tails and 2 does not, so the fold stops after three layers.
    // The cell is read unchecked, which needs a list that does not end before that.
    if (l.cell->first < 2) {
      const auto& more = l.cell->second.force();
      out.insert(out.end(), more.begin(), more.end());
    }
    return out;
  };
  EXPECT_EQ(Tarnel::foldFix(firstThree, nats), (std::vector<int>{0, 1, 2}));
  // The folds over nats revisit layers the loop already made, and the refold uses a coalgebra of
  // its own, so the count stays at 5.
  EXPECT_EQ(calls, 5);
}

TEST(Recursion, EachLayerIsUnfoldedOnce) {
  int calls = 0;
  const IntList xs = Tarnel::unfoldFix(
      [&calls](int n) {
        ++calls;
        return countdown(n);
      },
      3);
  EXPECT_EQ(Tarnel::foldFix(sumAlg, xs), 6);
  EXPECT_EQ(Tarnel::foldFix(sumAlg, xs), 6);
  // The seeds 3, 2, 1 and 0 take one call each. The second fold reads the stored layers, unlike a
  // fold of a Mu, which would run the coalgebra again.
  EXPECT_EQ(calls, 4);
}

TEST(Recursion, HoistingConvertsEveryLayer) {
  const IntList xs = fromVector({5, 6, 7});
  const Nat a = Tarnel::hoistFix(ToNat{}, xs);
  const Nat b = Tarnel::hoistFix_(ToNat{}, xs);
  static_assert(std::is_same_v<decltype(a), const Nat>);
  EXPECT_EQ(a, nat(3));
  EXPECT_EQ(b, nat(3));
  // Over an unbounded list the converted value is unbounded too, and built on demand.
  const Nat inf = Tarnel::hoistFix(ToNat{}, Tarnel::unfoldFix([](int n) { return Cons(n, n); }, 0));
  // The converted list was a temporary, gone by now, so the deferred layers must themselves keep
  // what they still have to read.
  EXPECT_TRUE(inf.unFix()->unFix()->unFix().has_value());
}

// A writer context: the log and a value.
using Log = std::vector<std::string>;
// Used as a context, the pair joins the logs in the order the steps run, so the first member
// records the walk's order beside its result.
template <class A>
using Logged = std::pair<Log, A>;

TEST(Recursion, FoldFixMRunsChildrenBeforeTheirParent) {
  const Tree t = Tarnel::unfoldFix(grow, TreeSeed{1, 2});
  const auto r = Tarnel::foldFixM(
      [](const base::Rebind<TreeK, int>& l) {
        int sum = l.value.first;
        for (int k : l.value.second) sum += k;
        return Logged<int>{{"alg " + std::to_string(l.value.first)}, sum};
      },
      t);
  EXPECT_EQ(r.second, 28);
  // Each subtree finishes before its parent: 4, 5, then 2; 6, 7, then 3; the root last. The result
  // 28 is the sum of 1 to 7.
  EXPECT_EQ(r.first, (Log{"alg 4", "alg 5", "alg 2", "alg 6", "alg 7", "alg 3", "alg 1"}));
}

TEST(Recursion, UnfoldFixMRunsAParentBeforeItsChildren) {
  const auto r = Tarnel::unfoldFixM(
      [](const TreeSeed& s) {
        return Logged<base::Rebind<TreeK, TreeSeed>>{{"grow " + std::to_string(s.first)}, grow(s)};
      },
      TreeSeed{1, 2});
  // A parent's layer supplies the seeds of its children, so its step has to come first. The log is
  // therefore in pre-order.
  EXPECT_EQ(r.first, (Log{"grow 1", "grow 2", "grow 4", "grow 5", "grow 3", "grow 6", "grow 7"}));
  EXPECT_EQ(r.second, Tarnel::unfoldFix(grow, TreeSeed{1, 2}));
  const auto h = Tarnel::refoldM(
      [](const base::Rebind<TreeK, int>& l) {
        return Logged<int>{{"alg " + std::to_string(l.value.first)},
                           static_cast<int>(l.value.second.size())};
      },
      [](const TreeSeed& s) {
        return Logged<base::Rebind<TreeK, TreeSeed>>{{"grow " + std::to_string(s.first)}, grow(s)};
      },
      TreeSeed{1, 1});
  // The two phases interleave: child 2 is grown and folded before child 3 is grown. Unfolding the
  // whole tree first would log all the grow steps ahead of the first alg.
  EXPECT_EQ(h.first, (Log{"grow 1", "grow 2", "alg 2", "grow 3", "alg 3", "alg 1"}));
  EXPECT_EQ(h.second, 2);
  // The Maybe context stops at the first failing algebra.
  const auto none = Tarnel::cataM(
      [](const ListF<int, int>& l) -> std::optional<int> {
        // The fold starts from the end: Nil gives 0, element 3 gives 3, and element 2 then fails,
        // so element 1 adds nothing and the whole result is empty.
        if (l.cell && l.cell->first == 2) return std::nullopt;
        return l.cell ? l.cell->first + l.cell->second : 0;
      },
      fromVector({1, 2, 3}));
  EXPECT_EQ(none, std::nullopt);
}

// A factor that is visibly spoilt once destroyed.
struct Scale {
  // Being volatile, the write in the destructor is not dropped as a store to a dying object, so a
  // later read may show -1000 instead of 1.
  volatile int k = 1;
  Scale() = default;
  Scale(const Scale& o) : k(o.k) {}
  Scale& operator=(const Scale&) = delete;
  ~Scale() { k = -1000; }
};

// In a reader context the walk only builds the function; the algebra and the coalgebra run
// when it is applied, after the walk has returned, so the walk must keep them.
TEST(Recursion, SequencingWalksInAReaderContextKeepTheirFunctions) {
  using Reader = base::Fn<int(int)>;
  using LayerReader = base::Fn<ListF<int, int>(int)>;
  const Scale scale;
  // The factor is read when the algebra is called, not when the lambda is made. A walk that called
  // a destroyed copy of the algebra could pick up the spoilt factor and give a wrong number.
  auto alg = [scale](const ListF<int, int>& l) {
    return Reader([l, k = scale.k](int env) {
      return l.cell ? k * env * l.cell->first + l.cell->second : 0;
    });
  };
  auto coalg = [scale](const int& n) {
    return LayerReader(
        [n, k = scale.k](int env) { return n == 0 ? Nil<int, int>() : Cons(k * env * n, n - 1); });
  };
  const auto folded = Tarnel::foldFixM(alg, fromVector({1, 2, 3}));
  const auto grown = Tarnel::unfoldFixM(coalg, 3);
  const auto both = Tarnel::refoldM(alg, coalg, 2);
  EXPECT_EQ(folded(10), 60);
  EXPECT_EQ(toVector(grown(10)), (std::vector<int>{30, 20, 10}));
  // Both functions see the same environment, 10. The coalgebra makes the elements 20 and 10, and
  // the algebra multiplies each by 10 again, giving 200 + 100 = 300.
  EXPECT_EQ(both(10), 2 * 10 * 1 * 10 + 1 * 10 * 1 * 10);
}

TEST(Recursion, AlgebraFailuresPropagate) {
  auto failing = [](const ListF<int, int>& l) -> int {
    if (l.cell && l.cell->first == 2) throw std::runtime_error("alg");
    return sumAlg(l);
  };
  EXPECT_THROW(Tarnel::foldFix(failing, fromVector({1, 2, 3})), std::runtime_error);
  EXPECT_THROW(Tarnel::refold(failing, countdown, 5), std::runtime_error);
  // Counting down from 1 never meets the element 2, so the same algebra returns 1 + 0. The
  // exceptions above thus come from the data and not from the algebra's type.
  EXPECT_EQ(Tarnel::refold(failing, countdown, 1), 1);
}

// A rose tree whose children are a lazy list: its mapping defers the function.
using LazyRose = Tarnel::Fix<base::List<base::Hole>>;

TEST(Recursion, AStrictFoldRefusesALazyMapping) {
  const LazyRose leaf(base::List<LazyRose>{});
  const LazyRose t(base::List<LazyRose>::fromRange(std::vector<LazyRose>{leaf, leaf}));
  auto count = [](const base::List<int>& kids) {
    int n = 1;
    for (int k : kids) n += k;
    return n;
  };
  // With plain int children the algebra needs finished results, but this mapping would produce
  // them only when the list is read. The fold reports that as a ContractError.
  EXPECT_THROW(Tarnel::foldFix(count, t), base::ContractError);
  // Taking Lazy children lets the algebra force each fold itself. Every node counts 1 plus its
  // children, so the root and two leaves give 3.
  auto countLazy = [](const base::List<Lazy<int>>& kids) {
    int n = 1;
    for (const Lazy<int>& k : kids) n += k.force();
    return n;
  };
  EXPECT_EQ(Tarnel::foldFix(countLazy, t), 3);
}

}  // namespace
