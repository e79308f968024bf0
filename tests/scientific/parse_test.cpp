// Reading from text: the grammar, the parses offered with and without an exponent, the
// reading table with white space, parentheses and lists, hostile input, and read of show.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qxbase/ByteString.hpp"
#include "qxbase/Text.hpp"
#include "scientific/Support.hpp"
#include "support/Property.hpp"

namespace {

using namespace scientific_test;
namespace DS = Data::Scientific;

// Every parse of scientificP from the start of s, as (value, rest).
std::vector<std::pair<Scientific, std::string>> parses(std::string_view s) {
  std::vector<std::pair<Scientific, std::string>> out;
  for (auto& [x, rest] : base::read::toReadS(DS::scientificP(), 0, s))
    out.emplace_back(std::move(x), std::string(rest));
  return out;
}

// The whole-text read: the one parse that leaves only white space.
std::optional<Scientific> whole(std::string_view s) { return base::readMaybe<Scientific>(s); }

TEST(Parse, WholeTexts) {
  struct Case {
    const char* text;
    Scientific want;
  };
  const Case cases[] = {
      {"1.5", sci(15, -1)},
      {"1.50", sci(150, -2)},
      {"00012", sci(12, 0)},
      {"+7", sci(7, 0)},
      {"-0", sci(0, 0)},
      {"1.5e3", sci(15, 2)},
      {"1e+5", sci(1, 5)},
      {"1E-5", sci(1, -5)},
      {"2.5e-3", sci(25, -4)},
      {"0.000", sci(0, -3)},
      {"-0.0", sci(0, -1)},
      {"-12.34", sci(-1234, -2)},
      {"1e5", sci(1, 5)},
      {"1e0005", sci(1, 5)},
      {"  2.5", sci(25, -1)},
      {"(1.5)", sci(15, -1)},
      {"((1.5))", sci(15, -1)},
      {"( -1.5 )", sci(-15, -1)},
      {"(-1.5)", sci(-15, -1)},
      {"1e9223372036854775807", sci(1, INT64_MAX)},
      {"1.5e-9223372036854775807", sci(15, INT64_MIN)},
      {"123456789012345678901234567890", sci(big("123456789012345678901234567890"), 0)},
  };
  for (const auto& c : cases) {
    const auto got = whole(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_PRED2(same, *got, c.want) << c.text;
  }
}

TEST(Parse, NoWholeRead) {
  for (const char* s : {"1e", "1e+", "1e-", "5.", ".5", "1.e5", "- 5", "+-5", "--5", "", "e5",
                        "1 .5", "1.5x", "\xd9\xa3", "1\xd9\xa3", "(1.5", "1.5)", "1,5",
                        // An exponent beyond the 64-bit range, alone or added to the fraction's.
                        "1e9223372036854775808", "1e-9223372036854775809",
                        "1.55e-9223372036854775807", "1e99999999999999999999999"})
    EXPECT_FALSE(whole(s).has_value()) << s;
}

TEST(Parse, Alternatives) {
  using P = std::vector<std::pair<Scientific, std::string>>;
  const auto check = [](std::string_view s, const P& want) {
    const P got = parses(s);
    ASSERT_EQ(got.size(), want.size()) << s;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_PRED2(same, got[i].first, want[i].first) << s;
      EXPECT_EQ(got[i].second, want[i].second) << s;
    }
  };
  check("1e5", {{sci(1, 0), "e5"}, {sci(1, 5), ""}});
  check("1e", {{sci(1, 0), "e"}});
  check("1e+", {{sci(1, 0), "e+"}});
  check("1e-", {{sci(1, 0), "e-"}});
  check("5.", {{sci(5, 0), "."}});
  check(".5", {});
  check("1.e5", {{sci(1, 0), ".e5"}});
  check("- 5", {});
  check("+-5", {});
  check(" 5", {});  // the rule itself skips no white space
  check("12ab", {{sci(12, 0), "ab"}});
  check("7 ", {{sci(7, 0), " "}});
  check("1\xd9\xa3", {{sci(1, 0), "\xd9\xa3"}});
  check("1e99999999999999999999", {{sci(1, 0), "e99999999999999999999"}});
}

// The stored exponent is the exponent plus the fraction's, exactly: every text whose sum fits
// 64 bits reads, the least value -2^63 included, and the sums one beyond either end do not,
// through every reading entry point.
TEST(Parse, ExponentsAtTheEdgesOfTheMachineRange) {
  struct Case {
    const char* text;
    std::optional<Scientific> want;
  };
  const Case cases[] = {
      {"1e9223372036854775807", sci(1, INT64_MAX)},
      {"1e9223372036854775808", std::nullopt},
      {"1e-9223372036854775808", sci(1, INT64_MIN)},
      {"10e-9223372036854775808", sci(10, INT64_MIN)},
      {"-7E-9223372036854775808", sci(-7, INT64_MIN)},
      {"1e-0009223372036854775808", sci(1, INT64_MIN)},
      {"1e-9223372036854775809", std::nullopt},
      {"1.5e-9223372036854775807", sci(15, INT64_MIN)},
      {"1.5e-9223372036854775808", std::nullopt},
      {"1.5e9223372036854775808", sci(15, INT64_MAX)},
      {"1.5e+9223372036854775809", std::nullopt},
      {"0.01e9223372036854775809", sci(1, INT64_MAX)},
      {"1e18446744073709551615", std::nullopt},
      {"1e-18446744073709551616", std::nullopt},
  };
  // The one value of a reading that leaves nothing over.
  const auto one = [](const auto& rs) {
    std::optional<std::decay_t<decltype(rs[0].first)>> found;
    for (const auto& [x, rest] : rs)
      if (rest.empty()) found = x;
    return found;
  };
  const auto agree = [](const std::optional<Scientific>& got,
                        const std::optional<Scientific>& want) {
    return got.has_value() == want.has_value() && (!got || same(*got, *want));
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    EXPECT_PRED2(agree, whole(text), c.want) << text;
    EXPECT_PRED2(agree, one(base::reads<Scientific>(text)), c.want) << text;
    EXPECT_PRED2(agree, one(base::readsPrec<Scientific>(11, "(" + text + ")")), c.want) << text;
    EXPECT_PRED2(agree, whole(base::Text(text).view()), c.want) << text;
    EXPECT_PRED2(agree, whole(base::ByteString(text).view()), c.want) << text;
    // The rule itself: the parse without the exponent always, the one with it when it fits.
    const auto ps = parses(text);
    ASSERT_EQ(ps.size(), c.want ? 2u : 1u) << text;
    EXPECT_EQ(ps[0].second, text.substr(text.find_first_of("eE"))) << text;
    if (c.want) {
      EXPECT_PRED2(same, ps[1].first, *c.want) << text;
      EXPECT_EQ(ps[1].second, "") << text;
      EXPECT_PRED2(same, base::readOrRaise<Scientific>(" " + text + " "), *c.want) << text;
      const auto list = one(base::readList<Scientific>("[" + text + ",2]"));
      ASSERT_TRUE(list.has_value()) << text;
      EXPECT_PRED2(same, (*list)[0], *c.want) << text;
    }
  }
}

TEST(Parse, ReadingTable) {
  EXPECT_EQ(base::readsPrec<Scientific>(11, "-1.5").size(), 1u);
  EXPECT_PRED2(same, base::readsPrec<Scientific>(11, "-1.5")[0].first, sci(-15, -1));
  const auto lists = base::readList<Scientific>("[1.5, -2e3]");
  std::vector<Scientific> got;
  for (const auto& [xs, rest] : lists)
    if (rest.empty()) got = xs;
  ASSERT_EQ(got.size(), 2u);
  EXPECT_PRED2(same, got[0], sci(15, -1));
  EXPECT_PRED2(same, got[1], sci(-2, 3));
}

TEST(Parse, RendersAndReadsBack) {
  EXPECT_PRED2(same, *whole(base::show(sci(150, -2))), sci(15, -1));
  EXPECT_PRED2(same, *whole(base::show(sci(1, -2))), sci(10, -3));
}

TEST(Parse, HostileInput) {
  // Deep parentheses, a long run of digits and a long exponent read without trouble.
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_PRED2(same, *whole(deep), sci(1, 0));
  EXPECT_FALSE(whole(std::string(100000, '(') + "1").has_value());
  const std::string digits(200000, '7');
  const auto longNumber = whole(digits + "." + digits);
  ASSERT_TRUE(longNumber.has_value());
  EXPECT_EQ(longNumber->base10Exponent(), -200000);
  EXPECT_EQ(whole("1e" + std::string(100000, '0') + "3")->base10Exponent(), 3);
}

QX_PROPERTY(Parse, ReadOfShowIsIdentity) {
  const Scientific x = *genScientific(1000);
  const auto back = whole(base::show(x));
  RC_ASSERT(back.has_value());
  RC_ASSERT(*back == x);
}

QX_PROPERTY(Parse, ReadOfEveryFormatIsTheValue) {
  const Scientific x = *genScientific(30);
  for (auto f : {DS::FPFormat::Exponent, DS::FPFormat::Fixed, DS::FPFormat::Generic}) {
    const auto back = whole(DS::formatScientific(f, std::nullopt, x));
    RC_ASSERT(back.has_value());
    RC_ASSERT(*back == x);
  }
}

// Whole texts of any shape (leading zeros, long digit runs on either side of the point, any
// exponent, white space and parentheses around) read as the digit-by-digit accumulation the
// grammar describes: coefficient v * 10 + d over every digit, exponent minus the number of
// fraction digits plus the exponent's value, read only when that fits 64 bits.
QX_PROPERTY(Parse, WholeReadsAgreeWithDigitByDigitAccumulation) {
  const auto digitRun = [](int most) {
    return rc::gen::mapcat(rc::gen::inRange(1, most + 1), [](int n) {
      return rc::gen::container<std::string>(
          static_cast<std::size_t>(n),
          rc::gen::weightedOneOf<char>({{3, rc::gen::just('0')},
                                        {1, rc::gen::just('9')},
                                        {6, rc::gen::inRange('0', static_cast<char>('9' + 1))}}));
    });
  };
  const std::string sign = *rc::gen::element<std::string>("", "-", "+");
  const std::string intDigits = *digitRun(*rc::gen::element(5, 20, 45, 90));
  const bool hasFraction = *rc::gen::arbitrary<bool>();
  const std::string fraction = hasFraction ? *digitRun(*rc::gen::element(5, 20, 45, 90)) : "";
  const bool hasExponent = *rc::gen::arbitrary<bool>();
  const std::string expSign = *rc::gen::element<std::string>("", "-", "+");
  const std::string expDigits = *rc::gen::oneOf(
      digitRun(3), rc::gen::element<std::string>("9223372036854775807", "9223372036854775808",
                                                 "9223372036854775806", "18446744073709551616"));
  const int parens = *rc::gen::inRange(0, 3);
  const std::string text = std::string(static_cast<std::size_t>(parens), '(') + " " + sign +
                           intDigits + (hasFraction ? "." + fraction : "") +
                           (hasExponent ? "e" + expSign + expDigits : "") + " " +
                           std::string(static_cast<std::size_t>(parens), ')');
  Integer c(0);
  for (char d : intDigits + fraction) c = c * 10 + (d - '0');
  if (sign == "-") c = -c;
  __int128 e = -static_cast<__int128>(fraction.size());
  if (hasExponent) {
    __int128 x = 0;
    for (char d : expDigits) x = x * 10 + (d - '0');
    e = expSign == "-" ? e - x : e + x;
  }
  const auto got = whole(text);
  if (e < INT64_MIN || e > INT64_MAX) {
    RC_ASSERT(!got.has_value());
  } else {
    RC_ASSERT(got.has_value());
    RC_ASSERT(same(*got, sci(c, static_cast<std::int64_t>(e))));
  }
}

// The reading table reads a number that follows its white space directly by the rule at once
// and everything else by the general form (parentheses around white space and the rule): the
// two give the same parses in the same order, with the same rests, on any text.
QX_PROPERTY(Parse, TheReadingTableAgreesWithTheGeneralForm) {
  const std::string s =
      *rc::gen::container<std::string>(rc::gen::elementOf(std::string("00123456789+-.eE  ()x")));
  static const auto general = base::read::parens(base::read::skipSpaces().then(DS::scientificP()));
  for (int d : {0, 11}) {
    const auto want = base::read::toReadS(general, d, s);
    const auto got = base::readsPrec<Scientific>(d, s);
    RC_ASSERT(got.size() == want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      RC_ASSERT(same(got[i].first, want[i].first));
      RC_ASSERT(got[i].second.data() == want[i].second.data());
      RC_ASSERT(got[i].second.size() == want[i].second.size());
    }
  }
}

QX_PROPERTY(Parse, RandomTextNeverThrows) {
  const std::string s =
      *rc::gen::container<std::string>(rc::gen::elementOf(std::string("0123456789+-.eE ()[],x")));
  const auto got = parses(s);
  RC_ASSERT(got.size() <= 2u);
  (void)whole(s);
}

}  // namespace
