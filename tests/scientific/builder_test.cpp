// Builder renderings: the byte builder, the text builder and formatScientific write the same
// characters for every format and number of decimals.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>
#include <string>

#include "Data/ByteString/Builder/Scientific.hpp"
#include "Data/Text/Lazy/Builder/Scientific.hpp"
#include "qxbase/Text.hpp"
#include "scientific/Support.hpp"
#include "support/Property.hpp"

namespace {

using namespace scientific_test;
namespace DS = Data::Scientific;
namespace BB = Data::ByteString::Builder::Scientific;
namespace TB = Data::Text::Lazy::Builder::Scientific;
using DS::FPFormat;

std::string bytesOf(const base::Builder& b) { return b.toByteString().toString(); }
std::string textOf(const base::TextBuilder& b) { return std::string(b.toText().view()); }

// Takes formatScientific as the reference for both builders, so it proves agreement only; the
// literal texts in the Examples test pin the characters themselves.
void allAgree(const Scientific& x) {
  for (auto f : {FPFormat::Exponent, FPFormat::Fixed, FPFormat::Generic}) {
    // The empty optional and -1 are separate cases: the first sets no number of decimals, the
    // second passes a negative one.
    for (std::optional<std::int64_t> k :
         {std::optional<std::int64_t>(), std::optional<std::int64_t>(-1),
          std::optional<std::int64_t>(0), std::optional<std::int64_t>(1),
          std::optional<std::int64_t>(2), std::optional<std::int64_t>(5)}) {
      const std::string want = DS::formatScientific(f, k, x);
      EXPECT_EQ(bytesOf(BB::formatScientificBuilder(f, k, x)), want) << want;
      EXPECT_EQ(textOf(TB::formatScientificBuilder(f, k, x)), want) << want;
    }
  }
  EXPECT_EQ(bytesOf(BB::scientificBuilder(x)), base::show(x));
  EXPECT_EQ(textOf(TB::scientificBuilder(x)), base::show(x));
}

TEST(Builder, AgreesOnTheFormattingTable) {
  // Includes values whose digit count grows on rounding (9.99 to one decimal is 10.0), ties such
  // as 2.5 to no decimals, and numbers on both sides of 10^7 and of 0.1.
  for (const Scientific& x :
       {sci(0, 5), sci(1, 0), sci(15, -1), sci(25, -1), sci(123456, -3), sci(999, -2), sci(96, -2),
        sci(5, -1), sci(1, -1), sci(1, -2), sci(5, -2), sci(7, -2), sci(15, -3), sci(1234567, 0),
        sci(1, 7), sci(12345678, 0), sci(-15, -1), sci(-1, -2)})
    allAgree(x);
}

TEST(Builder, Examples) {
  EXPECT_EQ(bytesOf(BB::scientificBuilder(sci(-15, -1))), "\x2D\x31\x2E\x35");
  EXPECT_EQ(bytesOf(BB::scientificBuilder(sci(0, -4))), "0.0");
  EXPECT_EQ(bytesOf(BB::scientificBuilder(sci(1, -2))), "1.0e-2");
  EXPECT_EQ(bytesOf(BB::scientificBuilder(sci(1, 7))), "1.0e7");
  // The value is 123.456, and the dropped 6 rounds the second decimal up.
  EXPECT_EQ(bytesOf(BB::formatScientificBuilder(FPFormat::Fixed, 2, sci(123456, -3))), "123.46");
  // 9.99 rounds to 10, which moves the exponent from 0 to 1. The exponent format keeps one decimal
  // even when asked for none.
  EXPECT_EQ(bytesOf(BB::formatScientificBuilder(FPFormat::Exponent, 0, sci(999, -2))), "1.0e1");
  // -0.01 rounds to zero but keeps its sign, and with no decimals the point goes too.
  EXPECT_EQ(textOf(TB::formatScientificBuilder(FPFormat::Fixed, 0, sci(-1, -2))), "-0");
  EXPECT_EQ(bytesOf(BB::formatScientificBuilder(FPFormat::Fixed, std::nullopt, sci(1, -1000000))),
            "0." + std::string(999999, '0') + "1");
}

// A rendering too long to hold is refused before the builder is written to, naming the
// builder's operation.
TEST(Builder, RenderingsTooLongToHoldAreRefused) {
  // 2^62 is above the limit of 2^60 characters that expectTooLong looks for in the message.
  const std::int64_t huge = std::int64_t{1} << 62;
  // The length comes from trailing zeros in the first case, from zeros after the point in the
  // second, and from the requested decimals in the last two.
  for (const auto& [f, k, x] :
       std::vector<std::tuple<FPFormat, std::optional<std::int64_t>, Scientific>>{
           {FPFormat::Fixed, std::nullopt, sci(1, huge)},
           {FPFormat::Fixed, std::nullopt, sci(-3, -huge)},
           {FPFormat::Fixed, huge, sci(15, -1)},
           {FPFormat::Exponent, huge, sci(15, -1)}}) {
    // The builder is never turned into bytes here, so the exception has to come from the call that
    // makes it.
    expectTooLong([&] { (void)BB::formatScientificBuilder(f, k, x); },
                  "Data.ByteString.Builder.Scientific.formatScientificBuilder");
    expectTooLong([&] { (void)TB::formatScientificBuilder(f, k, x); },
                  "Data.Text.Lazy.Builder.Scientific.formatScientificBuilder");
  }
  // The same huge exponents are fine when the output stays short: here only the exponent's own
  // digits are written, and below a single decimal is kept.
  EXPECT_EQ(bytesOf(BB::scientificBuilder(sci(1, huge))), "1.0e4611686018427387904");
  EXPECT_EQ(textOf(TB::formatScientificBuilder(FPFormat::Fixed, 1, sci(1, -huge))), "0.0");
}

QX_PROPERTY(Builder, AgreesOnRandomValues) {
  const Scientific x = *genScientific(30);
  for (auto f : {FPFormat::Exponent, FPFormat::Fixed, FPFormat::Generic}) {
    const bool all = *rc::gen::arbitrary<bool>();
    const std::int64_t decimals = *rc::gen::inRange<std::int64_t>(-2, 12);
    // Drawn anew for each format. The upper bound of inRange is exclusive, so decimals run from -2
    // to 11.
    const std::optional<std::int64_t> k =
        all ? std::nullopt : std::optional<std::int64_t>(decimals);
    const std::string want = DS::formatScientific(f, k, x);
    RC_ASSERT(bytesOf(BB::formatScientificBuilder(f, k, x)) == want);
    RC_ASSERT(textOf(TB::formatScientificBuilder(f, k, x)) == want);
  }
}

}  // namespace
