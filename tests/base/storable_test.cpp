// Raw memory: the Storable table and its free functions on the scalar types and on a table
// written by hand, typed addresses, and memory with an owner (ForeignPtr).
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qxbase/ForeignPtr.hpp"
#include "qxbase/Storable.hpp"
#include "support/Property.hpp"
#include "base/ArbitraryValues.hpp"

using base::ForeignPtr;
using base::Ptr;

namespace {

// A record laid out by hand: x as 2 bytes, then y as 4 bytes, no padding (6 bytes), with a
// preferred alignment of 64 so that allocation honours a large alignment.
struct Packed {
  std::int16_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Packed&) const = default;
};

}  // namespace

template <>
struct base::Storable<Packed> : base::StorableDefaults<Packed> {
  static constexpr std::size_t sizeOf() noexcept { return 6; }
  static constexpr std::size_t alignment() noexcept { return 64; }
  static Packed peek(const void* p) {
    return Packed{base::peekByteOff<std::int16_t>(p, 0), base::peekByteOff<std::int32_t>(p, 2)};
  }
  static void poke(void* p, const Packed& v) {
    base::pokeByteOff(p, 0, v.x);
    base::pokeByteOff(p, 2, v.y);
  }
};

namespace {

static_assert(base::StorableType<std::int8_t> && base::StorableType<std::uint64_t>);
static_assert(base::StorableType<char> && base::StorableType<char8_t> &&
              base::StorableType<char16_t> && base::StorableType<char32_t>);
static_assert(base::StorableType<float> && base::StorableType<double>);
static_assert(base::StorableType<Packed>);
static_assert(!base::StorableType<bool>);
static_assert(!base::StorableType<const int>);
static_assert(!base::StorableType<std::string>);
static_assert(!base::StorableType<int*>);
static_assert(base::sizeOf<std::uint16_t>() == 2 && base::alignment<double>() == alignof(double));
static_assert(base::sizeOf<Packed>() == 6);

// Writes x at every offset 0..15 of a buffer filled with a marker byte and checks that exactly
// its sizeof(T) bytes there changed, to its object representation, and that it reads back, by
// byte offset, by element offset and through a typed address.
template <class T>
void roundTripsAtEveryOffset(T x) {
  static_assert(base::sizeOf<T>() == sizeof(T) && base::alignment<T>() == alignof(T));
  constexpr std::ptrdiff_t size = sizeof(T);
  unsigned char rep[sizeof(T)];
  std::memcpy(rep, &x, sizeof(T));
  auto same = [&](const T& y) { return std::memcmp(&y, rep, sizeof(T)) == 0; };
  for (std::ptrdiff_t off = 0; off < 16; ++off) {
    std::vector<unsigned char> mem(16 + 2 * sizeof(T), 0xa5);
    const std::ptrdiff_t at = size + off;  // element 1 counted from mem + off
    base::pokeByteOff(mem.data(), at, x);
    RC_ASSERT(std::equal(rep, rep + sizeof(T), mem.begin() + at));
    RC_ASSERT(std::all_of(mem.begin(), mem.begin() + at, [](auto c) { return c == 0xa5; }));
    RC_ASSERT(std::all_of(mem.begin() + at + size, mem.end(), [](auto c) { return c == 0xa5; }));
    RC_ASSERT(same(base::peekByteOff<T>(mem.data(), at)));
    RC_ASSERT(same(base::peek<T>(mem.data() + at)));
    RC_ASSERT(same(base::peek(Ptr<T>(mem.data() + at))));
    RC_ASSERT(same(base::peekElemOff<T>(mem.data() + off, 1)));
  }
}

QX_PROPERTY(Storable, ScalarsRoundTripAtUnalignedAddresses) {
  const auto a = *rc::gen::arbitrary<std::int8_t>();
  const auto b = *rc::gen::arbitrary<std::uint16_t>();
  const auto c = *rc::gen::arbitrary<std::int32_t>();
  const auto d = *rc::gen::arbitrary<std::uint64_t>();
  const auto e = *rc::gen::arbitrary<char32_t>();
  const auto f = *rc::gen::arbitrary<char>();
  roundTripsAtEveryOffset(a);
  roundTripsAtEveryOffset(b);
  roundTripsAtEveryOffset(c);
  roundTripsAtEveryOffset(d);
  roundTripsAtEveryOffset(e);
  roundTripsAtEveryOffset(f);
  // Floating values keep their bits, NaN payloads and the sign of zero included.
  const std::uint64_t bits = *rc::gen::arbitrary<std::uint64_t>();
  double g;
  std::memcpy(&g, &bits, sizeof g);
  roundTripsAtEveryOffset(g);
  float h;
  const auto low = static_cast<std::uint32_t>(bits);
  std::memcpy(&h, &low, sizeof h);
  roundTripsAtEveryOffset(h);
}

TEST(Storable, HostByteOrder) {
  unsigned char mem[8] = {};
  base::poke(mem, std::uint32_t{0x11223344});
  const unsigned char little[4] = {0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(0, std::memcmp(mem, little, 4));
  EXPECT_EQ(base::peekByteOff<std::uint16_t>(mem, 1), 0x2233);
  base::poke(mem, -1.0);
  EXPECT_EQ(mem[7], 0xbf);
}

// The element forms address element i at i * sizeOf bytes, for the scalars and for a table
// that writes only peek and poke (its offset forms come from the defaults).
QX_PROPERTY(Storable, ElementsAreSizeOfApart) {
  const auto xs = basedraw::anyInt16s();
  const auto ys = basedraw::anyInt32s();
  const std::size_t n = std::min(xs.size(), ys.size());
  const auto skew = *rc::gen::inRange<std::ptrdiff_t>(0, 8);
  std::vector<unsigned char> mem(6 * n + 8);
  for (std::size_t i = 0; i < n; ++i)
    base::pokeElemOff(mem.data() + skew, static_cast<std::ptrdiff_t>(i), Packed{xs[i], ys[i]});
  for (std::size_t i = 0; i < n; ++i) {
    const auto at = skew + 6 * static_cast<std::ptrdiff_t>(i);
    RC_ASSERT(base::peekByteOff<std::int16_t>(mem.data(), at) == xs[i]);
    RC_ASSERT(base::peekByteOff<std::int32_t>(mem.data(), at + 2) == ys[i]);
    RC_ASSERT((base::peekElemOff(Ptr<Packed>(mem.data() + skew), static_cast<std::ptrdiff_t>(i)) ==
               Packed{xs[i], ys[i]}));
  }
  std::vector<unsigned char> words(2 * n + 1);
  for (std::size_t i = 0; i < n; ++i)
    base::pokeElemOff(Ptr<std::int16_t>(words.data() + 1), static_cast<std::ptrdiff_t>(i), xs[i]);
  for (std::size_t i = 0; i < n; ++i) {
    RC_ASSERT(base::peekByteOff<std::int16_t>(words.data(),
                                              1 + 2 * static_cast<std::ptrdiff_t>(i)) == xs[i]);
    RC_ASSERT(base::peekElemOff<std::int16_t>(words.data() + 1, static_cast<std::ptrdiff_t>(i)) ==
              xs[i]);
  }
}

TEST(Ptr, AddressesCompareAsAddresses) {
  unsigned char mem[4] = {};
  const Ptr<std::uint8_t> a(mem), b(mem + 1), null;
  EXPECT_FALSE(null);
  EXPECT_TRUE(a);
  EXPECT_EQ(a, Ptr<std::uint8_t>(mem));
  EXPECT_NE(a, b);
  EXPECT_LT(a, b);
  EXPECT_EQ(a.address(), static_cast<void*>(mem));
  // A value of another type converts to the address's element type.
  base::poke(Ptr<std::uint16_t>(mem + 1), 0x0102);
  EXPECT_EQ(mem[1], 0x02);
  EXPECT_EQ(mem[2], 0x01);
}

// ---- ForeignPtr ----------------------------------------------------------------------------

TEST(ForeignPtr, MallocGivesZeroedAlignedMemoryOfItsOwn) {
  const ForeignPtr<Packed> fp = base::mallocForeignPtr<Packed>();
  ASSERT_TRUE(fp);
  EXPECT_TRUE(fp.owner());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fp.unsafePtr().address()) % 64, 0u);
  base::withForeignPtr(fp, [](Ptr<Packed> p) {
    EXPECT_EQ(base::peek(p), Packed{});
    base::poke(p, Packed{-3, 70000});
  });
  EXPECT_EQ(base::withForeignPtr(fp, [](Ptr<Packed> p) { return base::peek(p); }),
            (Packed{-3, 70000}));
  const ForeignPtr<double> other = base::mallocForeignPtr<double>();
  EXPECT_EQ(base::withForeignPtr(other, [](Ptr<double> p) { return base::peek(p); }), 0.0);
  EXPECT_NE(fp.unsafePtr().address(), other.unsafePtr().address());
}

// Counts the finalizer's calls and remembers the address it was given.
struct Finalized {
  int calls = 0;
  void* address = nullptr;
};

ForeignPtr<std::uint32_t> watched(void* memory, Finalized& f) {
  return base::newForeignPtr(Ptr<std::uint32_t>(memory), [&f](Ptr<std::uint32_t> p) {
    ++f.calls;
    f.address = p.address();
  });
}

TEST(ForeignPtr, TheFinalizerRunsOnceWhenTheLastHandleGoes) {
  std::uint32_t cell = 7;
  Finalized f;
  {
    ForeignPtr<std::uint32_t> a = watched(&cell, f);
    std::vector<ForeignPtr<std::uint32_t>> copies(5, a);
    EXPECT_EQ(copies[2], a);
    a = ForeignPtr<std::uint32_t>();
    copies.resize(1);
    EXPECT_EQ(f.calls, 0);
    EXPECT_EQ(base::withForeignPtr(copies[0], [](auto p) { return base::peek(p); }), 7u);
  }
  EXPECT_EQ(f.calls, 1);
  EXPECT_EQ(f.address, static_cast<void*>(&cell));
}

// Dropping the caller's only handle inside withForeignPtr does not release the memory
// before the function returns.
TEST(ForeignPtr, WithForeignPtrKeepsTheOwnerAliveForTheWholeCall) {
  std::uint32_t cell = 1;
  Finalized f;
  ForeignPtr<std::uint32_t> only = watched(&cell, f);
  const int seen = base::withForeignPtr(only, [&](Ptr<std::uint32_t> p) {
    only = ForeignPtr<std::uint32_t>();  // the caller's handle is gone
    base::poke(p, base::peek(p) + 1);    // read and write inside the one keep-alive scope
    return f.calls;
  });
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(f.calls, 1);
  EXPECT_EQ(cell, 2u);
}

TEST(ForeignPtr, ViewsShareTheOwnerAndHandlesWithoutOwnerReleaseNothing) {
  std::uint32_t cells[2] = {10, 20};
  Finalized f;
  ForeignPtr<std::uint32_t> whole = watched(cells, f);
  const ForeignPtr<std::uint32_t> second(Ptr<std::uint32_t>(cells + 1), whole.owner());
  whole = ForeignPtr<std::uint32_t>();
  EXPECT_EQ(f.calls, 0);
  EXPECT_EQ(base::withForeignPtr(second, [](auto p) { return base::peek(p); }), 20u);
  EXPECT_LT(ForeignPtr<std::uint32_t>(Ptr<std::uint32_t>(cells), nullptr), second);

  const ForeignPtr<std::uint32_t> bare = base::newForeignPtr_(Ptr<std::uint32_t>(cells));
  EXPECT_FALSE(bare.owner());
  EXPECT_EQ(base::withForeignPtr(bare, [](auto p) { return base::peek(p); }), 10u);
  EXPECT_FALSE(ForeignPtr<int>());
}

// Handles copied and dropped on several threads at once: the finalizer still runs once.
TEST(ForeignPtr, ConcurrentDropsFinalizeOnce) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> calls{0};
    std::uint32_t cell = 0;
    std::vector<std::thread> threads;
    {
      const ForeignPtr<std::uint32_t> fp =
          base::newForeignPtr(Ptr<std::uint32_t>(&cell), [&calls](Ptr<std::uint32_t>) { ++calls; });
      for (int t = 0; t < 4; ++t)
        threads.emplace_back([copy = fp] {
          for (int i = 0; i < 200; ++i) {
            const ForeignPtr<std::uint32_t> again = copy;
            base::withForeignPtr(again, [](Ptr<std::uint32_t>) {});
          }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(calls.load(), 1);
  }
}

}  // namespace
