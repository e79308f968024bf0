// Rendering: exact texts of every basic instance, precedence and parentheses, escapes, the
// floating layout, the helpers for constructors, operators and records, and the lifted forms.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cfloat>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/TextSupport.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rational.hpp"
#include "qxbase/Text.hpp"
#include "support/Property.hpp"
#include "support/TestTypes.hpp"

using base::show;

namespace {

using testsupport::showAt;

TEST(Show, Integers) {
  struct Case {
    int d;
    std::int64_t x;
    const char* text;
  } cases[] = {
      {0, 0, "0"},
      {0, 5, "5"},
      {11, 5, "5"},
      {0, -5, "-5"},
      {6, -5, "-5"},
      {7, -5, "(-5)"},
      {11, -5, "(-5)"},
      {0, INT64_MIN, "-9223372036854775808"},
      {0, INT64_MAX, "9223372036854775807"},
  };
  for (const auto& c : cases) EXPECT_EQ(showAt(c.d, c.x), c.text) << c.x << " at " << c.d;
  EXPECT_EQ(show(std::uint64_t{18446744073709551615ULL}), "18446744073709551615");
  EXPECT_EQ(showAt(11, std::uint8_t{255}), "255");
  EXPECT_EQ(showAt(7, std::int8_t{-128}), "(-128)");
  EXPECT_EQ(show(short{-7}), "-7");
  EXPECT_EQ(show(true), "True");
  EXPECT_EQ(showAt(11, false), "False");
}

TEST(Show, Doubles) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int d;
    double x;
    const char* text;
  } cases[] = {
      {0, 0.0, "0.0"},
      {0, -0.0, "-0.0"},
      {7, -0.0, "(-0.0)"},
      {0, 1.0, "1.0"},
      {0, 0.1, "0.1"},
      {0, 0.5, "0.5"},
      {0, 0.01, "1.0e-2"},
      {0, 0.099999, "9.9999e-2"},
      {0, 100.0, "100.0"},
      {0, 123.456, "123.456"},
      {0, 1234567.0, "1234567.0"},
      {0, 9999999.0, "9999999.0"},
      {0, 9999999.5, "9999999.5"},
      {0, 1e7, "1.0e7"},
      {0, 12345678.0, "1.2345678e7"},
      {0, 1.2345e-5, "1.2345e-5"},
      {0, 1e22, "1.0e22"},
      {0, 5e-324, "5.0e-324"},
      {0, DBL_MAX, "1.7976931348623157e308"},
      {0, 0.30000000000000004, "0.30000000000000004"},
      {0, -1.5, "-1.5"},
      {6, -1.5, "-1.5"},
      {7, -1.5, "(-1.5)"},
      {11, 1.5, "1.5"},
      {0, inf, "Infinity"},
      {11, inf, "Infinity"},
      {0, -inf, "-Infinity"},
      {7, -inf, "(-Infinity)"},
      {0, std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {11, -std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(showAt(c.d, c.x), c.text) << c.x << " at " << c.d;
}

TEST(Show, Floats) {
  struct Case {
    float x;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {1e-2f, "1.0e-2"},
      {1.0f / 3.0f, "0.33333334"},
      {16777216.0f, "1.6777216e7"},
      {FLT_MAX, "3.4028235e38"},
      {-2.5f, "-2.5"},
      {1e-45f, "1.0e-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.x), c.text);
  EXPECT_EQ(showAt(7, -2.5f), "(-2.5)");
}

// The layout of the shortest digits, checked against an independent reading of the text.
QX_PROPERTY(Show, DoubleTextReadsBackAndFollowsTheLayout) {
  const double x = *texttest::genDouble();
  RC_PRE(std::isfinite(x));
  const std::string s = show(x);
  RC_ASSERT(std::strtod(s.c_str(), nullptr) == x);
  RC_ASSERT(std::signbit(std::strtod(s.c_str(), nullptr)) == std::signbit(x));
  const double a = std::fabs(x);
  const bool fixed = a == 0.0 || (a >= 0.1 && a < 1e7);
  RC_ASSERT((s.find('e') == std::string::npos) == fixed);
  const auto dot = s.find('.');
  RC_ASSERT(dot != std::string::npos);
  RC_ASSERT(dot + 1 < s.size() && s[dot + 1] >= '0' && s[dot + 1] <= '9');
  if (!fixed) RC_ASSERT(dot == (x < 0 ? 2u : 1u));  // one digit before the point
}

QX_PROPERTY(Show, FloatTextReadsBack) {
  const float x = *texttest::genFloat();
  RC_PRE(std::isfinite(x));
  const std::string s = show(x);
  RC_ASSERT(std::strtof(s.c_str(), nullptr) == x);
  const float a = std::fabs(x);
  RC_ASSERT((s.find('e') == std::string::npos) == (a == 0.0f || (a >= 0.1f && a < 1e7f)));
}

TEST(Show, Characters) {
  struct Case {
    char32_t c;
    const char* text;
  } cases[] = {
      {U'a', "'a'"},     {U' ', "' '"},           {U'\'', "'\\''"},
      {U'"', "'\"'"},    {U'\\', "'\\\\'"},       {U'\a', "'\\a'"},
      {U'\b', "'\\b'"},  {U'\t', "'\\t'"},        {U'\n', "'\\n'"},
      {U'\v', "'\\v'"},  {U'\f', "'\\f'"},        {U'\r', "'\\r'"},
      {0, "'\\0'"},      {0x1B, "'\\27'"},        {0x7F, "'\\127'"},
      {0xE9, "'\\233'"}, {0x1F600, "'\\128512'"}, {0x10FFFF, "'\\1114111'"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.c), c.text);
}

TEST(Show, Strings) {
  struct Case {
    std::string s;
    const char* text;
  } cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"a\"b", R"("a\"b")"},
      {"it's", R"("it's")"},
      {"back\\slash", R"("back\\slash")"},
      {"\t\a\b\f\v\r\n", R"("\t\a\b\f\v\r\n")"},
      {"\x01"
       "1",
       R"("\1\&1")"},
      {"\x01x", R"("\1x")"},
      {std::string("\0"
                   "9",
                   2),
       R"("\0\&9")"},
      {"\x7f", R"("\127")"},
      {"caf\xc3\xa9", R"("caf\233")"},
      {"\xc3\xa9"
       "1",
       R"("\233\&1")"},
      {"\xf0\x9f\x98\x80!", R"("\128512!")"},
      // Malformed UTF-8: each stray byte b is written as code point 0xDC00 + b.
      {"\xff", R"("\56575")"},
      {"a\xc3", R"("a\56515")"},
      {"\xc3"
       "5",
       R"("\56515\&5")"},
      {"\xc0\x80", R"("\56512\56448")"},
      {"\xed\xa0\x80", R"("\56557\56480\56448")"},
      {"\xf4\x90\x80\x80", R"("\56564\56464\56448\56448")"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.s), c.text) << c.text;
  EXPECT_EQ(show(std::string_view("x\n")), R"("x\n")");
  EXPECT_EQ(show(std::u32string(U"\u00e9"
                                "1")),
            R"("\233\&1")");
  EXPECT_EQ(showAt(11, std::string("a b")), R"("a b")");
}

TEST(Show, StructuredValues) {
  EXPECT_EQ(show(base::unit), "()");
  EXPECT_EQ(show(std::optional<int>()), "Nothing");
  EXPECT_EQ(showAt(11, std::optional<int>()), "Nothing");
  EXPECT_EQ(show(std::optional<int>(5)), "Just 5");
  EXPECT_EQ(showAt(10, std::optional<int>(5)), "Just 5");
  EXPECT_EQ(showAt(11, std::optional<int>(5)), "(Just 5)");
  EXPECT_EQ(show(std::optional<int>(-5)), "Just (-5)");
  EXPECT_EQ(show(std::optional<std::optional<int>>(std::optional<int>(1))), "Just (Just 1)");
  EXPECT_EQ(show(std::pair<int, std::string>(-1, "a")), R"((-1,"a"))");
  EXPECT_EQ(showAt(11, std::pair<int, bool>(1, true)), "(1,True)");
  EXPECT_EQ(show(std::tuple<int, bool, char32_t>(1, false, U'c')), "(1,False,'c')");
  EXPECT_EQ(show(std::vector<int>{}), "[]");
  EXPECT_EQ(show(std::vector<char32_t>{U'a', U'"', U'\u03bb'}), R"("a\"\955")");  // a string
  EXPECT_EQ(show(std::vector<char32_t>{}), R"("")");
  EXPECT_EQ(showAt(11, std::vector<int>{1, -2}), "[1,-2]");
  EXPECT_EQ(show(std::vector<std::vector<int>>{{1}, {}}), "[[1],[]]");
  EXPECT_EQ(show(std::vector<std::optional<double>>{0.1, std::nullopt}), "[Just 0.1,Nothing]");
}

TEST(Show, BaseTypes) {
  using base::Either;
  using base::These;
  EXPECT_EQ(show(Either<int, std::string>(base::Left(1))), "Left 1");
  EXPECT_EQ(show(Either<int, int>(base::Right(-2))), "Right (-2)");
  EXPECT_EQ(showAt(11, Either<int, int>(base::Left(1))), "(Left 1)");
  EXPECT_EQ(show(These<int, char32_t>(base::This(1))), "This 1");
  EXPECT_EQ(show(These<int, char32_t>(base::That(U'x'))), "That 'x'");
  EXPECT_EQ(show(These<int, char32_t>(-1, U'x')), "These (-1) 'x'");
  EXPECT_EQ(showAt(11, These<int, char32_t>(1, U'x')), "(These 1 'x')");

  EXPECT_EQ(show(base::List<int>{1, 2, 3}), "[1,2,3]");
  EXPECT_EQ(show(base::List<int>{}), "[]");
  const base::NonEmpty<int> ne(-1, base::List<int>{2, 3});
  EXPECT_EQ(show(ne), "-1 :| [2,3]");
  EXPECT_EQ(showAt(5, ne), "-1 :| [2,3]");
  EXPECT_EQ(showAt(6, ne), "(-1 :| [2,3])");
  EXPECT_EQ(show(std::optional<base::NonEmpty<int>>(base::NonEmpty<int>(1))), "Just (1 :| [])");

  const base::Integer big = base::Integer::fromString("-123456789012345678901234567890").value();
  EXPECT_EQ(show(big), "-123456789012345678901234567890");
  EXPECT_EQ(showAt(7, big), "(-123456789012345678901234567890)");
  EXPECT_EQ(showAt(11, big.abs()), "123456789012345678901234567890");
  EXPECT_EQ(show(base::Rational(3, 4)), "3 % 4");
  EXPECT_EQ(show(base::Rational(6, -8)), "(-3) % 4");
  EXPECT_EQ(showAt(7, base::Rational(3, 4)), "3 % 4");
  EXPECT_EQ(showAt(8, base::Rational(3, 4)), "(3 % 4)");
  EXPECT_EQ(show(std::optional<base::Rational>(base::Rational(5))), "Just (5 % 1)");
}

struct Point {
  int x;
  std::optional<int> y;
};

TEST(Show, Helpers) {
  std::string s;
  base::showCon(11, s, "Unit");
  EXPECT_EQ(s, "Unit");  // no arguments: never parenthesised
  s.clear();
  base::showCon(10, s, "SMGen", std::uint64_t{1}, std::uint64_t{3});
  EXPECT_EQ(s, "SMGen 1 3");
  s.clear();
  base::showCon(11, s, "P", -1, std::optional<int>(2));
  EXPECT_EQ(s, "(P (-1) (Just 2))");

  const Point p{-1, 2};
  for (auto [d, text] : {std::pair{10, "Point {x = -1, y = Just 2}"},
                         std::pair{11, "(Point {x = -1, y = Just 2})"}}) {
    s.clear();
    base::showRecord(d, s, "Point", base::showField("x", p.x), base::showField("y", p.y));
    EXPECT_EQ(s, text);
  }

  for (auto [d, text] : {std::pair{9, "1 :+ (-2)"}, std::pair{10, "(1 :+ (-2))"}}) {
    s.clear();
    base::showInfix(d, 9, ":+", 1, -2, s);
    EXPECT_EQ(s, text);
  }
  s.clear();
  base::showParen(true, s, [](std::string& o) { o += "x"; });
  EXPECT_EQ(s, "(x)");
  s.clear();
  base::showListWith([](int x, std::string& o) { o += std::to_string(x * 2); },
                     std::vector<int>{1, 2}, s);
  EXPECT_EQ(s, "[2,4]");
}

TEST(Show, LiftedFormsUseTheGivenRenderers) {
  int listCalls = 0;
  auto sp = [](int d, int x, std::string& o) {
    o += "<" + std::to_string(x) + "@" + std::to_string(d) + ">";
  };
  auto sl = [&](const auto&, std::string& o) {
    ++listCalls;
    o += "LIST";
  };
  std::string s;
  base::liftShowsPrec(sp, sl, 11, std::optional<int>(5), s);
  EXPECT_EQ(s, "(Just <5@11>)");
  s.clear();
  base::liftShowsPrec(sp, sl, 0, std::vector<int>{1}, s);
  EXPECT_EQ(s, "LIST");
  EXPECT_EQ(listCalls, 1);
  s.clear();
  base::liftShowsPrec(sp, sl, 0, std::pair<std::string, int>("k", 7), s);
  EXPECT_EQ(s, R"(("k",<7@0>))");
  s.clear();
  base::liftShowsPrec2(sp, sl, sp, sl, 0, base::These<int, int>(1, 2), s);
  EXPECT_EQ(s, "These <1@11> <2@11>");
  s.clear();
  base::liftShowList(sp, sl, std::vector<std::optional<int>>{3, std::nullopt}, s);
  EXPECT_EQ(s, "[Just <3@11>,Nothing]");
  // Handed the types' own renderers, the lifted form writes the ordinary text.
  s.clear();
  base::liftShowsPrec(base::ShowsPrecFn{}, base::ShowListFn{}, 11,
                      base::Either<int, int>(base::Right(-4)), s);
  EXPECT_EQ(s, showAt(11, base::Either<int, int>(base::Right(-4))));
}

// ---------------------------------------------------------------------------------------
// The C++ spellings of the tables: std::hash, operator<< and fmt::formatter.

// Only the project's own types take them; std's types keep their own specialisations.
static_assert(base::InteropHashable<base::Integer> && base::InteropShow<base::Integer>);
static_assert(base::InteropHashable<base::Text> && base::InteropShow<base::Text>);
static_assert(base::InteropShow<base::List<int>> && base::InteropShow<base::NonEmpty<int>>);
static_assert(!base::InteropHashable<std::string> && !base::InteropShow<std::string>);
static_assert(!base::InteropShow<std::vector<int>> && !base::InteropShow<std::optional<int>>);
// An element without a table: the container has no spelling either.
struct NoTables {};
static_assert(!base::InteropShow<base::List<NoTables>>);
static_assert(!base::InteropHashable<base::Either<NoTables, int>>);

template <class T>
std::string streamed(const T& x) {
  std::ostringstream os;
  os << x;
  return os.str();
}

TEST(Interop, StdHashIsTheTablesHash) {
  const base::Integer big = base::Integer::fromString("123456789012345678901234567890").value();
  EXPECT_EQ(std::hash<base::Integer>{}(big), static_cast<std::size_t>(base::hash(big)));
  EXPECT_EQ(std::hash<base::Integer>{}(base::Integer(-7)),
            static_cast<std::size_t>(base::hashWithSalt(base::defaultSalt, base::Integer(-7))));
  const base::Rational half(base::Integer(1), base::Integer(2));
  EXPECT_EQ(std::hash<base::Rational>{}(half), static_cast<std::size_t>(base::hash(half)));
  const base::Text t("snow");
  EXPECT_EQ(std::hash<base::Text>{}(t), static_cast<std::size_t>(base::hash(t)));
  const base::ByteString b("\x01\x02", 2);
  EXPECT_EQ(std::hash<base::ByteString>{}(b), static_cast<std::size_t>(base::hash(b)));
  const auto xs = base::List<int>::fromVector({3, 1, 2});
  EXPECT_EQ(std::hash<base::List<int>>{}(xs), static_cast<std::size_t>(base::hash(xs)));
  const base::Either<int, std::string> e = base::Right(std::string("r"));
  EXPECT_EQ((std::hash<base::Either<int, std::string>>{}(e)),
            static_cast<std::size_t>(base::hash(e)));
}

TEST(Interop, ProjectTypesKeyStdUnorderedContainers) {
  // Keys beyond 64 bits, so that the big-number form is hashed too.
  const base::Integer scale = base::Integer::fromString("1" + std::string(30, '0')).value();
  std::unordered_map<base::Integer, int> counts;
  for (int i = 0; i < 100; ++i) ++counts[base::Integer(i % 7) * scale];
  EXPECT_EQ(counts.size(), 7u);
  EXPECT_EQ(counts.at(base::Integer(0)), 15);
  std::unordered_set<base::Text> words{base::Text("a"), base::Text("b"), base::Text("a")};
  EXPECT_EQ(words.size(), 2u);
  EXPECT_TRUE(words.contains(base::Text("b")));
}

TEST(Interop, StreamAndFormatWriteTheRenderedText) {
  const auto xs = base::List<int>::fromVector({1, -2, 3});
  const base::Either<int, base::Integer> l = base::Left(-4);
  const base::NonEmpty<int> ne(1, base::List<int>::fromVector({2}));
  const base::Rational r(base::Integer(-3), base::Integer(4));
  struct Case {
    std::string streamed, formatted, shown;
  };
  const std::vector<Case> cases{
      {streamed(xs), fmt::format("{}", xs), show(xs)},
      {streamed(l), fmt::format("{}", l), show(l)},
      {streamed(ne), fmt::format("{}", ne), show(ne)},
      {streamed(r), fmt::format("{}", r), show(r)},
      {streamed(base::Integer(-12)), fmt::format("{}", base::Integer(-12)), "-12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.streamed, c.shown);
    EXPECT_EQ(c.formatted, c.shown);
  }
  EXPECT_EQ(show(xs), "[1,-2,3]");
  EXPECT_EQ(fmt::format("<{}|{}>", xs, base::Integer(5)), "<[1,-2,3]|5>");
}

// The format options of a string argument apply to the text form: fill (any character, a '.'
// too), alignment and width (also as an argument); one a string refuses is refused.
TEST(Interop, FormatTakesTheOptionsOfAString) {
  const base::Integer n(-12);
  const auto xs = base::List<int>::fromVector({1, 2});
  struct Case {
    std::string formatted, expected;
  };
  const std::vector<Case> cases{
      {fmt::format("{:>8}", n), "     -12"},
      {fmt::format("{:*<6}", n), "-12***"},
      {fmt::format("{:_^9}", xs), "__[1,2]__"},
      {fmt::format("{:>{}}", xs, 7), "  [1,2]"},
      {fmt::format("{:2}", n), "-12"},  // a width below the length cuts nothing
      {fmt::format("{:s}", n), "-12"},
      {fmt::format("{:.<6}", n), "-12..."},
      {fmt::format("{:.^{}}", xs, 9), "..[1,2].."},
      {fmt::format("{:\xC3\xA9>5}", n), "\xC3\xA9\xC3\xA9-12"},
      {fmt::format("{:<}|{:>}", n, n), "-12|-12"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.formatted, c.expected);
  for (const char* spec : {"{:d}", "{:x}", "{:+}", "{:08}"})
    EXPECT_THROW((void)fmt::format(fmt::runtime(spec), n), fmt::format_error) << spec;
}

// A precision would cut the text form of a value that is not text short (123456 as "12", the
// rational 1 % 3 as "1 %"): it is refused, as a literal format string at compile time
// (tests/base/compile_fail/) and under fmt::runtime with fmt::format_error, whatever the
// fill, alignment and width around it and also when it is an argument.
TEST(Interop, PrecisionIsRefusedForValuesThatAreNotText) {
  const base::Integer n(123456);
  const base::Rational third(base::Integer(1), base::Integer(3));
  const auto xs = base::List<int>::fromVector({123, 456});
  const base::Either<int, base::Text> e = base::Right(base::Text("abc"));
  const std::vector<std::string> specs{"{:.2}",    "{:.0}",    "{:>8.2}", "{:*^10.3}", "{:..2}",
                                       "{:.<8.2}", "{:10.2s}", "{:.{}}",  "{:>{}.{}}"};
  const auto format = [](const std::string& spec, const auto& x) {
    return fmt::format(fmt::runtime(spec), x, 8, 2);
  };
  for (const auto& spec : specs) {
    EXPECT_THROW((void)format(spec, n), fmt::format_error) << spec;
    EXPECT_THROW((void)format(spec, third), fmt::format_error) << spec;
    EXPECT_THROW((void)format(spec, xs), fmt::format_error) << spec;
    EXPECT_THROW((void)format(spec, e), fmt::format_error) << spec;
  }
  std::string message;
  try {
    (void)format("{:.2}", n);
  } catch (const fmt::format_error& err) {
    message = err.what();
  }
  EXPECT_EQ(message, "precision is for text only: it would cut this value's text form short");
  // Without a precision the same options print the whole number.
  EXPECT_EQ(format("{:>8}", n), "  123456");
  EXPECT_EQ(format("{:.>{}}", third), "...1 % 3");
}

// Text renders as its string literal and hashes as its bytes; operator<< and fmt write its
// characters as a string argument, not the quoted form, and a precision cuts them.
TEST(Interop, TextPrintsAndFormatsItsCharacters) {
  const base::Text t("a\"\xC3\xA9");
  EXPECT_EQ(show(t), "\"a\\\"\\233\"");
  EXPECT_EQ(streamed(t), "a\"\xC3\xA9");
  EXPECT_EQ(fmt::format("[{}|{:>4}|{:.1}]", t, t, t), "[a\"\xC3\xA9| a\"\xC3\xA9|a]");
  // A precision counts characters: the two bytes of the third are kept whole.
  EXPECT_EQ(fmt::format("[{:.<6.2}|{:.{}}]", t, t, 3), "[a\"....|a\"\xC3\xA9]");
  EXPECT_EQ(streamed(base::Text()) + fmt::format("{:.0}", t), "");
  EXPECT_EQ(show(std::vector<base::Text>{base::Text("x"), base::Text()}), "[\"x\",\"\"]");
  // Inside another value a text is part of that value's text form: quoted, and no precision.
  const base::List<base::Text> ts{base::Text("\xC3\xA9")};
  EXPECT_EQ(streamed(ts), "[\"\\233\"]");
  EXPECT_EQ(fmt::format("{}", ts), streamed(ts));
  EXPECT_THROW((void)fmt::format(fmt::runtime("{:.1}"), ts), fmt::format_error);
}

// Inside a range or tuple that fmt formats (fmt/ranges.h), a value prints its text form as it
// stands, as at the top level and as a number does: fmt quotes the strings among the elements,
// and a number, a rational, a list or a map is not one. A text is quoted and escaped there
// exactly as a std::string is; options given for the elements ("{::>4}") apply to each.
TEST(Interop, FormatInsideStdContainersQuotesOnlyText) {
  using base::Integer;
  using base::Text;
  const base::Rational r(Integer(-1), Integer(3));
  const base::List<Text> ts{Text("x")};
  const auto m = base::Map<int, Text>::singleton(1, Text("a"));
  const Text odd("a\"\n\xC3\xA9");
  const std::string oddString = "a\"\n\xC3\xA9";
  struct Case {
    std::string formatted, expected;
  };
  const std::vector<Case> cases{
      {fmt::format("{}", std::vector<Integer>{1, -23}), "[1, -23]"},
      {fmt::format("{}", std::vector<Integer>{1, -23}),
       fmt::format("{}", std::vector<long>{1, -23})},
      {fmt::format("{}", std::vector<base::Rational>{r, r}), "[(-1) % 3, (-1) % 3]"},
      {fmt::format("{}", std::vector<base::List<Text>>{ts}), "[[\"x\"]]"},
      {fmt::format("{}", std::vector<base::Map<int, Text>>{m}), "[fromList [(1,\"a\")]]"},
      {fmt::format("{}", std::vector<std::vector<Integer>>{{1}, {-2, 3}}), "[[1], [-2, 3]]"},
      {fmt::format("{}", std::set<Integer>{2, -1}), "{-1, 2}"},
      {fmt::format("{}", std::map<Integer, base::List<Text>>{{7, ts}}), "{7: [\"x\"]}"},
      {fmt::format("{}", std::map<int, base::Rational>{{1, r}}), "{1: (-1) % 3}"},
      {fmt::format("{}", std::pair<Integer, base::Rational>{-4, r}), "(-4, (-1) % 3)"},
      {fmt::format("{}", std::tuple<Integer, base::List<Text>, std::string>{5, ts, "s"}),
       "(5, [\"x\"], \"s\")"},
      {fmt::format("{}", std::vector<std::pair<Integer, base::Map<int, Text>>>{{0, m}}),
       "[(0, fromList [(1,\"a\")])]"},
      // Texts, quoted and escaped as std::strings are.
      {fmt::format("{}", std::vector<Text>{Text("x"), odd}), "[\"x\", \"a\\\"\\n\xC3\xA9\"]"},
      {fmt::format("{}", std::vector<Text>{Text("x"), odd}),
       fmt::format("{}", std::vector<std::string>{"x", oddString})},
      {fmt::format("{}", std::set<Text>{Text("b"), Text("a")}), "{\"a\", \"b\"}"},
      {fmt::format("{}", std::vector<std::vector<Text>>{{odd}}),
       fmt::format("{}", std::vector<std::vector<std::string>>{{oddString}})},
      // Options for the elements: padded, never quoted, as for std::string and long.
      {fmt::format("{::>4}", std::vector<Integer>{1, -23}), "[   1,  -23]"},
      {fmt::format("{::>4}", std::vector<Integer>{1, -23}),
       fmt::format("{::>4}", std::vector<long>{1, -23})},
      {fmt::format("{::*<3}", std::vector<Text>{Text("x")}), "[x**]"},
      {fmt::format("{::.1}", std::vector<Text>{Text("xy"), odd}), "[x, a]"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].formatted, cases[i].expected) << "case " << i;
  // fmt 9.1 writes the elements of a std::pair or std::tuple, and so a std::map's keys and
  // values, with a formatter it neither parses nor sets to quoting, as it writes fmt::to_string:
  // a text is its characters there, a std::string is quoted.
  EXPECT_EQ(fmt::format("{}", std::map<Text, Integer>{{Text("k"), 1}}), "{k: 1}");
  EXPECT_EQ(fmt::format("{}", std::map<std::string, long>{{"k", 1}}), "{\"k\": 1}");
  EXPECT_EQ(fmt::to_string(odd), oddString);
  // The elements of a value that is not text still refuse a precision.
  EXPECT_THROW((void)fmt::format(fmt::runtime("{::.1}"), std::vector<Integer>{12}),
               fmt::format_error);
}

}  // namespace
