// Format descriptions: the drivers, the combining operations, literals, tables of cases,
// special cases, filters and the failure texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Data/Format.hpp"
#include "almanar/Support.hpp"
#include "qxbase/ShowReadInteger.hpp"

namespace {

using namespace Data::Format;
using almanar_test::outcome;
using almanar_test::readings;
using I64 = std::int64_t;

std::string showI(I64 x) { return std::to_string(x); }
std::string showUnit(base::Unit) { return "()"; }

const Format<I64> natural = integerFormat<I64>(NoSign, std::nullopt);

TEST(FormatDrivers, LiteralRendersAndReadsExactlyItsText) {
  const Format<base::Unit> t = literalFormat("T");
  EXPECT_EQ(formatShow(t, base::unit), "T");
  EXPECT_EQ(outcome(t, "T", showUnit), "()");
  EXPECT_EQ(outcome(t, "TT", showUnit), "fail: no parse of \"TT\"");
  EXPECT_EQ(outcome(t, "", showUnit), "fail: no parse of \"\"");
  EXPECT_EQ(formatShow(literalFormat(""), base::unit), "");
  EXPECT_EQ(outcome(literalFormat(""), "", showUnit), "()");
}

TEST(FormatDrivers, FailureMessagesQuoteTheInputAsAStringLiteral) {
  const Format<base::Unit> t = literalFormat("x");
  EXPECT_EQ(outcome(t, "a\"b\\c\nd", showUnit), "fail: no parse of \"a\\\"b\\\\c\\nd\"");
  EXPECT_EQ(outcome(t,
                    "\xc3\xa9"
                    "1",
                    showUnit),
            "fail: no parse of \"\\233\\&1\"");
}

TEST(FormatDrivers, TwoCountFreeNumbersInSequenceAreAmbiguous) {
  const auto both = pPair(natural, natural);
  auto show = [](const std::pair<I64, I64>& p) { return showI(p.first) + "," + showI(p.second); };
  EXPECT_EQ(outcome(both, "123", show), "fail: multiple parses of \"123\"");
  EXPECT_EQ(outcome(both, "12", show), "1,2");
  EXPECT_EQ(outcome(both, "1", show), "fail: no parse of \"1\"");
}

TEST(FormatDrivers, ParseReaderInOtherContexts) {
  const Reader<I64> r = integerFormat<I64>(NoSign, 2).formatReadP;
  EXPECT_EQ(parseReader<std::optional<I64>>(r, "07"), std::optional<I64>(7));
  EXPECT_EQ(parseReader<std::optional<I64>>(r, "7"), std::nullopt);
  EXPECT_EQ(parseReader<std::vector<I64>>(r, "42"), std::vector<I64>{42});
  EXPECT_TRUE(parseReader<std::vector<I64>>(r, "4x").empty());
  // A reader of plain values.
  const base::read::Parser<int> plain =
      base::read::alt(base::read::string("a").map([](std::string_view) { return 1; }),
                      base::read::string("ab").map([](std::string_view) { return 2; }));
  EXPECT_EQ(parseReader(plain, "ab").value(), 2);
  EXPECT_EQ(parseReader(plain, "abc").error(), "no parse of \"abc\"");
}

TEST(FormatDrivers, FormatShowOfAnUnrenderableValueIsABrokenContract) {
  const Format<I64> f = integerFormat<I64>(NoSign, std::nullopt);
  EXPECT_EQ(formatShow(f, I64{5}), "5");
  try {
    formatShow(f, I64{-5});
    FAIL() << "no failure";
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "formatShow: bad value");
    ASSERT_EQ(e.sites().size(), 1u);
    EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "almanar", "Data.Format", "src/Data/Format",
                                            72, 16, 72, 21}));
  }
}

// A date layout, YYYY-MM-DD, mapped to and from a struct.
struct Date {
  I64 y, m, d;
  bool operator==(const Date&) const = default;
};
Format<Date> dateFormat() {
  const auto dash = literalFormat("-");
  const auto body = pPair(integerFormat<I64>(NoSign, 4),
                          pRight(dash, pPair(integerFormat<I64>(NoSign, 2),
                                             pRight(dash, integerFormat<I64>(NoSign, 2)))));
  using P = std::pair<I64, std::pair<I64, I64>>;
  return isoMap<Date>(
      [](const P& p) {
        return Date{p.first, p.second.first, p.second.second};
      },
      [](const Date& d) {
        return P(d.y, {d.m, d.d});
      },
      body);
}

TEST(FormatCombining, IsoMapOfASequenceRoundTrips) {
  const Format<Date> f = dateFormat();
  EXPECT_EQ(formatShow(f, Date{2024, 3, 7}), "2024-03-07");
  EXPECT_EQ(formatShow(f, Date{12345, 10, 31}), "12345-10-31");
  const base::Result<Date> r = formatParseM(f, "1999-12-31");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (Date{1999, 12, 31}));
  EXPECT_FALSE(formatParseM(f, "1999-12-3").ok());
  EXPECT_FALSE(formatParseM(f, "1999/12/31").ok());
  EXPECT_FALSE(formatParseM(f, "1999-12-311").ok());
}

TEST(FormatCombining, PLeftKeepsTheFirstValueAndRendersTheUnitAfter) {
  const auto f = pLeft(natural, literalFormat("s"));
  EXPECT_EQ(formatShow(f, I64{42}), "42s");
  EXPECT_EQ(outcome(f, "42s", showI), "42");
  EXPECT_EQ(outcome(f, "42", showI), "fail: no parse of \"42\"");
  EXPECT_EQ(f.formatShowM(I64{-1}), std::nullopt);
}

TEST(FormatCombining, TheUnitPartIsRenderedOnceAndShared) {
  auto calls = std::make_shared<int>(0);
  Format<base::Unit> counted{[calls](const base::Unit&) {
                               ++*calls;
                               return std::optional<std::string>("<");
                             },
                             literalFormat("<").formatReadP};
  const auto right = pRight(counted, natural);
  const auto left = pLeft(natural, counted);
  EXPECT_EQ(*calls, 0);
  for (I64 i = 0; i < 3; ++i) {
    EXPECT_EQ(formatShow(right, i), "<" + showI(i));
    EXPECT_EQ(formatShow(left, i), showI(i) + "<");
  }
  EXPECT_EQ(*calls, 2);
  // An absent unit rendering makes every rendering absent.
  Format<base::Unit> none{[](const base::Unit&) { return std::optional<std::string>(); },
                          literalFormat("").formatReadP};
  EXPECT_EQ(right.formatShowM(I64{1}), "<1");
  EXPECT_EQ(pRight(none, natural).formatShowM(I64{1}), std::nullopt);
  EXPECT_EQ(pLeft(natural, none).formatShowM(I64{1}), std::nullopt);
}

TEST(FormatCombining, PairRenderingIsAbsentWhenEitherPartIs) {
  const auto f = pPair(natural, pRight(literalFormat(":"), natural));
  EXPECT_EQ(f.formatShowM({1, 2}), "1:2");
  EXPECT_EQ(f.formatShowM({-1, 2}), std::nullopt);
  EXPECT_EQ(f.formatShowM({1, -2}), std::nullopt);
  EXPECT_EQ(formatShow(pUnit<Format<base::Hole>>(), base::unit), "");
  EXPECT_EQ(outcome(pUnit<Format<base::Hole>>(), "", showUnit), "()");
}

TEST(FormatCombining, SumsKeepBothReadingsAndVoidReadsNothing) {
  const auto v = pVoid<Format<base::Hole>>();
  EXPECT_TRUE(base::read::toReadS(v.formatReadP, 0, "").empty());
  EXPECT_TRUE(base::read::toReadS(v.formatReadP, 0, "abc").empty());

  const auto e = pEither(literalFormat("x"), natural);
  using E = base::Either<base::Unit, I64>;
  EXPECT_EQ(formatShow(e, E(base::Left(base::unit))), "x");
  EXPECT_EQ(formatShow(e, E(base::Right(I64{9}))), "9");
  auto show = [](const E& x) {
    return x.either([](base::Unit) { return std::string("L"); },
                    [](I64 n) { return "R" + std::to_string(n); });
  };
  EXPECT_EQ(outcome(e, "x", show), "L");
  EXPECT_EQ(outcome(e, "12", show), "R12");
  const auto twice = pEither(natural, natural);
  using E2 = base::Either<I64, I64>;
  EXPECT_EQ(outcome(twice, "5", [](const E2&) { return std::string("one"); }),
            "fail: multiple parses of \"5\"");
}

// A container with only a renderer, whose Productish table writes pUnit and pPair: pRight
// and pLeft come from the defaults.
template <class A>
struct Printer {
  base::Fn<std::string(const A&)> print;
};

enum class Colour { Red, Green, Blue };

}  // namespace

template <class A>
struct Data::Format::IsoVariant<Printer<A>> : IsoVariantDefaults<Printer<A>> {
  template <class B, class AB, class BA>
  static Printer<B> isoMap(AB, BA ba, const Printer<A>& p) {
    return Printer<B>{[p, ba](const B& b) { return p.print(ba(b)); }};
  }
};
template <class A>
struct Data::Format::Productish<Printer<A>> : ProductishDefaults<Printer<A>> {
  static Printer<base::Unit> pUnit() {
    return Printer<base::Unit>{[](const base::Unit&) { return std::string(); }};
  }
  template <class B>
  static Printer<std::pair<A, B>> pPair(const Printer<A>& a, const Printer<B>& b) {
    return Printer<std::pair<A, B>>{
        [a, b](const std::pair<A, B>& p) { return a.print(p.first) + "," + b.print(p.second); }};
  }
};

template <>
struct base::Enum<Colour> {
  static Colour succ(Colour c) { return static_cast<Colour>(static_cast<int>(c) + 1); }
  static Colour pred(Colour c) { return static_cast<Colour>(static_cast<int>(c) - 1); }
  static Colour toEnum(std::int64_t n) {
    if (n < 0 || n > 2) base::raise("Colour.toEnum: bad argument");
    return static_cast<Colour>(n);
  }
  static std::int64_t fromEnum(Colour c) { return static_cast<int>(c); }
};

namespace {

TEST(FormatCombining, EnumMapConvertsThroughTheIntegerCodes) {
  const Format<Colour> f = enumMap<Colour>(integerFormat<I64>(NoSign, 1));
  EXPECT_EQ(formatShow(f, Colour::Blue), "2");
  EXPECT_EQ(formatParseM(f, "1").value(), Colour::Green);
  // The conversion of an out-of-range code runs when the value is used.
  EXPECT_EQ(outcome(f, "7", [](Colour) { return std::string("value"); }),
            "raise: Colour.toEnum: bad argument");
  // ... and not for a reading that is dropped: "7" followed by "x" never completes.
  const auto g = pEither(pLeft(f, literalFormat("x")), literalFormat("7"));
  EXPECT_EQ(outcome(g, "7",
                    [](const base::Either<Colour, base::Unit>& e) {
                      return std::string(e.isRight() ? "literal" : "code");
                    }),
            "literal");
}

TEST(FormatCombining, DefaultsOfProductishGoThroughThePair) {
  const Printer<I64> number{[](const I64& n) { return std::to_string(n); }};
  const Printer<base::Unit> mark{[](const base::Unit&) { return std::string("u"); }};
  EXPECT_EQ(pRight(mark, number).print(5), "u,5");
  EXPECT_EQ(pLeft(number, mark).print(5), "5,u");
  EXPECT_EQ(pPair(number, pRight(mark, number)).print({1, 2}), "1,u,2");
  EXPECT_EQ(pUnit<Printer<base::Hole>>().print(base::unit), "");
  EXPECT_EQ(isoMap<std::string>([](const I64& n) { return std::to_string(n); },
                                [](const std::string& s) { return I64(s.size()); }, number)
                .print("abc"),
            "3");
}

TEST(FormatCases, RenderingTakesTheFirstEqualValue) {
  const auto f = casesFormat<I64>({{1, "one"}, {2, "two"}, {1, "uno"}});
  EXPECT_EQ(formatShow(f, I64{1}), "one");
  EXPECT_EQ(formatShow(f, I64{2}), "two");
  EXPECT_EQ(f.formatShowM(I64{3}), std::nullopt);
  EXPECT_EQ(outcome(f, "uno", showI), "1");
  EXPECT_EQ(casesFormat<I64>({}).formatShowM(I64{1}), std::nullopt);
  EXPECT_TRUE(readings(casesFormat<I64>({}), "").empty());
}

TEST(FormatCases, ReadingCommitsToTheFirstMatchingText) {
  const auto f = casesFormat<I64>({{1, "a"}, {2, "ab"}});
  using V = std::vector<std::pair<I64, std::string>>;
  EXPECT_EQ(readings(f, "ab"), (V{{1, "b"}}));
  EXPECT_EQ(outcome(f, "ab", showI), "fail: no parse of \"ab\"");
  // An empty text is a prefix of every text: later pairs are unreachable.
  const auto g = casesFormat<I64>({{0, ""}, {5, "five"}});
  EXPECT_EQ(readings(g, "five"), (V{{0, "five"}}));
}

TEST(FormatSigns, MandatorySign) {
  const auto f = mandatorySignFormat<I64>();
  const std::vector<std::pair<I64, std::optional<std::string>>> shown{
      {1, "+"}, {0, "+"}, {-1, "-"}, {2, std::nullopt}, {-2, std::nullopt}};
  for (const auto& [v, s] : shown) EXPECT_EQ(f.formatShowM(v), s) << v;
  EXPECT_EQ(outcome(f, "+", showI), "1");
  EXPECT_EQ(outcome(f, "-", showI), "-1");
  EXPECT_EQ(outcome(f, "", showI), "fail: no parse of \"\"");
}

TEST(FormatSigns, OptionalSign) {
  const auto f = optionalSignFormat<I64>();
  const std::vector<std::pair<I64, std::optional<std::string>>> shown{
      {1, ""}, {0, ""}, {-1, "-"}, {2, std::nullopt}};
  for (const auto& [v, s] : shown) EXPECT_EQ(f.formatShowM(v), s) << v;
  using V = std::vector<std::pair<I64, std::string>>;
  EXPECT_EQ(readings(f, "-"), (V{{-1, ""}}));
  EXPECT_EQ(readings(f, "+"), (V{{1, ""}}));
  EXPECT_EQ(readings(f, "x"), (V{{1, "x"}}));
  EXPECT_EQ(readings(f, ""), (V{{1, ""}}));
  const auto signed_ = pPair(f, natural);
  auto show = [](const std::pair<I64, I64>& p) { return showI(p.first * p.second); };
  EXPECT_EQ(outcome(signed_, "-12", show), "-12");
  EXPECT_EQ(outcome(signed_, "+12", show), "12");
  EXPECT_EQ(outcome(signed_, "12", show), "12");
}

TEST(FormatSpecialCases, SpecialCaseShowOnlyRenders) {
  const auto f = specialCaseShowFormat<I64>({0, "none"}, natural);
  EXPECT_EQ(formatShow(f, I64{0}), "none");
  EXPECT_EQ(formatShow(f, I64{3}), "3");
  EXPECT_EQ(outcome(f, "none", showI), "fail: no parse of \"none\"");
  EXPECT_EQ(outcome(f, "0", showI), "0");
}

TEST(FormatSpecialCases, SpecialCaseReadsTheTextBesidesTheInnerReadings) {
  const auto f = specialCaseFormat<I64>({0, "none"}, natural);
  EXPECT_EQ(formatShow(f, I64{0}), "none");
  EXPECT_EQ(outcome(f, "none", showI), "0");
  EXPECT_EQ(outcome(f, "0", showI), "0");
  EXPECT_EQ(outcome(f, "17", showI), "17");
  // The text and the inner reader both reading the input are two readings.
  const auto g = specialCaseFormat<I64>({0, "0"}, natural);
  EXPECT_EQ(outcome(g, "0", showI), "fail: multiple parses of \"0\"");
}

TEST(FormatSpecialCases, OptionalFormatMayReadNothing) {
  const auto f = pPair(optionalFormat<I64>(0, integerFormat<I64>(NoSign, 1)), natural);
  EXPECT_EQ(formatShow(f, {0, 5}), "5");
  EXPECT_EQ(formatShow(f, {3, 5}), "35");
  auto show = [](const std::pair<I64, I64>& p) { return showI(p.first) + "," + showI(p.second); };
  EXPECT_EQ(outcome(f, "x", show), "fail: no parse of \"x\"");
  // "35": 3 then 5, or nothing then 35.
  EXPECT_EQ(outcome(f, "35", show), "fail: multiple parses of \"35\"");
  EXPECT_EQ(outcome(f, "5", show), "0,5");
}

TEST(FormatFilters, ClipFormatRendersAndReadsOnlyTheRange) {
  const auto f = clipFormat<I64>({1, 12}, natural);
  EXPECT_EQ(f.formatShowM(I64{12}), "12");
  EXPECT_EQ(f.formatShowM(I64{1}), "1");
  EXPECT_EQ(f.formatShowM(I64{13}), std::nullopt);
  EXPECT_EQ(f.formatShowM(I64{0}), std::nullopt);
  using V = std::vector<std::pair<I64, std::string>>;
  EXPECT_EQ(readings(f, "0"), V{});
  EXPECT_EQ(readings(f, "12"), (V{{12, ""}, {1, "2"}}));
  EXPECT_EQ(readings(f, "13"), (V{{1, "3"}}));
}

TEST(FormatFilters, ClipComparesWithTheUpperLimitOnlyAboveTheLower) {
  struct Counted {
    I64 v;
    int* highs;
    bool operator<=(const Counted& o) const {
      if (o.v == 12) ++*highs;
      return v <= o.v;
    }
  };
  int highs = 0;
  const Format<Counted> f{
      [](const Counted& c) -> std::optional<std::string> { return std::to_string(c.v); },
      Reader<Counted>()};
  const auto g = clipFormat<Counted>({{1, &highs}, {12, &highs}}, f);
  EXPECT_EQ(g.formatShowM(Counted{0, &highs}), std::nullopt);
  EXPECT_EQ(highs, 0);
  EXPECT_EQ(g.formatShowM(Counted{5, &highs}), "5");
  EXPECT_EQ(highs, 1);
}

TEST(FormatFilters, FilterAndMapMFormat) {
  const auto even = filterFormat<I64>([](I64 x) { return x % 2 == 0; }, natural);
  using V = std::vector<std::pair<I64, std::string>>;
  EXPECT_EQ(readings(even, "123"), (V{{12, "3"}}));
  EXPECT_EQ(even.formatShowM(I64{3}), std::nullopt);
  // Hours 1..12 written as a letter code a..l.
  const auto letters = mapMFormat<std::string>(
      [](const I64& n) -> std::optional<std::string> {
        if (n < 1 || n > 12) return std::nullopt;
        return std::string(1, static_cast<char>('a' + n - 1));
      },
      [](const std::string& s) -> std::optional<I64> {
        if (s.size() != 1 || s[0] < 'a' || s[0] > 'l') return std::nullopt;
        return s[0] - 'a' + 1;
      },
      natural);
  EXPECT_EQ(letters.formatShowM("c"), "3");
  EXPECT_EQ(letters.formatShowM("z"), std::nullopt);
  auto show = [](const std::string& s) { return s; };
  EXPECT_EQ(outcome(letters, "12", show), "l");
  EXPECT_EQ(outcome(letters, "13", show), "fail: no parse of \"13\"");
}

TEST(FormatHostile, LongDigitRunsReadInLinearTime) {
  // Every length of the run is a reading; only the full one is complete.
  const std::string digits(100000, '7');
  const base::Result<base::Integer> r =
      formatParseM(integerFormat<base::Integer>(NoSign, std::nullopt), digits);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->toString(), digits);
  const std::string frac = digits + "," + digits;
  EXPECT_EQ(
      base::read::toReadS(decimalFormat<double>(NegSign, std::nullopt).formatReadP, 0, frac).size(),
      2 * digits.size());
}

TEST(FormatHostile, RandomBytesNeverCrash) {
  const auto f = pPair(decimalFormat<I64>(NegSign, std::nullopt),
                       pRight(literalFormat("-"), casesFormat<I64>({{1, "a"}, {2, "b"}})));
  const std::vector<std::string> inputs{
      "", "-", "--1-a", "1.-a", "1,5-b", "\xff\xfe", "9-\x80", "1-ab", "99999999999999999999-a"};
  for (const auto& s : inputs) {
    try {
      (void)formatParseM(f, s);
    } catch (const base::ContractError& e) {
      EXPECT_TRUE(std::string(e.text()).starts_with("base::readOrRaise")) << s;
    }
  }
}

}  // namespace
