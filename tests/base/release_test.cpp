// Where the destructors of released values run: where the value's last reference was dropped,
// or later in the same release, never inside a computation or a destructor's body that began
// after the drop. Dropping a wide node (a cell holding a vector of deferred values, in a list
// cell) queues its elements; an element's destructor that starts a computation of its own (a
// transaction, a forced deferred value, a copy under a variable's lock, a vector place's
// computation), or takes a lock, and drops many values meanwhile must not make the queue free
// the other queued elements there: each of them would start the same computation again from
// inside it, which is a broken contract (a nested transaction, a value forced from inside its
// own computation, a variable used inside a copy of its own content, a place that depends on
// itself), or take the same lock twice. And a chain whose links are released through such
// computations is released with constant stack, as a plain chain is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <mutex>
#include <memory>
#include <random>
#include <stdexcept>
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
#include "support/ReleaseShapes.hpp"
#include "support/SmallStack.hpp"
#include "support/Watchdog.hpp"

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

// ---- Computations whose captures read the cell they belong to -------------------------------

namespace {

// What a capture found when it forced the deferred value holding its computation, as it was
// destroyed: the value, or the text of what the forcing threw.
struct Found {
  std::optional<long> value;
  std::string error;
};

// Captured by a computation: forces `cell`, the deferred value that holds the computation,
// when it is destroyed.
struct ReadsOwnCell {
  ReadsOwnCell(const Lazy<long>* c, Found* f) : cell(c), found(f) {}
  ReadsOwnCell(ReadsOwnCell&& o) noexcept : cell(std::exchange(o.cell, nullptr)), found(o.found) {}
  ReadsOwnCell(const ReadsOwnCell&) = delete;
  ReadsOwnCell& operator=(const ReadsOwnCell&) = delete;
  ReadsOwnCell& operator=(ReadsOwnCell&&) = delete;
  ~ReadsOwnCell() {
    if (!cell) return;
    try {
      found->value = cell->force();
    } catch (const std::exception& e) {
      found->error = e.what();
    }
  }
  const Lazy<long>* cell;
  Found* found;
};

enum class ForcedAt { topOfThread, releaseWithRoom, releaseWithFullQueue };

}  // namespace

// The computation is dropped once the cell is settled: a captured value whose destructor
// forces the cell finds the value, or the failure, there (not the broken contract of a value
// forced inside its own computation), at the top of a thread, where the computation is
// dropped at once, and inside a release, where it is queued behind the destructor that forced
// the cell, or dropped at once when the computation filled the queue with what it dropped.
TEST(ReleaseLevels, ACaptureThatForcesItsOwnCellFindsItSettled) {
  struct Case {
    ForcedAt at;
    bool fails;
  };
  for (const Case c :
       {Case{ForcedAt::topOfThread, false}, Case{ForcedAt::topOfThread, true},
        Case{ForcedAt::releaseWithRoom, false}, Case{ForcedAt::releaseWithRoom, true},
        Case{ForcedAt::releaseWithFullQueue, false}, Case{ForcedAt::releaseWithFullQueue, true}}) {
    static const char* const where[] = {"at the top of the thread", "inside a release",
                                        "inside a release whose queue it filled"};
    SCOPED_TRACE(std::string(where[static_cast<int>(c.at)]) + (c.fails ? ", failing" : ""));
    Found found;
    long runs = 0;
    const int drops = c.at == ForcedAt::releaseWithFullQueue ? 300 : 0;  // more than the reserve
    Lazy<long> shared;
    shared = Lazy<long>::defer([g = ReadsOwnCell(&shared, &found), &runs, drops, fails = c.fails] {
      ++runs;
      makeAndDropCells(drops);
      if (fails) throw std::runtime_error("no value");
      return 42L;
    });
    // What the forcing itself gave: the value, or the text of the error.
    Found forced;
    const auto force = [&] {
      try {
        forced.value = shared.force();
      } catch (const std::exception& e) {
        forced.error = e.what();
      }
    };
    if (c.at == ForcedAt::topOfThread)
      force();
    else
      dropWideNode(1, force);
    EXPECT_EQ(runs, 1);
    for (const Found* f : {&forced, &found}) {
      if (c.fails) {
        EXPECT_EQ(f->value, std::nullopt);
        EXPECT_EQ(f->error, "no value");
      } else {
        EXPECT_EQ(f->value, 42L);
        EXPECT_EQ(f->error, "");
      }
    }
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

// ---- Chains whose links are released through computations ----------------------------------

namespace {

constexpr long chainLength = 100'000;
long linksRun = 0;

// Runs body on a thread with a 1 MiB stack (4 MiB under the address sanitizer, whose frames
// are larger): a chain of 10^5 links that took a frame of a few hundred bytes per link would
// need tens of MiB.
void onSmallStack(const std::function<void()>& body) {
  testsupport::onSmallStackOfBuild(std::size_t(1) << 20, body);
}

// A link whose destructor runs a transaction that empties the variable holding the next link:
// the commit drops the next link.
struct TransactionLink {
  std::unique_ptr<base::TVar<TransactionLink>> next;
  TransactionLink() = default;
  TransactionLink(TransactionLink&&) noexcept = default;
  TransactionLink& operator=(TransactionLink&&) noexcept = default;
  ~TransactionLink() {
    if (!next) return;
    ++linksRun;
    base::TVar<TransactionLink>* v = next.get();
    base::atomically(base::STM<base::Unit>([v] {
      v->write(Lazy<TransactionLink>());
      return base::unit;
    })).run();
  }
};

// A link whose destructor forces a deferred value whose computation holds the next link: the
// forcing drops the computation once it has run, and with it the next link.
struct ForcingLink {
  std::optional<Lazy<int>> next;
  explicit ForcingLink(Lazy<int> n) : next(std::move(n)) {}
  ForcingLink(ForcingLink&& o) noexcept : next(std::exchange(o.next, std::nullopt)) {}
  ForcingLink(const ForcingLink&) = delete;
  ForcingLink& operator=(const ForcingLink&) = delete;
  ForcingLink& operator=(ForcingLink&&) = delete;
  ~ForcingLink() {
    if (next) next->force();
  }
};

// A link whose destructor reads a vector place whose generator holds the next link: the
// vector drops its generator once its last place is computed.
struct ReadingLink {
  std::optional<base::Vector<int>> next;
  explicit ReadingLink(base::Vector<int> n) : next(std::move(n)) {}
  ReadingLink(ReadingLink&& o) noexcept : next(std::exchange(o.next, std::nullopt)) {}
  ReadingLink(const ReadingLink&) = delete;
  ReadingLink& operator=(const ReadingLink&) = delete;
  ReadingLink& operator=(ReadingLink&&) = delete;
  ~ReadingLink() {
    if (next) (void)(*next)[0];
  }
};

}  // namespace

TEST(ReleaseChains, LinksReleasedThroughTransactionsUseConstantStack) {
  onSmallStack([] {
    linksRun = 0;
    {
      Lazy<TransactionLink> head;
      for (long i = 0; i < chainLength; ++i) {
        TransactionLink l;
        l.next = std::make_unique<base::TVar<TransactionLink>>(std::move(head));
        head = Lazy<TransactionLink>(std::move(l));
      }
    }
    EXPECT_EQ(linksRun, chainLength);
  });
}

TEST(ReleaseChains, LinksReleasedThroughDeferredValuesUseConstantStack) {
  onSmallStack([] {
    linksRun = 0;
    {
      Lazy<int> cell = Lazy<int>::defer([] { return 0; });
      for (long i = 0; i < chainLength; ++i)
        cell = Lazy<int>::defer([link = ForcingLink(cell)] {
          ++linksRun;
          return 1;
        });
      // The chain is held by one evaluated cell, dropped like any value.
      const Lazy<ForcingLink> held(ForcingLink(std::move(cell)));
    }
    EXPECT_EQ(linksRun, chainLength);
  });
}

TEST(ReleaseChains, LinksReleasedThroughVectorPlacesUseConstantStack) {
  onSmallStack([] {
    linksRun = 0;
    {
      auto v = base::Vector<int>::generate(1, [](std::size_t) { return 0; });
      for (long i = 0; i < chainLength; ++i)
        v = base::Vector<int>::generate(1, [link = ReadingLink(v)](std::size_t) {
          ++linksRun;
          return 1;
        });
      const Lazy<ReadingLink> held(ReadingLink(std::move(v)));
    }
    EXPECT_EQ(linksRun, chainLength);
  });
}

// Each element unregisters itself under a caller's lock as it is destroyed, and drops many
// values meanwhile (more than the queue holds beside the queued elements). No element's
// destructor may start inside another's body: the lock would be taken twice on one thread,
// and the thread would sleep for ever.
TEST(ReleaseLevels, NoDestructorStartsInsideTheBodyOfAnother) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    std::mutex registry;
    int inside = 0;
    long nested = 0;
    testsupport::withWatchdog(
        "dropping elements that lock a registry",
        [&] {
          dropWideNode(width, [&] {
            nested += inside > 0;
            ++inside;
            {
              const std::lock_guard<std::mutex> lock(registry);
              makeAndDropCells(300);
            }
            --inside;
          });
        },
        "the registry's lock", 120);
    EXPECT_EQ(nested, 0);
  }
}

// What a computation drops is freed inside it where nothing else is being released, and at
// the latest before the outermost drop returns where the computation runs inside a destructor.
TEST(ReleaseLevels, WhatAComputationDropsIsFreedByTheEndOfTheRelease) {
  long inside = -1;
  const auto dropInTransaction = [&inside] {
    base::atomically(base::STM<base::Unit>([&inside] {
      const long before = countedDrops;
      countedNode(1'000);
      inside = countedDrops - before;
      return base::unit;
    })).run();
  };
  countedDrops = 0;
  dropInTransaction();
  EXPECT_EQ(inside, 1'000);
  for (int width : {1, 300}) {
    SCOPED_TRACE(width);
    countedDrops = 0;
    inside = -1;
    dropWideNode(width, [&] {
      if (inside < 0) dropInTransaction();
    });
    EXPECT_GE(inside, 0);
    EXPECT_EQ(countedDrops, 1'000);
  }
}

// A cell that a released element forces and drops: what its computation captured is freed
// by the release's loop, never inside that element's destructor, and the cell after it.
namespace {
bool inElementBody = false;
long capturesFreed = 0;
long capturesMisplaced = 0;
// A captured value whose end is counted, and counted as misplaced inside an element's body.
struct CaptureEnd {
  void operator()(const bool*) const noexcept {
    ++capturesFreed;
    if (inElementBody) ++capturesMisplaced;
  }
};
const bool captureMark = true;
using Capture = std::unique_ptr<const bool, CaptureEnd>;
}  // namespace

TEST(ReleaseLevels, ACellForcedAndDroppedByAReleasedElementFreesItsCaptureInTheLoop) {
  for (int width : widths) {
    SCOPED_TRACE(width);
    capturesFreed = capturesMisplaced = 0;
    long seen = 0;
    dropWideNode(width, [&] {
      inElementBody = true;
      {
        Lazy<long> cell = Lazy<long>::defer([c = Capture(&captureMark)] { return 1L; });
        seen += cell.force();
      }
      inElementBody = false;
    });
    EXPECT_EQ(seen, width);
    EXPECT_EQ(capturesFreed, width);
    EXPECT_EQ(capturesMisplaced, 0);
  }
}

// ---- Random trees of values whose destructors start computations ----------------------------

namespace {

// A tree of nodes, each held in an evaluated cell, each with 0 to a few hundred children. A
// node's destructor may start a computation (a transaction, a deferred value forced, a
// variable's content copied under its lock, a vector place read) that builds and drops a
// tree of its own. The code running on the thread is a stack of frames: computations and
// destructor bodies, each with a fresh id. The oracle: a node's destructor runs where it was
// dropped or later, that is, inside frames that were all running where it was dropped (its
// parent's body, or the computation that dropped it), never inside a computation or the body
// of another destructor that began after its drop; and every node made is destroyed once.
struct Forest {
  std::mt19937_64 rng;
  int maxWidth = 0;
  int actionPercent = 0;
  long budget = 0;  // nodes that may still be made
  long made = 0;
  long destroyed = 0;
  long misplaced = 0;  // destructors run inside a frame that began after their drop
  testsupport::shapes::Frames frames;
};
Forest* forest = nullptr;

struct TreeNode;
Lazy<TreeNode> growTree();

struct TreeNode {
  std::vector<Lazy<TreeNode>> children;
  int action = 0;                       // 0: none; 1 to 4: the computation the destructor starts
  mutable std::vector<long> droppedIn;  // the frames running where it was dropped
  bool live = true;

  TreeNode() = default;
  TreeNode(const TreeNode&) = default;
  TreeNode(TreeNode&& o) noexcept
      : children(std::move(o.children)),
        action(o.action),
        droppedIn(std::move(o.droppedIn)),
        live(std::exchange(o.live, false)) {}
  TreeNode& operator=(const TreeNode&) = delete;
  TreeNode& operator=(TreeNode&&) = delete;
  ~TreeNode();
};

// The body of a computation (support/ReleaseShapes.hpp, compute): builds a tree and drops it.
void buildAndDropInside() {
  const Lazy<TreeNode> root = growTree();
  root.force().droppedIn = forest->frames.running;
}

TreeNode::~TreeNode() {
  if (!live) return;
  Forest& f = *forest;
  ++f.destroyed;
  if (!f.frames.allow(droppedIn)) ++f.misplaced;
  const testsupport::shapes::FrameMark body(f.frames);
  testsupport::shapes::compute(f.frames, action, buildAndDropInside);
  // The children are dropped inside this body.
  for (const auto& c : children) c.force().droppedIn = f.frames.running;
  children.clear();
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

QX_PROPERTY(ReleaseLevels, EveryDestructorRunsWhereItsValueWasDroppedOrLater) {
  Forest f;
  f.rng.seed(testsupport::anyUint64());
  f.maxWidth = *rc::gen::element(3, 40, 300, 700);
  f.actionPercent = *rc::gen::inRange(0, 60);
  f.budget = *rc::gen::inRange(1, 3'000);
  forest = &f;
  {
    Lazy<TreeNode> root = growTree();
    root.force().droppedIn = {};
  }
  forest = nullptr;
  RC_ASSERT((f.misplaced == 0));
  RC_ASSERT((f.destroyed == f.made));
}

// A deferred chain left unforced, each link capturing the one before and the last reference to
// a node of its own: dropping the newest link leaves every such node pending while the rest
// of the chain is freed, so the release keeps a million nodes waiting at once. Each leaf's
// computation holds a value with a destructor of its own, so that the leaf waits for the
// release's loop rather than being freed where it drops.
TEST(ReleasePending, ADeferredChainWhoseLinksEachHoldALeafUsesConstantStack) {
  struct Held {
    long i;
    ~Held() {}  // NOLINT(modernize-use-equals-default): not trivially destructible
  };
  const std::size_t used = testsupport::stackUsed(testsupport::ofBuild(std::size_t(256) << 10), [] {
    Lazy<long> chain = Lazy<long>(0);
    for (long i = 0; i < 1'000'000; ++i) {
      Lazy<long> leaf = Lazy<long>::defer([h = Held{i}] { return h.i; });
      chain = Lazy<long>::defer([prev = std::move(chain), leaf = std::move(leaf)] {
        return prev.force() + leaf.force();
      });
    }
  });
  EXPECT_LT(used, testsupport::ofBuild(std::size_t(16) << 10)) << used;
}

// Random deep values over every base node kind (lists, trees, vectors, maps, integer maps,
// sequences, deferred values and records chained through variables), up to 10^5 levels deep
// and 300 wide, dropped on a small marked stack: each element's destructor runs once, where
// its value was dropped or later, and the drop touches a constant amount of stack.
QX_PROPERTY(ReleaseShapes, EveryElementIsFreedOnceInPlaceWithBoundedStack) {
  testsupport::shapes::dropsInPlaceWithBoundedStack(testsupport::shapes::baseKinds());
}
