// Byte serialisation: the layouts, forms a writer never makes, truncated and forged input,
// and random round trips.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <vector>

#include "scientific/Support.hpp"
#include "support/Property.hpp"

namespace {

using namespace scientific_test;
using base::ByteString;

// Bytes from hexadecimal text, spaces ignored.
ByteString hex(std::string_view text) {
  std::string out;
  // Holds the first digit of a pair until the second arrives. -1 marks that none is waiting, which
  // no digit value from 0 to 15 can be mistaken for.
  int hi = -1;
  for (char ch : text) {
    if (ch == ' ') continue;
    // Digits must be uppercase: 'F' gives 15, but 'f' would give 47 and spoil the byte.
    const int v = ch <= '9' ? ch - '0' : ch - 'A' + 10;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<char>(hi * 16 + v));
      hi = -1;
    }
  }
  // The view takes its length from out, so zero bytes inside the data do not cut it short. A last
  // digit without a partner is dropped, so texts need an even number of digits.
  return ByteString(std::string_view(out));
}

TEST(Binary, Layouts) {
  struct Case {
    Scientific x;
    const char* bytes;
  };
  // The coefficient comes first, then the exponent, both in the same form. A value that fits 32
  // bits is tag 00 and four bytes, highest first. Others are tag 01, a sign byte, an eight-byte
  // count and the magnitude, lowest byte first: 10000000000 is 0x2540BE400, hence five bytes 00 E4
  // 0B 54 02.
  const Case cases[] = {
      {sci(0, 0), "00 00000000 00 00000000"},
      {sci(15, -1), "00 0000000F 00 FFFFFFFF"},
      {sci(150, -2), "00 00000096 00 FFFFFFFE"},
      {sci(INT32_MIN, 0), "00 80000000 00 00000000"},
      {sci(INT32_MAX, 0), "00 7FFFFFFF 00 00000000"},
      {sci(2147483648LL, 0), "01 01 0000000000000004 00000080 00 00000000"},
      {sci(-2147483649LL, 0), "01 FF 0000000000000004 01000080 00 00000000"},
      {sci(10000000000LL, 0), "01 01 0000000000000005 00E40B5402 00 00000000"},
      {sci(1, 2147483648LL), "00 00000001 01 01 0000000000000004 00000080"},
      {sci(1, INT32_MIN), "00 00000001 00 80000000"},
      {sci(1, INT64_MIN), "00 00000001 01 FF 0000000000000008 0000000000000080"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::encode(c.x), hex(c.bytes)) << c.bytes;
    const auto back = base::decode<Scientific>(hex(c.bytes));
    ASSERT_TRUE(back.ok()) << c.bytes;
    // Compared by field, so 150e-2 may not come back as the equal number 15e-1.
    EXPECT_PRED2(same, *back, c.x) << c.bytes;
  }
  EXPECT_EQ(base::encode(std::vector<Scientific>{}), hex("0000000000000000"));
  EXPECT_EQ(base::encode(std::vector<Scientific>{sci(15, -1)}),
            hex("0000000000000001 00 0000000F 00 FFFFFFFF"));
}

TEST(Binary, FormsNeverWritten) {
  struct Case {
    const char* bytes;
    Scientific want;
  };
  const Case cases[] = {
      // Any non-zero tag is the long form; any sign but 01 is negative.
      {"02 01 0000000000000001 07 00 00000000", sci(7, 0)},
      {"01 00 0000000000000001 07 00 00000000", sci(-7, 0)},
      {"01 01 0000000000000000 00 00000000", sci(0, 0)},
      // Zero bytes at the top, and an exponent of 2^64 + 5 wrapping to 5.
      {"01 01 0000000000000003 070000 01 01 0000000000000009 050000000000000001", sci(7, 5)},
      // A negative count reads as no bytes.
      {"01 01 FFFFFFFFFFFFFFFF 00 00000002", sci(0, 2)},
  };
  // These are only decoded, as encoding the result gives other bytes: sci(7, 0) is written with
  // tag 00.
  for (const auto& c : cases) {
    const auto got = base::decode<Scientific>(hex(c.bytes));
    ASSERT_TRUE(got.ok()) << c.bytes << " " << got.error();
    EXPECT_PRED2(same, *got, c.want) << c.bytes;
  }
}

TEST(Binary, TruncatedAndForged) {
  // Both fields need the long form, 15 and 14 bytes, so the cuts fall inside every part of each.
  const ByteString full = base::encode(sci(10000000000LL, 2147483648LL));
  for (std::size_t n = 0; n < full.size(); ++n) {
    const auto got = base::decode<Scientific>(full.take(n));
    ASSERT_FALSE(got.ok()) << n;
    EXPECT_EQ(got.error(), "not enough bytes") << n;
  }
  // A count far beyond the bytes present allocates nothing and fails.
  const auto forged = base::decode<Scientific>(hex("01 01 7FFFFFFFFFFFFFFF 0102"));
  ASSERT_FALSE(forged.ok());
  EXPECT_EQ(forged.error(), "not enough bytes");
  const auto list = base::decode<std::vector<Scientific>>(hex("7FFFFFFFFFFFFFFF 00"));
  EXPECT_FALSE(list.ok());
}

QX_PROPERTY(Binary, RoundTrip) {
  const Scientific x = Scientific(*genCoefficient(), *rc::gen::arbitrary<std::int64_t>());
  const auto back = base::decode<Scientific>(base::encode(x));
  RC_ASSERT(back.ok());
  RC_ASSERT(same(*back, x));
  // The known value sits between two copies of x: if an element consumed too many or too few
  // bytes, the third would no longer match.
  const std::vector<Scientific> xs = {x, sci(15, -1), x};
  const auto list = base::decode<std::vector<Scientific>>(base::encode(xs));
  RC_ASSERT(list.ok());
  RC_ASSERT(list->size() == 3u);
  RC_ASSERT(same((*list)[2], x));
}

QX_PROPERTY(Binary, RandomBytesNeverCrash) {
  std::vector<std::uint8_t> bytes = *rc::gen::arbitrary<std::vector<std::uint8_t>>();
  const auto got = base::decode<Scientific>(ByteString(std::span<const std::uint8_t>(bytes)));
  if (got.ok()) RC_ASSERT(got.consumed() <= bytes.size());
}

}  // namespace
