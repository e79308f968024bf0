// Where the destructors of released values run. Dropping a wide node (a cell holding a vector
// of deferred values, in a list cell) queues its elements; an element's destructor that starts
// a computation of its own (a transaction, a forced deferred value, a copy under a variable's
// lock, a vector place's computation) which drops many cells in turn must not make the queue
// free the other queued elements inside that computation: each of them would start the same
// computation again from inside it, which is a broken contract (a nested transaction, a value
// forced from inside its own computation, a variable used inside a copy of its own content, a
// place that depends on itself), and, in a destructor, the end of the program.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Vector.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace {

using base::Lazy;

// What the live element's destructor does, set by each case.
std::function<void()> onRelease;
long released = 0;

// An element whose live value (not moved from) runs onRelease when it is destroyed. The
// cases make no copies: each counts exactly the elements it made.
struct Q {
  Q() = default;
  Q(const Q&) = default;
  Q(Q&& o) noexcept : live(std::exchange(o.live, false)) {}
  Q& operator=(const Q&) = delete;
  Q& operator=(Q&&) = delete;
  ~Q() {
    if (!live) return;
    ++released;
    if (onRelease) onRelease();
  }
  bool live = true;
};

// `n` evaluated cells, made and dropped one by one.
void makeAndDropCells(int n) {
  std::vector<Lazy<long>> cells;
  for (int i = 0; i < n; ++i) {
    cells.push_back(Lazy<long>::defer([i] { return long{i}; }));
    cells.back().force();
  }
}

// A list cell holding an evaluated cell that holds `width` evaluated cells of live elements.
base::List<std::vector<Lazy<Q>>> wideNode(int width) {
  std::vector<Lazy<Q>> qs;
  for (int i = 0; i < width; ++i) {
    qs.push_back(Lazy<Q>::defer([] { return Q(); }));
    qs.back().force();
  }
  auto cell =
      Lazy<std::vector<Lazy<Q>>>::defer([qs = std::move(qs)]() mutable { return std::move(qs); });
  cell.force();
  return base::List<std::vector<Lazy<Q>>>::cons(cell, base::List<std::vector<Lazy<Q>>>());
}

// Drops a wide node outside any computation, with `action` as each element's last act.
void dropWideNode(int width, std::function<void()> action) {
  released = 0;
  auto node = wideNode(width);
  onRelease = std::move(action);
  node = base::List<std::vector<Lazy<Q>>>();
  onRelease = nullptr;
  EXPECT_EQ(released, width);
}

// A value whose copy makes and drops cells of its own: a variable copies it under its lock.
struct Heavy {
  explicit Heavy(long v) : n(v) {}
  Heavy(const Heavy& o) : n(o.n) { makeAndDropCells(100); }
  Heavy(Heavy&&) noexcept = default;
  Heavy& operator=(const Heavy&) = default;
  Heavy& operator=(Heavy&&) noexcept = default;
  long n;
};

const int widths[] = {200, 1'000};

}  // namespace

TEST(ReleaseLevels, ATransactionRunByAReleasedElementFreesNoneOfItsNeighbours) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    base::TVar<long> counter(0L);
    dropWideNode(width, [&] {
      base::atomically(base::STM<base::Unit>([&] {
        makeAndDropCells(100);
        counter.write(counter.read().force() + 1);
        return base::unit;
      })).run();
    });
    EXPECT_EQ(counter.readIO().force(), width);
  }
}

TEST(ReleaseLevels, AValueForcedByAReleasedElementIsNotForcedAgainFromInsideItsComputation) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    long runs = 0;
    const Lazy<long> shared = Lazy<long>::defer([&runs] {
      ++runs;
      makeAndDropCells(100);
      return 7L;
    });
    long seen = 0;
    dropWideNode(width, [&] { seen += shared.force(); });
    EXPECT_EQ(seen, 7L * width);
    EXPECT_EQ(runs, 1);
  }
}

TEST(ReleaseLevels, AVariableReadByAReleasedElementIsNotUsedFromInsideTheCopyOfItsContent) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    const base::IORef<Heavy> ref{Lazy<Heavy>(Heavy(3))};
    long seen = 0;
    dropWideNode(width, [&] { seen += ref.read().force().n; });
    EXPECT_EQ(seen, 3L * width);
    // A transactional variable copies its content under its lock the same way.
    const base::TVar<Heavy> tv{Lazy<Heavy>(Heavy(4))};
    seen = 0;
    dropWideNode(width, [&] { seen += tv.readIO().force().n; });
    EXPECT_EQ(seen, 4L * width);
  }
}

TEST(ReleaseLevels, AVectorPlaceReadByAReleasedElementDoesNotDependOnItself) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    const auto v = base::Vector<long>::generate(3, [](std::size_t i) {
      makeAndDropCells(100);
      return static_cast<long>(i) + 5;
    });
    long seen = 0;
    dropWideNode(width, [&] { seen += v[1]; });
    EXPECT_EQ(seen, 6L * width);
  }
}

namespace {
long countedDrops = 0;
struct Counted {
  Counted() = default;
  Counted(const Counted&) = default;
  Counted(Counted&& o) noexcept : live(std::exchange(o.live, false)) {}
  ~Counted() { countedDrops += live; }
  bool live = true;
};
// An evaluated cell holding `width` evaluated cells of counted values.
Lazy<std::vector<Lazy<Counted>>> countedNode(int width) {
  std::vector<Lazy<Counted>> cs;
  for (int i = 0; i < width; ++i) {
    cs.push_back(Lazy<Counted>::defer([] { return Counted(); }));
    cs.back().force();
  }
  auto cell = Lazy<std::vector<Lazy<Counted>>>::defer(
      [cs = std::move(cs)]() mutable { return std::move(cs); });
  cell.force();
  return cell;
}
}  // namespace

// A computation may drop more than the whole reserve by itself, and a long chain, both where
// nothing else is being released and inside a destructor run while the queue is nearly full:
// everything it drops is freed, and a chain of a million cells needs no deeper stack.
TEST(ReleaseLevels, AComputationDropsMoreThanTheReserveAndALongChain) {
  const auto dropInTransaction = [] {
    base::atomically(base::STM<base::Unit>([] {
      countedNode(5'000);
      auto chain = base::List<int>::fromVector(std::vector<int>(1'000'000, 1));
      EXPECT_EQ(chain.length(), 1'000'000u);
      return base::unit;
    })).run();
  };
  countedDrops = 0;
  dropInTransaction();
  EXPECT_EQ(countedDrops, 5'000);
  for (int width : widths) {
    SCOPED_TRACE(width);
    countedDrops = 0;
    bool first = true;
    dropWideNode(width, [&] {
      if (std::exchange(first, false)) dropInTransaction();
    });
    EXPECT_EQ(countedDrops, 5'000);
  }
}

// Values dropped inside a computation are freed inside it, where it drops them.
TEST(ReleaseLevels, WhatAComputationDropsIsFreedInsideIt) {
  long inside = -1;
  countedDrops = 0;
  dropWideNode(300, [&] {
    if (inside >= 0) return;
    base::atomically(base::STM<base::Unit>([&] {
      const long before = countedDrops;
      countedNode(1'000);
      inside = countedDrops - before;
      return base::unit;
    })).run();
  });
  EXPECT_EQ(inside, 1'000);
}

// ---- Random trees of values whose destructors start computations ----------------------------

namespace {

// A tree of nodes, each held in an evaluated cell, each with 0 to a few hundred children. A
// node's destructor may start a computation (a transaction, a deferred value forced, a
// variable's content copied under its lock, a vector place read) that builds and drops a
// tree of its own. The oracle: a node's destructor runs inside exactly the computations that
// were running where it was dropped (its parent's destructor, or the computation that dropped
// it), never inside one started later; and every node made is destroyed once.
struct Forest {
  std::mt19937_64 rng;
  int maxWidth = 0;
  int actionPercent = 0;
  long budget = 0;  // nodes that may still be made
  long made = 0;
  long destroyed = 0;
  long misplaced = 0;  // destructors run inside a computation started after their drop
  long nextId = 0;
  std::vector<long> running{-1};  // the computations running, innermost last; -1: none
  int transactions = 0;           // how many of them are transactions
};
Forest* forest = nullptr;

struct TreeNode;
Lazy<TreeNode> growTree();

struct TreeNode {
  std::vector<Lazy<TreeNode>> children;
  int action = 0;               // 0: none; 1 to 4: the computation the destructor starts
  mutable long droppedIn = -2;  // the innermost computation where the parent dropped it
  bool live = true;

  TreeNode() = default;
  TreeNode(const TreeNode&) = default;
  TreeNode(TreeNode&& o) noexcept
      : children(std::move(o.children)),
        action(o.action),
        droppedIn(o.droppedIn),
        live(std::exchange(o.live, false)) {}
  TreeNode& operator=(const TreeNode&) = delete;
  TreeNode& operator=(TreeNode&&) = delete;
  ~TreeNode();
};

// Runs one computation that builds a tree and drops it, marked as running meanwhile.
void buildAndDropInside(long id) {
  forest->running.push_back(id);
  {
    const Lazy<TreeNode> root = growTree();
    root.force().droppedIn = id;
  }
  forest->running.pop_back();
}

// Copied under a variable's lock: the copy is the computation.
struct CopyBuilds {
  CopyBuilds() = default;
  CopyBuilds(const CopyBuilds&) { buildAndDropInside(forest->nextId++); }
  CopyBuilds(CopyBuilds&&) noexcept = default;
  CopyBuilds& operator=(const CopyBuilds&) = default;
  CopyBuilds& operator=(CopyBuilds&&) noexcept = default;
};

TreeNode::~TreeNode() {
  if (!live) return;
  Forest& f = *forest;
  ++f.destroyed;
  if (droppedIn != f.running.back()) ++f.misplaced;
  // The children are dropped as this destructor ends, where the same computations run.
  for (const auto& c : children) c.force().droppedIn = f.running.back();
  const long id = f.nextId++;
  switch (action) {
    case 1:
      // Dropped inside a transaction, a value may not start one: that is a nested transaction.
      if (f.transactions > 0) break;
      base::atomically(base::STM<base::Unit>([id] {
        ++forest->transactions;
        buildAndDropInside(id);
        --forest->transactions;
        return base::unit;
      })).run();
      break;
    case 2:
      Lazy<int>::defer([id] {
        buildAndDropInside(id);
        return 1;
      }).force();
      break;
    case 3: {
      const base::IORef<CopyBuilds> ref{Lazy<CopyBuilds>(CopyBuilds())};
      ref.read();
      break;
    }
    case 4:
      base::Vector<int>::generate(1, [id](std::size_t) {
        buildAndDropInside(id);
        return 1;
      })[0];
      break;
    default:
      break;
  }
}

// A node and its subtree, within the budget: most nodes have a few children, some are wide.
Lazy<TreeNode> growTree() {
  Forest& f = *forest;
  TreeNode n;
  --f.budget;
  ++f.made;
  if (static_cast<int>(f.rng() % 100) < f.actionPercent)
    n.action = 1 + static_cast<int>(f.rng() % 4);
  const int width = f.rng() % 10 == 0 ? static_cast<int>(f.rng() % (f.maxWidth + 1))
                                      : static_cast<int>(f.rng() % 4);
  for (int i = 0; i < width && f.budget > 0; ++i) n.children.push_back(growTree());
  auto cell = Lazy<TreeNode>::defer([n = std::move(n)]() mutable { return std::move(n); });
  cell.force();
  return cell;
}

}  // namespace

QX_PROPERTY(ReleaseLevels, EveryDestructorRunsInsideTheComputationsWhereItsValueWasDropped) {
  Forest f;
  f.rng.seed(testsupport::anyUint64());
  f.maxWidth = *rc::gen::element(3, 40, 300, 700);
  f.actionPercent = *rc::gen::inRange(0, 60);
  f.budget = *rc::gen::inRange(1, 3'000);
  forest = &f;
  {
    Lazy<TreeNode> root = growTree();
    root.force().droppedIn = -1;
  }
  forest = nullptr;
  RC_ASSERT((f.misplaced == 0));
  RC_ASSERT((f.destroyed == f.made));
}
