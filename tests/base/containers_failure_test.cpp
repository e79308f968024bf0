// What the lazy list, the non-empty list, the rose tree and deferred values leave behind when an
// element's copy, move or comparison throws, a caller's function throws or an allocation fails,
// at each point in turn (the shared fixture, support/Faults.hpp). A persistent operation leaves
// its inputs as they were and frees what it made; consing onto a list handed over (an rvalue
// rest) leaves the list holding all it held; a deferred value whose computation fails keeps the
// failure, and a forcing that fails leaves no cell running. The maps are in
// maps_failure_test.cpp, the builders in builders_failure_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/Tree.hpp"
#include "support/Faults.hpp"

namespace {

using base::Lazy;
using base::List;
using base::NonEmpty;
using base::Tree;
using faults::failing;
using faults::Val;

constexpr faults::Point cfPoints[] = {faults::Point::Copy, faults::Point::Compare,
                                      faults::Point::Call, faults::Point::Allocation};

// An operation of a table, with its name.
template <class Sig>
struct CfNamed {
  const char* what;
  std::function<Sig> f;
};

// Drives act() through every failure of each kind in turn. Its result is deeply evaluated
// inside the failing window, so the deferred parts of a lazy result run there as well. After
// each failure unchanged() checks the inputs; the run that goes through is checked by
// check(result), and the inputs again. Returns the number of failures injected.
template <class Act, class Unchanged, class Check>
int cfPersistent(Act act, Unchanged unchanged, Check check) {
  int injected = 0;
  for (const faults::Point p : cfPoints) {
    injected += faults::forEachFailure(
        p, [] { return 0; },
        [&](int) {
          auto r = act();
          base::rnf(r);
          return r;
        },
        [&](int) { unchanged(); },
        [&](int, const auto& r) {
          check(r);
          unchanged();
        });
    if (::testing::Test::HasFailure()) break;
  }
  return injected;
}

// ---------------------------------------------------------------------------------------
// Lists

using CfValues = std::vector<std::int64_t>;

CfValues cfValuesOf(const List<Val>& xs) {
  CfValues out;
  for (const Val& x : xs) out.push_back(x.value());
  return out;
}
List<Val> cfListOf(const CfValues& vs) {
  const std::vector<Val> elements(vs.begin(), vs.end());
  return List<Val>::fromRange(elements);
}

const CfValues cfXs = {5, 3, 8, 1, 9, 2, 7, 4, 6, 0, 11, 10};
const CfValues cfYs = {4, 8, 15, 16, 23, 42, 3};

// What the list operations read: xs, ys, a list equal to xs in cells of its own, and a vector
// of the elements of xs.
struct CfListInputs {
  List<Val> xs = cfListOf(cfXs);
  List<Val> ys = cfListOf(cfYs);
  List<Val> xsAgain = cfListOf(cfXs);
  std::vector<Val> elements = std::vector<Val>(cfXs.begin(), cfXs.end());

  void expectUnchanged() const {
    EXPECT_EQ(cfValuesOf(xs), cfXs);
    EXPECT_EQ(cfValuesOf(ys), cfYs);
    EXPECT_EQ(cfValuesOf(xsAgain), cfXs);
    CfValues vs;
    for (const Val& v : elements) vs.push_back(v.value());
    EXPECT_EQ(vs, cfXs);
  }
};

// The model of each operation, from the models of xs and ys.
template <class P>
CfValues cfKeep(const CfValues& vs, P p) {
  CfValues out;
  for (const std::int64_t v : vs)
    if (p(v)) out.push_back(v);
  return out;
}
template <class F>
CfValues cfEach(const CfValues& vs, F f) {
  CfValues out;
  for (const std::int64_t v : vs) f(v, out);
  return out;
}
CfValues cfJoin(CfValues a, const CfValues& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct CfListCase {
  const char* what;
  std::function<List<Val>(const CfListInputs&)> op;
  CfValues expected;
};

std::vector<CfListCase> cfListCases() {
  const CfValues reversed(cfXs.rbegin(), cfXs.rend());
  CfValues zipped;
  for (std::size_t i = 0; i < std::min(cfXs.size(), cfYs.size()); ++i)
    zipped.push_back(cfXs[i] - cfYs[i]);
  return {
      {"fromRange", [](const CfListInputs& in) { return List<Val>::fromRange(in.elements); }, cfXs},
      {"fromVector of toVector",
       [](const CfListInputs& in) { return List<Val>::fromVector(in.xs.toVector()); }, cfXs},
      {"cons onto a list held elsewhere",
       [](const CfListInputs& in) { return List<Val>::cons(Val(-1), in.xs); }, cfJoin({-1}, cfXs)},
      {"append", [](const CfListInputs& in) { return in.xs.append(in.ys); }, cfJoin(cfXs, cfYs)},
      {"map",
       [](const CfListInputs& in) {
         return in.xs.map(failing([](const Val& x) { return Val(2 * x.value()); }));
       },
       cfEach(cfXs, [](std::int64_t v, CfValues& out) { out.push_back(2 * v); })},
      {"filter",
       [](const CfListInputs& in) {
         return in.xs.filter(failing([](const Val& x) { return x < Val(6); }));
       },
       cfKeep(cfXs, [](std::int64_t v) { return v < 6; })},
      {"take", [](const CfListInputs& in) { return in.xs.take(5); },
       CfValues(cfXs.begin(), cfXs.begin() + 5)},
      {"drop", [](const CfListInputs& in) { return in.xs.drop(4); },
       CfValues(cfXs.begin() + 4, cfXs.end())},
      {"reverse", [](const CfListInputs& in) { return in.xs.reverse(); }, reversed},
      {"zipWith",
       [](const CfListInputs& in) {
         return in.xs.zipWith(
             failing([](const Val& a, const Val& b) { return Val(a.value() - b.value()); }), in.ys);
       },
       zipped},
      {"concatMap",
       [](const CfListInputs& in) {
         return in.xs.concatMap(failing([](const Val& x) {
           return x.value() % 3 == 0 ? List<Val>() : List<Val>{x, Val(-x.value())};
         }));
       },
       cfEach(cfXs,
              [](std::int64_t v, CfValues& out) {
                if (v % 3 != 0) out.insert(out.end(), {v, -v});
              })},
      {"mapped, filtered and appended",
       [](const CfListInputs& in) {
         return in.ys.append(in.xs)
             .filter(failing([](const Val& x) { return x.value() % 2 == 0; }))
             .map(failing([](const Val& x) { return Val(x.value() + 100); }));
       },
       cfEach(cfJoin(cfYs, cfXs),
              [](std::int64_t v, CfValues& out) {
                if (v % 2 == 0) out.push_back(v + 100);
              })},
  };
}

TEST(ContainersFailure, ListOperationsLeaveTheirInputsAsTheyWere) {
  const CfListInputs in;
  for (const CfListCase& c : cfListCases()) {
    SCOPED_TRACE(c.what);
    const int injected =
        cfPersistent([&] { return c.op(in); }, [&] { in.expectUnchanged(); },
                     [&](const List<Val>& r) { EXPECT_EQ(cfValuesOf(r), c.expected); });
    EXPECT_GT(injected, 0);
    if (HasFailure()) return;
  }
}

// Strict readings of lists: comparisons, folds, hashing.
struct CfListReading {
  const char* what;
  std::function<std::int64_t(const CfListInputs&)> read;
  std::int64_t expected;
};

TEST(ContainersFailure, ReadingListsLeavesThemAsTheyWere) {
  std::int64_t folded = 0;
  for (const std::int64_t v : cfXs) folded = 3 * folded + v;
  std::int64_t foldedRight = 0;
  for (auto it = cfXs.rbegin(); it != cfXs.rend(); ++it) foldedRight = 3 * foldedRight + *it;
  std::int64_t sum = 0;
  for (const std::int64_t v : cfXs) sum += v;
  const std::int64_t order =
      std::lexicographical_compare(cfXs.begin(), cfXs.end(), cfYs.begin(), cfYs.end()) ? -1 : 1;
  const std::vector<CfListReading> readings = {
      {"==", [](const CfListInputs& in) { return std::int64_t{in.xs == in.xsAgain}; }, 1},
      {"<=>",
       [](const CfListInputs& in) -> std::int64_t {
         const auto c = in.xs <=> in.ys;
         return c < 0 ? -1 : c > 0 ? 1 : 0;
       },
       order},
      {"length", [](const CfListInputs& in) { return static_cast<std::int64_t>(in.xs.length()); },
       static_cast<std::int64_t>(cfXs.size())},
      {"foldl_",
       [](const CfListInputs& in) {
         return in.xs.foldl_(
             failing([](std::int64_t acc, const Val& x) { return 3 * acc + x.value(); }),
             std::int64_t{0});
       },
       folded},
      {"foldr_",
       [](const CfListInputs& in) {
         return in.xs.foldr_(
             failing([](const Val& x, std::int64_t acc) { return 3 * acc + x.value(); }),
             std::int64_t{0});
       },
       foldedRight},
      {"lazy foldr",
       [](const CfListInputs& in) {
         return in.xs.foldr(failing([](const Val& x, const Lazy<std::int64_t>& rest) {
                              return x.value() + rest.force();
                            }),
                            std::int64_t{0});
       },
       sum},
      {"lazy foldl",
       [](const CfListInputs& in) {
         return in.xs.foldl(failing([](const Lazy<std::int64_t>& acc, const Val& x) {
                              return 3 * acc.force() + x.value();
                            }),
                            std::int64_t{0});
       },
       folded},
      {"hash", [](const CfListInputs& in) { return base::hash(in.xs); },
       base::hash(cfListOf(cfXs))},
  };
  const CfListInputs in;
  for (const CfListReading& c : readings) {
    SCOPED_TRACE(c.what);
    cfPersistent([&] { return c.read(in); }, [&] { in.expectUnchanged(); },
                 [&](std::int64_t r) { EXPECT_EQ(r, c.expected); });
    if (HasFailure()) return;
  }
}

// Consing onto a list handed over, xs = cons(x, std::move(xs)), the idiom of building a list
// from its end: a failed step leaves xs holding every element it held, and the steps before it
// in a loop stay done.
struct CfHeldList {
  List<Val> xs;
};

TEST(ContainersFailure, ConsOntoAListHandedOverKeepsEveryElement) {
  const CfValues before = {1, 2, 3, 4, 5};
  struct Step {
    const char* what;
    std::function<void(List<Val>&, std::int64_t)> cons;
    bool evaluated;  // whether the element is made at once (a deferred one is made when read)
  };
  const std::vector<Step> steps = {
      {"an element",
       [](List<Val>& xs, std::int64_t v) { xs = List<Val>::cons(Val(v), std::move(xs)); }, true},
      {"an element held as a Lazy",
       [](List<Val>& xs, std::int64_t v) {
         xs = List<Val>::cons(Lazy<Val>(Val(v)), std::move(xs));
       },
       true},
      {"a deferred element",
       [](List<Val>& xs, std::int64_t v) {
         xs = List<Val>::cons(Lazy<Val>::defer([v] { return Val(v); }), std::move(xs));
       },
       false},
  };
  for (const Step& c : steps) {
    SCOPED_TRACE(c.what);
    const auto& step = c.cons;
    for (const faults::Point p : cfPoints) {
      // One step: the list as it was, or with the element in front.
      faults::forEachFailure(
          p, [&] { return CfHeldList{cfListOf(before)}; }, [&](CfHeldList& s) { step(s.xs, -1); },
          [&](CfHeldList& s) {
            EXPECT_EQ(cfValuesOf(s.xs), before);
            step(s.xs, -1);
            EXPECT_EQ(cfValuesOf(s.xs), cfJoin({-1}, before));
          },
          [&](CfHeldList& s) { EXPECT_EQ(cfValuesOf(s.xs), cfJoin({-1}, before)); });
      // Five steps: every element held before, and those the steps before the failing one
      // added, none other; as many Vals alive as the list holds.
      const CfValues all = cfJoin({-5, -4, -3, -2, -1}, before);
      for (int n = 0;; ++n) {
        SCOPED_TRACE(faults::name(p) + " failing at opportunity " + std::to_string(n));
        CfHeldList s{cfListOf(before)};
        const std::int64_t liveBefore = Val::live();
        bool failed = false;
        faults::arm(p, n);
        try {
          for (std::int64_t v = -1; v >= -5; --v) step(s.xs, v);
        } catch (const faults::Injected&) {
          failed = true;
        } catch (const std::bad_alloc&) {
          failed = true;
        }
        const bool pending = faults::disarm(p);
        const CfValues now = cfValuesOf(s.xs);
        if (!failed) {
          EXPECT_TRUE(pending);
          EXPECT_EQ(now, all);
          break;
        }
        ASSERT_GE(now.size(), before.size());
        ASSERT_LE(now.size(), all.size());
        EXPECT_TRUE(std::equal(now.begin(), now.end(), all.end() - now.size(), all.end()))
            << "elements lost or changed by a failed cons";
        if (c.evaluated) {
          EXPECT_EQ(Val::live(),
                    liveBefore + static_cast<std::int64_t>(now.size() - before.size()));
        }
        if (HasFailure()) return;
      }
      if (HasFailure()) return;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Non-empty lists

CfValues cfValuesOf(const NonEmpty<Val>& xs) { return cfValuesOf(xs.toList()); }

TEST(ContainersFailure, NonEmptyOperationsLeaveTheirInputsAsTheyWere) {
  const CfListInputs in;
  const NonEmpty<Val> ne(Val(100), in.xs);
  const NonEmpty<Val> neAgain(Val(100), cfListOf(cfXs));
  const CfValues neModel = cfJoin({100}, cfXs);
  const auto unchanged = [&] {
    in.expectUnchanged();
    EXPECT_EQ(cfValuesOf(ne), neModel);
    EXPECT_EQ(cfValuesOf(neAgain), neModel);
  };
  const std::vector<CfNamed<NonEmpty<Val>()>> ops = {
      {"head and a tail held elsewhere", [&] { return NonEmpty<Val>(Val(100), in.xs); }},
      {"fromList of a list made on demand",
       [&] {
         return *NonEmpty<Val>::fromList(
             ne.toList().map(failing([](const Val& x) { return Val(x.value()); })));
       }},
      {"map",
       [&] {
         const auto doubled = ne.map(failing([](const Val& x) { return Val(2 * x.value()); }));
         // The same elements halved again, so that the result compares with the input.
         return doubled.map(failing([](const Val& x) { return Val(x.value() / 2); }));
       }},
  };
  for (const auto& c : ops) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(cfPersistent(c.f, unchanged,
                           [&](const NonEmpty<Val>& r) { EXPECT_EQ(cfValuesOf(r), neModel); }),
              0);
    if (HasFailure()) return;
  }
  const std::vector<CfNamed<std::int64_t()>> readings = {
      {"==", [&] { return std::int64_t{ne == neAgain}; }},
      {"<=>", [&] { return std::int64_t{(ne <=> neAgain) == 0}; }},
      {"hash", [&] { return std::int64_t{base::hash(ne) == base::hash(ne.toList())}; }},
  };
  for (const auto& c : readings) {
    SCOPED_TRACE(c.what);
    cfPersistent(c.f, unchanged, [](std::int64_t r) { EXPECT_EQ(r, 1); });
    if (HasFailure()) return;
  }
}

// ---------------------------------------------------------------------------------------
// Trees

Tree<Val> cfLeaf(std::int64_t v) { return Tree<Val>(Val(v)); }
Tree<Val> cfNode(std::int64_t v, const std::vector<Tree<Val>>& kids) {
  return Tree<Val>(Val(v), List<Tree<Val>>::fromRange(kids));
}

// 1 [2 [4, 5 [8]], 3 [6, 7]] and 10 [20, 30 [40]]: every node with its label evaluated.
struct CfTreeInputs {
  Tree<Val> t = cfNode(
      1, {cfNode(2, {cfLeaf(4), cfNode(5, {cfLeaf(8)})}), cfNode(3, {cfLeaf(6), cfLeaf(7)})});
  Tree<Val> tAgain = cfNode(
      1, {cfNode(2, {cfLeaf(4), cfNode(5, {cfLeaf(8)})}), cfNode(3, {cfLeaf(6), cfLeaf(7)})});
  Tree<Val> u = cfNode(10, {cfLeaf(20), cfNode(30, {cfLeaf(40)})});
  std::string tText = base::show(t);
  std::string uText = base::show(u);

  void expectUnchanged() const {
    EXPECT_EQ(base::show(t), tText);
    EXPECT_EQ(base::show(tAgain), tText);
    EXPECT_EQ(base::show(u), uText);
  }
};

TEST(ContainersFailure, TreeOperationsLeaveTheirInputsAsTheyWere) {
  const CfTreeInputs in;
  const auto plus1 = [](const Val& x) { return Val(x.value() + 1); };
  const auto grow = [](const std::int64_t& n) {
    return std::pair(
        Val(n), n < 8 ? std::vector<std::int64_t>{2 * n, 2 * n + 1} : std::vector<std::int64_t>{});
  };
  const auto combine = [](const Val& a, const Val& b) { return Val(100 * a.value() + b.value()); };
  const auto maybePlus1 = [](const Val& x) -> std::optional<Val> { return Val(x.value() + 1); };
  // Each operation with its result when nothing fails: the operations' own meaning is tested
  // in tree_test.cpp; here what counts is that a failure changes nothing.
  const std::vector<CfNamed<Tree<Val>(bool)>> ops = {
      {"a node over a forest held elsewhere",
       [&](bool) { return Tree<Val>(Val(0), in.t.subForest()); }},
      {"map", [&](bool f) { return f ? in.t.map(failing(plus1)) : in.t.map(plus1); }},
      {"unfoldTree",
       [&](bool f) {
         return f ? Tree<Val>::unfoldTree(failing(grow), std::int64_t{1})
                  : Tree<Val>::unfoldTree(grow, std::int64_t{1});
       }},
      {"liftA2",
       [&](bool f) {
         return f ? base::liftA2(failing(combine), in.t, in.u) : base::liftA2(combine, in.t, in.u);
       }},
      {"traverse into optional",
       [&](bool f) {
         return f ? *base::traverse(failing(maybePlus1), in.t) : *base::traverse(maybePlus1, in.t);
       }},
  };
  for (const auto& c : ops) {
    SCOPED_TRACE(c.what);
    const std::string expected = base::show(c.f(false));
    EXPECT_GT(cfPersistent([&] { return c.f(true); }, [&] { in.expectUnchanged(); },
                           [&](const Tree<Val>& r) { EXPECT_EQ(base::show(r), expected); }),
              0);
    if (HasFailure()) return;
  }
  const std::vector<CfNamed<std::int64_t()>> readings = {
      {"==", [&] { return std::int64_t{in.t == in.tAgain}; }},
      {"<=>", [&] { return std::int64_t{(in.t <=> in.u) < 0}; }},
      {"hash", [&] { return std::int64_t{base::hash(in.t) == base::hash(in.tAgain)}; }},
      {"foldl_",
       [&] {
         const std::int64_t sum =
             base::foldl_(failing([](std::int64_t acc, const Val& x) { return acc + x.value(); }),
                          std::int64_t{0}, in.t);
         return std::int64_t{sum == 36};
       }},
      {"flatten",
       [&] {
         const List<Val> labels = in.t.flatten();
         return std::int64_t{cfValuesOf(labels) == CfValues{1, 2, 4, 5, 8, 3, 6, 7}};
       }},
  };
  for (const auto& c : readings) {
    SCOPED_TRACE(c.what);
    cfPersistent(
        c.f, [&] { in.expectUnchanged(); }, [](std::int64_t r) { EXPECT_EQ(r, 1); });
    if (HasFailure()) return;
  }
}

// ---------------------------------------------------------------------------------------
// Deferred values

// Chains of deferred values, each link computed by a caller's function from the one before it,
// and read by reads[i] (whose value is expected[i]; the last one is the chain's end).
struct CfChain {
  std::vector<std::function<std::int64_t()>> reads;
  std::vector<std::int64_t> expected;
};
// Deferred values, each naming the one before it as its prerequisite: link i is 0 + 1 + ... + i.
CfChain cfPrerequisiteChain() {
  const auto step = failing([](std::int64_t x) { return x; });
  CfChain c;
  Lazy<std::int64_t> prev = Lazy<std::int64_t>::defer([step] { return step(std::int64_t{0}); });
  for (int i = 0; i < 24; ++i) {
    if (i > 0)
      prev =
          Lazy<std::int64_t>::deferAfter(prev, [prev, step, i] { return step(prev.force()) + i; });
    c.reads.push_back([prev] { return prev.force(); });
    c.expected.push_back(i * (i + 1) / 2);
  }
  return c;
}
// A list filtered twelve times over: the first step of each filter asks for the first step of
// the list below it while it runs. Link i is the head of the list after i + 1 filters.
CfChain cfStepChain() {
  CfChain c;
  std::vector<std::int64_t> numbers;
  for (std::int64_t v = 1; v <= 16; ++v) numbers.push_back(v);
  List<std::int64_t> xs = List<std::int64_t>::fromRange(numbers);
  for (std::int64_t i = 0; i < 12; ++i) {
    xs = xs.filter(failing([i](std::int64_t x) { return x > i; }));
    c.reads.push_back([xs] { return xs.head(); });
    c.expected.push_back(i + 1);
  }
  return c;
}

// Forcing the end of a chain, with the caller's function or the forcing loop's own memory
// failing at each point: the failure reaches the caller, and no cell stays running. Reading
// every link again gives its value or the failure its cell keeps (a cell left running by this
// thread would report a forcing from inside its own computation, and make any other thread
// wait for ever); a failed computation never runs again.
TEST(ContainersFailure, AFailedForcingLeavesNoCellRunning) {
  const std::vector<std::pair<const char*, CfChain (*)()>> chains = {
      {"prerequisites", &cfPrerequisiteChain}, {"steps asking for other cells", &cfStepChain}};
  for (const auto& chain : chains) {
    for (const faults::Point p : {faults::Point::Call, faults::Point::Allocation}) {
      SCOPED_TRACE(std::string(chain.first) + ", " + faults::name(p));
      const int injected = faults::forEachFailure(
          p, chain.second, [](CfChain& c) { return c.reads.back()(); },
          [&](CfChain& c) {
            if (p == faults::Point::Call) {
              // The failure is kept: the end throws it again without calling anything.
              faults::arm(faults::Point::Call, 0);
              EXPECT_THROW(c.reads.back()(), faults::Injected);
              EXPECT_TRUE(faults::disarm(faults::Point::Call)) << "a failed computation ran again";
            }
            for (std::size_t i = c.reads.size(); i-- > 0;) {
              try {
                EXPECT_EQ(c.reads[i](), c.expected[i]) << "link " << i;
              } catch (const faults::Injected&) {
              } catch (const std::bad_alloc&) {
              } catch (const base::ContractError& e) {
                ADD_FAILURE() << "link " << i << ": " << e.what();
              }
            }
          },
          [&](CfChain& c, std::int64_t r) { EXPECT_EQ(r, c.expected.back()); });
      EXPECT_GT(injected, 0);
    }
  }
}

// Assigning a Lazy whose value's copy or move throws: the target keeps what it held (a
// deferred value stays deferred), the source keeps its value.
struct CfLazyPair {
  Lazy<Val> target;
  Lazy<Val> source;
};

TEST(ContainersFailure, AFailedLazyAssignmentKeepsBothSides) {
  const std::vector<std::pair<const char*, bool>> targets = {{"a deferred value", true},
                                                             {"a value", false}};
  const std::vector<CfNamed<void(CfLazyPair&)>> assignments = {
      {"copy", [](CfLazyPair& s) { s.target = s.source; }},
      {"move", [](CfLazyPair& s) { s.target = std::move(s.source); }},
      {"copy construction", [](CfLazyPair& s) { s.target = Lazy<Val>(s.source); }},
  };
  for (const auto& target : targets) {
    const bool deferred = target.second;
    for (const auto& c : assignments) {
      SCOPED_TRACE(std::string(c.what) + " over " + target.first);
      const int injected = faults::forEachFailure(
          faults::Point::Copy,
          [deferred] {
            return CfLazyPair{
                deferred ? Lazy<Val>::defer([] { return Val(3); }) : Lazy<Val>(Val(3)),
                Lazy<Val>(Val(5))};
          },
          [&](CfLazyPair& s) { c.f(s); },
          [&](CfLazyPair& s) {
            EXPECT_EQ(s.target.isDeferred(), deferred);
            EXPECT_EQ(s.target.force().value(), 3);
            EXPECT_EQ(s.source.force().value(), 5);
          },
          [&](CfLazyPair& s) { EXPECT_EQ(s.target.force().value(), 5); });
      EXPECT_GT(injected, 0);
    }
  }
}

}  // namespace
