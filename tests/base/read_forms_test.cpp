// Reading records and constructors, lifted forms and self-referring grammars; hostile input
// (deep parentheses, long lists, random bytes); read . show on random records. The round
// trips of the basic and base types are in read_roundtrip_test.cpp.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "base/NumberSupport.hpp"
#include "base/TextSupport.hpp"
#include "support/Property.hpp"

namespace rd = base::read;
using base::readMaybe;
using base::ReadS;
using texttest::expectReads;
using texttest::parses;

namespace {

// A type whose reader is ambiguous: readMaybe refuses it.
struct Twice {
  int v;
  bool operator==(const Twice&) const = default;
};

// A record, and a constructor whose second argument must be odd.
struct Point {
  int x;
  std::optional<int> y;
  bool operator==(const Point&) const = default;
};
struct Odd {
  std::uint64_t a, b;
  bool operator==(const Odd&) const = default;
};

}  // namespace

template <>
struct base::Read<Twice> : base::ReadDefaults<Twice> {
  // Running the same parser as both branches of alt makes every successful read ambiguous: "1"
  // gives two parses with equal values and equal rests.
  static rd::Parser<Twice> readPrec() {
    auto p = base::readPrec<int>().map([](int v) { return Twice{v}; });
    return rd::alt(p, p);
  }
};
template <>
struct base::Show<Point> : base::ShowDefaults<Point> {
  static void showsPrec(int d, const Point& p, std::string& out) {
    // The precedence d goes to showRecord, which decides on the outer parentheses. At 11 it writes
    // them, as the test below expects.
    base::showRecord(d, out, "Point", base::showField("x", p.x), base::showField("y", p.y));
  }
};
template <>
struct base::Read<Point> : base::ReadDefaults<Point> {
  static rd::Parser<Point> readPrec() {
    // The static parser is built on the first call and copied out on later ones. The fields are
    // matched in the order given here, so a text that names y before x is refused.
    static const auto p = rd::record(
        "Point",
        [](int x, std::optional<int> y) {
          return Point{x, y};
        },
        rd::field("x", base::readPrec<int>()),
        rd::field("y", base::readPrec<std::optional<int>>()));
    return p;
  }
};
template <>
struct base::Show<Odd> : base::ShowDefaults<Odd> {
  static void showsPrec(int d, const Odd& o, std::string& out) {
    base::showCon(d, out, "Odd", o.a, o.b);
  }
};
template <>
struct base::Read<Odd> : base::ReadDefaults<Odd> {
  static rd::Parser<Odd> readPrec() {
    // The filter runs once both arguments have been read and turns a parsed value into a failure:
    // "Odd 1 2" has the right form but 2 % 2 is 0, so no parse is left.
    static const auto p = rd::con(
                              "Odd",
                              [](std::uint64_t a, std::uint64_t b) {
                                return Odd{a, b};
                              },
                              base::readPrec<std::uint64_t>(), base::readPrec<std::uint64_t>())
                              .filter([](const Odd& o) { return o.b % 2 == 1; });
    return p;
  }
};

namespace {

TEST(Read, AmbiguousInputGivesNothing) {
  EXPECT_EQ(base::reads<Twice>("1").size(), 2u);
  // readMaybe wants exactly one parse, and two equal ones still count as two.
  EXPECT_FALSE(readMaybe<Twice>("1").has_value());
}

TEST(Read, RecordsAndConstructors) {
  // A negative number may stand bare as a field's value but needs parentheses as the argument of
  // Just, so "x = -1" reads and "Just -2" does not. The comma belongs strictly between fields: a
  // missing or trailing one is refused. "Pointx" shows that the constructor's name must match a
  // whole word, not a prefix.
  expectReads<Point>({{"Point {x = 1, y = Just (-2)}", Point{1, -2}},
                      {"Point {x = -1, y = Just -2}", std::nullopt},
                      {"Point{x= -1,y=Nothing}", Point{-1, std::nullopt}},
                      // "=-" is one symbol lexeme, as in any operator
                      {"Point{x=-1,y=Nothing}", std::nullopt},
                      {" ( ( Point { x = (1) , y = Nothing } ) ) ", Point{1, std::nullopt}},
                      {"Point {y = Nothing, x = 1}", std::nullopt},
                      {"Point {x = 1}", std::nullopt},
                      {"Point {x = 1, y = Nothing,}", std::nullopt},
                      {"Point {x = 1 y = Nothing}", std::nullopt},
                      {"Pointx {x = 1, y = Nothing}", std::nullopt}});
  // A record binds more tightly than a constructor application, so its bare form still reads at 11
  // and needs parentheses only from 12 on.
  EXPECT_EQ(base::readsPrec<Point>(11, "Point {x = 1, y = Nothing}").size(), 1u);
  EXPECT_TRUE(base::readsPrec<Point>(12, "Point {x = 1, y = Nothing}").empty());
  const Point p{-3, 4};
  std::string s;
  // Showing is stricter than reading here: at 11 the record is written in parentheses although the
  // reader would accept it without them. Both forms read back to the same value.
  base::showsPrec(11, p, s);
  EXPECT_EQ(s, "(Point {x = -3, y = Just 4})");
  EXPECT_EQ(readMaybe<Point>(s), p);

  expectReads<Odd>({{"Odd 1 3", Odd{1, 3}},
                    {"(Odd 1 3)", Odd{1, 3}},
                    {"Odd 1 2", std::nullopt},
                    {"Odd 1", std::nullopt}});
  // An ordinary application with arguments is already too loose at 11, unlike the record above, so
  // only the parenthesised text reads.
  EXPECT_TRUE(base::readsPrec<Odd>(11, "Odd 1 3").empty());
  EXPECT_EQ(base::readsPrec<Odd>(11, "(Odd 1 3)").size(), 1u);
}

TEST(Read, LiftedForms) {
  // An element reader that knows only the word "five".
  auto five = [](int, std::string_view s) {
    ReadS<int> out;
    const std::size_t q = rd::matchIdent(s, 0, "five");
    // matchIdent returns the index just past the word, or npos when the word is not there. The
    // rest handed on must start at that index, or the caller would read the word again.
    if (q != rd::npos) out.emplace_back(5, s.substr(q));
    return out;
  };
  // This list reader always refuses, so the list of optionals further down can only be built from
  // the element reader.
  auto fives = [](std::string_view) { return ReadS<std::vector<int>>{}; };
  // A lifted reader returns the unread text with the value and does not insist on the end of
  // input, so "!" is left over.
  const auto r = base::liftReadsPrec<std::optional<int>>(five, fives, 0, "Just five!");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, std::optional<int>(5));
  EXPECT_EQ(r[0].second, "!");
  EXPECT_TRUE((base::liftReadsPrec<std::optional<int>>(five, fives, 11, "Just five").empty()));
  // The brackets and commas come from liftReadList, and each element is read as an optional whose
  // content goes through five. The call at(0) throws on an empty result instead of reading out of
  // bounds.
  EXPECT_EQ(
      (base::liftReadList<std::optional<int>>(five, fives, "[Just five,Nothing]").at(0).first),
      (std::vector<std::optional<int>>{5, std::nullopt}));

  // The parser checks for the word x, drops it and yields 7, so a 7 in a result proves that the
  // lifted parser was used.
  auto word = rd::ident("x").then(rd::pure(7));
  // Only the last type parameter is lifted: Right uses word, while Left still uses the ordinary
  // string reader. An Either holds no list of its elements, so an empty list parser is enough.
  auto p = base::liftReadPrec<base::Either<std::string, int>>(word, rd::Parser<std::vector<int>>());
  EXPECT_EQ(parses(p, "Right x").size(), 1u);
  EXPECT_EQ(parses(p, R"(Left "s")").size(), 1u);
  // Here both type parameters are lifted, each with its own element parser and list parser, so
  // both sides give 7.
  auto q = base::liftReadPrec2<base::These<int, int>>(word, {}, word, {});
  EXPECT_EQ(parses(q, "These x x").at(0).first, (base::These<int, int>(7, 7)));
}

TEST(Read, DelayedGrammarsMayReferToThemselves) {
  // Nested brackets: "[]", "[[]]", ... counted.
  rd::Parser<int> depth;
  // The body of delay names depth, which has no grammar until this assignment is done. Delaying it
  // means the name is looked up during reading. The capture is by reference, so depth must outlive
  // every use of the parser.
  depth = rd::delay<int>([&] {
    // The branch pure(0) ends the recursion. For "[[[]]]" the innermost level gives 0 and each of
    // the three bracket pairs adds 1, which makes 3.
    return rd::alt(rd::punc('[').then(depth).before(rd::punc(']')).map([](int n) { return n + 1; }),
                   rd::pure(0));
  });
  const auto got = parses(depth, "[[[]]]");
  // Since pure(0) can also match without reading anything, the number of parses is left open and
  // only the first one is checked.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].first, 3);
  EXPECT_EQ(got[0].second, "");
}

// ---------------------------------------------------------------------------------------
// Hostile and long input.

TEST(ReadHostile, AMillionOpeningParentheses) {
  // A reader that used a stack frame for each parenthesis could run out of stack here. For pairs
  // and the unit type a parenthesis may also open the value's own syntax, which gives two ways to
  // go on at each level.
  const std::string opens(1'000'000, '(');
  EXPECT_FALSE(readMaybe<int>(opens));
  EXPECT_FALSE((readMaybe<std::pair<int, int>>(opens)));
  EXPECT_FALSE((readMaybe<std::optional<std::vector<int>>>(opens)));
  EXPECT_FALSE((readMaybe<std::pair<std::pair<int, int>, base::Unit>>(opens)));
  EXPECT_FALSE(readMaybe<std::string>(opens + "\""));
}

TEST(ReadHostile, DeeplyParenthesisedValues) {
  const std::size_t n = 1'000'000;
  const std::string open(n, '('), close(n, ')');
  EXPECT_EQ(readMaybe<int>(open + "-5" + close), -5);
  // Two separate nests are open at once, one around the whole value and one around the argument of
  // Just.
  EXPECT_EQ(readMaybe<std::optional<int>>(open + "Just" + open + "5" + close + close),
            std::optional<int>(5));
  // The innermost "()" is the value itself, so the reader must not take it for grouping.
  EXPECT_EQ(readMaybe<base::Unit>(open + "()" + close), base::unit);
  // One closing parenthesis too many, then one too few: both must fail after all the nesting has
  // been read.
  EXPECT_FALSE(readMaybe<int>(open + "5" + close + ")"));
  EXPECT_FALSE(readMaybe<int>(open + "5" + close.substr(1)));
  // Balanced parentheses around nothing, read as nested tuples: every attempt fails quickly.
  const std::string hollow = std::string(200'000, '(') + std::string(200'000, ')');
  EXPECT_FALSE((readMaybe<std::pair<std::pair<int, int>, int>>(hollow)));
  // Of the 100,000 opening parentheses the innermost belongs to the outer pair, giving
  // "((1,2),3)", and the other 99,999 are grouping.
  EXPECT_EQ((readMaybe<std::pair<std::pair<int, int>, int>>(std::string(100'000, '(') + "(1,2),3" +
                                                            std::string(100'000, ')'))),
            (std::pair<std::pair<int, int>, int>({1, 2}, 3)));
}

TEST(ReadHostile, LongListsAndStrings) {
  std::vector<int> xs(100'000);
  // Gives distinct values of both signs between -50,000 and 50,002, starting at -50,000 and
  // -42,081. The cast comes before the subtraction because the remainder is unsigned and would
  // wrap below zero.
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<int>(i * 7919 % 100'003) - 50'000;
  EXPECT_EQ(readMaybe<std::vector<int>>(base::show(xs)), xs);
  std::vector<std::pair<int, std::string>> ps(50'000, {-1, "a"});
  EXPECT_EQ((readMaybe<std::vector<std::pair<int, std::string>>>(base::show(ps))), ps);
  const std::string big(1'000'000, 'x');
  EXPECT_EQ(readMaybe<std::string>(base::show(big)), big);
  EXPECT_EQ(readMaybe<base::Integer>(std::string(100'000, '7')),
            base::Integer::fromString(std::string(100'000, '7')));
  // The digit 1 stands at decimal place 100,001, so the value is 10^(100,002 - 100,001) = 10.
  // Converting the digits first would underflow to zero, and the power of ten alone would
  // overflow.
  EXPECT_EQ(readMaybe<double>("0." + std::string(100'000, '0') + "1e100002"), 10.0);
  EXPECT_EQ(readMaybe<std::vector<int>>("[" + std::string(100'000, ' ') + "]"), std::vector<int>{});
}

QX_PROPERTY(ReadHostile, RandomBytesNeverBreakTheReader) {
  // Whole tokens are mixed with arbitrary bytes because bytes alone would seldom get past the
  // first lexeme of a grammar.
  const auto pieces = *rc::gen::container<std::vector<std::string>>(rc::gen::oneOf(
      rc::gen::element<std::string>("(", ")", "[", "]", ",", "-", " ", "'", "\"", "\\", "\\&", "1",
                                    "0.5", "e9", "Just", "Nothing", "Left", "Right", "These", ":|",
                                    "%", "{", "}", "=", "True", "x", "\\55296", "\\1114112"),
      rc::gen::container<std::string>(rc::gen::arbitrary<char>())));
  // The results below are thrown away: the property is only that each reader returns, whatever the
  // text, without a crash or an exception.
  std::string s;
  for (const auto& p : pieces) s += p;
  (void)readMaybe<int>(s);
  (void)readMaybe<double>(s);
  (void)readMaybe<std::string>(s);
  (void)readMaybe<char32_t>(s);
  (void)readMaybe<std::vector<std::optional<int>>>(s);
  (void)readMaybe<std::pair<base::Either<int, std::string>, bool>>(s);
  (void)readMaybe<base::These<base::Rational, base::Unit>>(s);
  (void)readMaybe<base::NonEmpty<float>>(s);
  (void)readMaybe<Point>(s);
  (void)base::reads<std::tuple<int, int, int>>(s);
}

QX_PROPERTY(RoundTrip, Records) {
  const auto x = *rc::gen::arbitrary<int>();
  const auto y = *rc::gen::arbitrary<std::optional<int>>();
  // Negative values of y matter here, as they must be shown in parentheses after Just to be
  // readable again.
  texttest::checkRoundTrip(Point{x, y});
}

}  // namespace
