// MutableByteArray (allocated once, filled, shrunk in place, frozen without a copy) and
// StaticByteArray (a block in static storage that values share).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qxbase/ByteArray.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Identical.hpp"

namespace {

using base::MutableByteArray;
using base::ShortByteString;

TEST(MutableByteArray, FreezesTheBlockItFilledWithoutACopy) {
  MutableByteArray a(5);
  std::memcpy(a.data(), "hello", 5);
  const std::uint8_t* where = a.data();
  const ShortByteString s = std::move(a).freeze();
  EXPECT_EQ(s.view(), "hello");
  EXPECT_EQ(s.data(), where);
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.data(), nullptr);
}

TEST(MutableByteArray, ShrinksKeepingTheBytesWritten) {
  // Small and large tails: a large one goes back to the allocator.
  for (std::size_t capacity : {8u, 100u, 5000u, 1u << 20}) {
    MutableByteArray a(capacity);
    for (std::size_t i = 0; i < capacity; ++i) a.data()[i] = std::uint8_t(i * 7);
    const std::size_t keep = capacity / 3 + 1;
    a.shrink(keep);
    ASSERT_EQ(a.size(), keep);
    const std::uint8_t* where = a.data();
    const ShortByteString s = std::move(a).freeze();
    ASSERT_EQ(s.size(), keep);
    EXPECT_EQ(s.data(), where);
    for (std::size_t i = 0; i < keep; ++i) ASSERT_EQ(s[i], std::uint8_t(i * 7)) << capacity;
  }
}

TEST(MutableByteArray, EmptyResultsAreTheSharedEmptyValue) {
  MutableByteArray a(10);
  a.shrink(0);
  EXPECT_TRUE(base::identical(std::move(a).freeze(), ShortByteString()));
  EXPECT_TRUE(base::identical(MutableByteArray(0).freeze(), ShortByteString()));
  EXPECT_TRUE(base::identical(MutableByteArray().freeze(), ShortByteString()));
}

TEST(MutableByteArray, GrowingByShrinkIsABrokenContract) {
  MutableByteArray a(4);
  a.shrink(4);  // the same size is fine
  try {
    a.shrink(5);
    FAIL() << "no failure";
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "MutableByteArray.shrink: new size exceeds the size");
  }
  EXPECT_EQ(a.size(), 4u);
}

TEST(MutableByteArray, MovesLeaveTheSourceEmpty) {
  MutableByteArray a(3);
  std::uint8_t* where = a.data();
  MutableByteArray b(std::move(a));
  EXPECT_EQ(b.data(), where);
  EXPECT_EQ(a.size(), 0u);
  MutableByteArray c;
  c = std::move(b);
  EXPECT_EQ(c.data(), where);
  EXPECT_EQ(b.data(), nullptr);
}

constinit base::StaticByteArray<3> block{"abc"};

TEST(StaticByteArray, ValuesShareTheStaticBytesAndNeverFreeThem) {
  const ShortByteString s = block.share();
  EXPECT_EQ(s.view(), "abc");
  EXPECT_EQ(s.data(), block.bytes);
  // Many holders come and go, on several threads; the block stays.
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([] {
      for (int i = 0; i < 10000; ++i) {
        const ShortByteString x = block.share();
        const ShortByteString y = x;  // NOLINT: a second holder
        (void)y;
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(block.share().view(), "abc");
  EXPECT_TRUE(base::identical(block.share(), s));
  EXPECT_EQ(block.header.refs.load(), 2u);  // the block's own hold and s
}

}  // namespace
