// Behaviour under allocation pressure: dropping values never fails (a release that keeps many
// nodes pending takes blocks from the heap, and where none can be had frees on the stack, with
// every block given back), decoders reserve no more memory than their input can fill, and
// copying a function handle allocates nothing, and integer operations release what they made
// when a later allocation fails. The test programs' global allocation functions
// (support/Faults.hpp) can be made to fail on the calling thread (all of them, or from the
// n-th on), count the allocations and releases of the calling thread and record the largest
// single request.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qxbase/Fn.hpp"
#include "qxbase/FnInstances.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Serialize.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Sanitizer.hpp"
#include "support/Faults.hpp"
#include "support/SmallStack.hpp"

namespace {
using faults::FailingAfter;
using faults::FailingAllocations;

std::size_t allocationCount() { return faults::allocationCounts().allocations; }
std::size_t releaseCount() { return faults::allocationCounts().releases; }

// Runs f on a fresh thread, so that no per-thread storage left by earlier tests helps it.
template <class F>
void onFreshThread(F f) {
  std::thread t(std::move(f));
  t.join();
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Releasing never allocates.

TEST(ReleaseWithoutMemory, AWideNodeOfDeferredValues) {
  onFreshThread([] {
    // One cell whose value holds ten thousand deferred values that die with it: each is
    // queued while the cell is being freed.
    std::vector<base::Lazy<int>> values;
    for (int i = 0; i < 10'000; ++i) values.push_back(base::Lazy<int>::defer([i] { return i; }));
    auto holder = base::Lazy<std::vector<base::Lazy<int>>>::defer(
        [vs = std::move(values)]() mutable { return std::move(vs); });
    EXPECT_EQ(holder.force().size(), 10'000u);
    FailingAllocations failing;
    holder = base::Lazy<std::vector<base::Lazy<int>>>();
  });
}

TEST(ReleaseWithoutMemory, WideNodesNestedInWideNodes) {
  onFreshThread([] {
    using Inner = base::Lazy<std::vector<base::Lazy<int>>>;
    std::vector<Inner> outer;
    for (int j = 0; j < 300; ++j) {
      std::vector<base::Lazy<int>> values;
      for (int i = 0; i < 300; ++i) values.push_back(base::Lazy<int>::defer([i] { return i; }));
      outer.push_back(Inner::defer([vs = std::move(values)] { return vs; }));
    }
    auto holder = base::Lazy<std::vector<Inner>>::defer([os = std::move(outer)] { return os; });
    holder.force();
    FailingAllocations failing;
    holder = base::Lazy<std::vector<Inner>>();
  });
}

TEST(ReleaseWithoutMemory, ALongListAndADeferredChain) {
  onFreshThread([] {
    auto xs = base::List<int>::fromVector(std::vector<int>(200'000, 1))
                  .map([](int x) { return x + 1; })
                  .filter([](int x) { return x > 0; });
    EXPECT_EQ(xs.length(), 200'000u);
    base::Lazy<int> chain = base::Lazy<int>(0);
    for (int i = 0; i < 200'000; ++i) chain = chain.map([](int x) { return x + 1; });
    FailingAllocations failing;
    xs = base::List<int>();
    chain = base::Lazy<int>(0);
  });
}

// ---------------------------------------------------------------------------------------
// A forged count reserves no more than the input can fill.

namespace {
// A kibibyte element that reads a kibibyte.
struct Kib {
  std::array<std::uint8_t, 1024> bytes{};
};
}  // namespace

template <>
struct base::Binary<Kib> {
  static void put(Put& p, const Kib& k) {
    for (std::uint8_t b : k.bytes) p.word8(b);
  }
  static Kib get(Get& g) {
    Kib k;
    for (std::uint8_t& b : k.bytes) b = g.word8();
    return k;
  }
};

namespace {
base::ByteString forgedList(std::uint64_t count, std::size_t zeros) {
  base::Put p;
  p.word64BE(count);
  for (std::size_t i = 0; i < zeros; ++i) p.word8(0);
  return p.toByteString();
}

// `factor` allows for elements that take more memory than their encoding (the vector then
// grows past its reservation as they arrive, as for honest input).
template <class T>
void expectBoundedFailure(std::size_t zeros, std::size_t factor = 2) {
  const base::ByteString input = forgedList(std::uint64_t{1} << 62, zeros);
  faults::resetLargestRequest();
  auto got = base::decode<std::vector<T>>(input);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), base::notEnoughBytes);
  EXPECT_LE(faults::largestRequest(), factor * input.size() + 4096) << zeros << " bytes of zeros";
}
}  // namespace

TEST(DecodeReservation, AForgedCountCostsNoMoreThanItsInput) {
  expectBoundedFailure<Kib>(256 * 1024);
  expectBoundedFailure<Kib>(32 * 1024 * 1024);
  expectBoundedFailure<std::int64_t>(256 * 1024 + 3);
  expectBoundedFailure<std::pair<std::int32_t, Kib>>(256 * 1024);
  // Each count of zero is an empty element of 8 bytes here.
  expectBoundedFailure<std::string>(256 * 1024 + 3, 10);
  expectBoundedFailure<std::vector<std::int64_t>>(256 * 1024, 10);
}

TEST(DecodeReservation, HonestListsStillDecode) {
  std::vector<Kib> ks(3);
  ks[1].bytes[5] = 7;
  auto got = base::decode<std::vector<Kib>>(base::encode(ks));
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got.value().size(), 3u);
  EXPECT_EQ(got.value()[1].bytes[5], 7);
  std::vector<std::string> ss{"a", "", "bcd"};
  auto gs = base::decode<std::vector<std::string>>(base::encode(ss));
  ASSERT_TRUE(gs.ok());
  EXPECT_EQ(gs.value(), ss);
}

// ---------------------------------------------------------------------------------------
// The function handle: a copy is one more reference to the one closure.

TEST(FnAllocation, CopyingAllocatesNothing) {
  const std::string big(1000, 'x');
  const base::Fn<std::size_t(int)> f(
      [big, a = 1, b = 2.0](int x) { return big.size() + a + x + b; });
  const std::size_t before = allocationCount();
  {
    std::vector<base::Fn<std::size_t(int)>> copies(100, f);  // the vector's buffer: one
    base::Fn<std::size_t(int)> moved = std::move(copies.back());
    base::Fn<std::size_t(int)> assigned = f;
    assigned = moved;
    EXPECT_EQ(assigned(1), 1004u);
  }
  EXPECT_EQ(allocationCount() - before, 1u) << "only the vector's own buffer";
  // Mapping over a handle makes one new node and shares the old one.
  const std::size_t beforeMap = allocationCount();
  const auto g = base::fmap([](std::size_t n) { return n * 2; }, f);
  EXPECT_EQ(allocationCount() - beforeMap, 1u);
  EXPECT_EQ(g(0), 2006u);
}

// ---------------------------------------------------------------------------------------
// Integer operations: an allocation failing at any point releases everything the operation
// made before it (a two-result division makes two nodes) and leaves the operands unchanged.

TEST(IntegerAllocation, AFailureAtEveryPointReleasesWhatWasMade) {
  using base::Integer;
  const Integer a = Integer(3).pow(400) + 17;         // about 10 limbs
  const Integer b = -(Integer(2).pow(130) + 12'345);  // 3 limbs
  const std::string aText = a.toString(), bText = b.toString();
  const std::vector<std::uint8_t> aBytes = a.toMagnitudeBytes();
  struct Case {
    const char* name;
    std::function<Integer()> op;
  };
  const std::vector<Case> cases = {
      {"quotRem",
       [&] {
         auto [q, r] = a.quotRem(b);
         return q + r;
       }},
      {"divMod",
       [&] {
         auto [q, r] = a.divMod(b);
         return q + r;
       }},
      {"quotRem of a big and a small", [&] { return a.quotRem(Integer(7)).first; }},
      {"quot", [&] { return a.quot(b); }},
      {"mod", [&] { return a.mod(b); }},
      {"+", [&] { return a + b; }},
      {"*", [&] { return a * b; }},
      {"gcd", [&] { return gcd(a, b); }},
      {"&", [&] { return a & b; }},
      {"~", [&] { return ~b; }},
      {"shiftL", [&] { return a.shiftL(300); }},
      {"shiftR", [&] { return b.shiftR(3); }},
      {"pow", [&] { return b.pow(5); }},
      {"log10Floor", [&] { return Integer(a.log10Floor()); }},
      {"toString and fromString", [&] { return *Integer::fromString(a.toString()); }},
      {"fromMagnitudeBytes", [&] { return Integer::fromMagnitudeBytes(aBytes, true); }},
  };
  for (const Case& c : cases) {
    const Integer expected = c.op();
    std::size_t n = 0;
    for (;; ++n) {
      const std::size_t made = allocationCount(), freed = releaseCount();
      bool completed = false;
      try {
        std::optional<Integer> got;
        {
          FailingAfter failing(n);
          got = c.op();
        }
        EXPECT_EQ(*got, expected) << c.name;
        completed = true;
      } catch (const std::bad_alloc&) {
      }
      EXPECT_EQ(allocationCount() - made, releaseCount() - freed)
          << c.name << " with allocation " << n << " failing";
      if (completed) break;
    }
    EXPECT_EQ(a.toString(), aText) << c.name;
    EXPECT_EQ(b.toString(), bText) << c.name;
  }
}

// ---------------------------------------------------------------------------------------
// A release that keeps more nodes pending than the per-thread reserve holds takes blocks from
// the heap for them; a block request that fails frees the node being released where it was
// dropped, with a buffer on the stack. Driven at each block request in turn, and with every
// allocation failing: the release finishes, every element is destroyed once, the stack stays
// bounded (by one 4 KiB buffer for a single failure; by one per nesting when nothing can be
// had), and every block taken is given back.

namespace {

// Elements alive: each construction adds one, each destruction takes one away.
long liveLeaves = 0;
struct Leaf {
  Leaf() { ++liveLeaves; }
  Leaf(const Leaf&) { ++liveLeaves; }
  Leaf(Leaf&&) noexcept { ++liveLeaves; }
  Leaf& operator=(const Leaf&) = delete;
  Leaf& operator=(Leaf&&) = delete;
  ~Leaf() { --liveLeaves; }
};

base::Lazy<int> leafCell() {
  return base::Lazy<int>::defer([leaf = Leaf()] { return 1; });
}

// A value whose release keeps many nodes pending at once; `elements` Leafs die with it, and
// `nestings` is how many buffers on the stack its release nests when no block can be had.
struct SpillShape {
  const char* name;
  base::Lazy<int> (*build)();
  long elements;
  long nestings;
};

// A wide node of 5,000 deferred values, each holding a chain of three cells over a Leaf.
base::Lazy<int> wideOfChains() {
  std::vector<base::Lazy<int>> vs;
  for (int i = 0; i < 5'000; ++i) {
    base::Lazy<int> c = leafCell();
    for (int k = 0; k < 2; ++k) c = base::Lazy<int>::defer([prev = std::move(c)] { return 1; });
    vs.push_back(std::move(c));
  }
  return base::Lazy<int>::defer([vs = std::move(vs)] { return 1; });
}

// A wide node of 1,300 wide nodes of 300 Leaf cells each: more of each than the reserve holds,
// so with no block to be had the inner nodes' buffers nest in the outer one's.
base::Lazy<int> wideOfWide() {
  std::vector<base::Lazy<int>> outer;
  for (int j = 0; j < 1'300; ++j) {
    std::vector<base::Lazy<int>> inner;
    for (int i = 0; i < 300; ++i) inner.push_back(leafCell());
    outer.push_back(base::Lazy<int>::defer([vs = std::move(inner)] { return 1; }));
  }
  return base::Lazy<int>::defer([vs = std::move(outer)] { return 1; });
}

// A left-nested tree 10^4 deep: each node holds the one below and a Leaf cell, and the cells
// all stay pending while the spine is freed.
constexpr long deepLevels = 10'000;
base::Lazy<int> deepLeftNested() {
  base::Lazy<int> t = leafCell();
  for (long i = 0; i < deepLevels; ++i)
    t = base::Lazy<int>::defer([left = std::move(t), right = leafCell()] { return 1; });
  return t;
}

const SpillShape spillShapes[] = {
    {"a wide node of 5,000 chains", wideOfChains, 5'000, 1},
    {"wide nodes in a wide node", wideOfWide, 390'000, 2},
    {"a left-nested tree 10^4 deep", deepLeftNested, deepLevels + 1,
     deepLevels / long(base::detail::ReleaseQueue::capacity - 1) + 1},
};

// The stack a drop may touch: with every allocation served, or only one failing.
std::size_t spillBound() {
#if defined(QX_ADDRESS_SANITIZER)
  return std::size_t(64) << 10;
#else
  return std::size_t(16) << 10;
#endif
}
// One buffer of the reserve's capacity, and the frames around it.
std::size_t nestingCost() {
#if defined(QX_ADDRESS_SANITIZER)
  return sizeof(base::detail::ReleaseQueue::Item) * base::detail::ReleaseQueue::capacity + 4096;
#else
  return sizeof(base::detail::ReleaseQueue::Item) * base::detail::ReleaseQueue::capacity + 512;
#endif
}

// What one drop did.
struct SpillRun {
  bool failureReached = false;
  long leftAlive = 0;         // Leafs alive after the drop
  std::size_t allocated = 0;  // allocations from before the build to after the drop
  std::size_t released = 0;   // releases over the same span
};

// Builds the shape and drops it on this thread with the `failing`th allocation of the drop
// failing (-1: none; -2: every one).
SpillRun dropWithFailure(const SpillShape& shape, long failing) {
  SpillRun out;
  liveLeaves = 0;
  const faults::AllocationCounts before = faults::allocationCounts();
  {
    base::Lazy<int> value = shape.build();
    EXPECT_EQ(liveLeaves, shape.elements);
    if (failing == -2) {
      FailingAllocations none;
      value = base::Lazy<int>(0);
    } else {
      if (failing >= 0) faults::arm(faults::Point::Allocation, failing);
      value = base::Lazy<int>(0);
      out.failureReached = failing >= 0 && !faults::disarm(faults::Point::Allocation);
    }
  }
  out.leftAlive = liveLeaves;
  const faults::AllocationCounts after = faults::allocationCounts();
  out.allocated = after.allocations - before.allocations;
  out.released = after.releases - before.releases;
  return out;
}

void expectAllFreed(const SpillRun& r) {
  EXPECT_EQ(r.leftAlive, 0) << "elements left alive";
  EXPECT_EQ(r.allocated, r.released) << "a block was not given back";
}

}  // namespace

// All the drops of a shape run on one thread with a marked stack, which stays within one
// buffer of what a drop with every block served takes. Every one of the first 16 block
// requests fails in turn, then a sample of the later ones, each a quarter further on: the wide
// nodes of wide nodes ask for thousands, each drop of which rebuilds 390,000 cells.
TEST(ReleaseSpill, ABlockRequestFailingAtEachPointFreesEverythingWithBoundedStack) {
  for (const SpillShape& shape : spillShapes) {
    SCOPED_TRACE(shape.name);
    long requests = 0;
    const std::size_t stack = testsupport::stackUsed(std::size_t(256) << 10, [&] {
      expectAllFreed(dropWithFailure(shape, -1));
      for (long n = 0;; n = n < 16 ? n + 1 : n + n / 4) {
        SCOPED_TRACE("block request " + std::to_string(n) + " failing");
        const SpillRun r = dropWithFailure(shape, n);
        expectAllFreed(r);
        if (!r.failureReached || ::testing::Test::HasFailure()) break;
        requests = n + 1;
      }
    });
    EXPECT_LE(stack, spillBound() + nestingCost());
    // The drop asks for a block at least once for every 62 nodes it keeps pending beyond
    // the reserve: more than once for each shape.
    EXPECT_GE(requests, 2);
  }
}

// A cell whose freeing runs none of a caller's code (a computed value of a trivially
// destructible type, or a computation that never ran and holds only such values) is freed
// where its last reference drops, even inside a release: a wide node of them keeps nothing
// pending, so it takes no block. Cells whose computations hold a value with a destructor wait
// for the release's loop, and take blocks once the reserve is full.
TEST(ReleaseSpill, CellsThatRunNoCodeWhenFreedTakeNoBlock) {
  struct Case {
    const char* name;
    bool waits;
    base::Lazy<long> (*cell)(long);
  };
  const Case cases[] = {
      {"computed values", false,
       [](long i) {
         auto c = base::Lazy<long>::defer([i] { return i; });
         c.force();
         return c;
       }},
      {"computations never run", false,
       [](long i) { return base::Lazy<long>::defer([i] { return i; }); }},
      {"computations holding a string", true,
       [](long i) {
         return base::Lazy<long>::defer(
             [i, s = std::string(40, 'x')] { return i + static_cast<long>(s.size()); });
       }},
      {"computations with a prerequisite", true,
       [](long i) {
         const auto pre = base::Lazy<long>::defer([i] { return i; });
         return base::Lazy<long>::deferAfter(pre, [i] { return i; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    onFreshThread([&c] {
      using Cells = std::vector<base::Lazy<long>>;
      Cells cells;
      for (long i = 0; i < 10'000; ++i) cells.push_back(c.cell(i));
      auto holder =
          base::Lazy<Cells>::defer([cs = std::move(cells)]() mutable { return std::move(cs); });
      EXPECT_EQ(holder.force().size(), 10'000u);
      const std::size_t before = faults::allocationCounts().allocations;
      holder = base::Lazy<Cells>();
      const std::size_t taken = faults::allocationCounts().allocations - before;
      if (c.waits)
        EXPECT_GT(taken, 0u);
      else
        EXPECT_EQ(taken, 0u);
    });
  }
}

TEST(ReleaseSpill, WithEveryAllocationFailingTheStackGrowsByOneBufferPerNesting) {
  for (const SpillShape& shape : spillShapes) {
    SCOPED_TRACE(shape.name);
    const std::size_t bound = spillBound() + std::size_t(shape.nestings) * nestingCost();
    const std::size_t stack =
        testsupport::stackUsed(4 * bound, [&] { expectAllFreed(dropWithFailure(shape, -2)); });
    EXPECT_LE(stack, bound);
  }
}
