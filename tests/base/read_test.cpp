// Reading: the combinators, the lexer, every basic instance (accepted and refused texts),
// precedence, parentheses, records, lifted forms, read . show on random values, and hostile
// input (deep parentheses, long lists, random bytes).
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "NumberSupport.hpp"
#include "TextSupport.hpp"

namespace rd = base::read;
using base::readMaybe;
using base::ReadS;

namespace {

template <class T>
std::vector<std::pair<T, std::string>> parses(const rd::Parser<T>& p, std::string_view s,
                                              int d = 0) {
  std::vector<std::pair<T, std::string>> out;
  for (auto& [x, rest] : rd::toReadS(p, d, s)) out.emplace_back(std::move(x), std::string(rest));
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

// ---------------------------------------------------------------------------------------
// Combinators.

TEST(ReadCombinators, Characters) {
  using V = std::vector<std::pair<char, std::string>>;
  EXPECT_EQ(parses(rd::get(), "ab"), (V{{'a', "b"}}));
  EXPECT_TRUE(parses(rd::get(), "").empty());
  EXPECT_EQ(parses(rd::look(), "ab"),
            (std::vector<std::pair<std::string_view, std::string>>{{"ab", "ab"}}));
  EXPECT_TRUE(parses(rd::pfail<int>(), "x").empty());
  EXPECT_EQ(parses(rd::satisfy([](char c) { return c == 'x'; }), "xy"), (V{{'x', "y"}}));
  EXPECT_TRUE(parses(rd::char_('x'), "yx").empty());
  EXPECT_EQ(parses(rd::string("ab"), "abc").at(0).second, "c");
  EXPECT_TRUE(parses(rd::string("abd"), "abc").empty());
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  EXPECT_EQ(parses(rd::munch(digit), "123x").at(0).first, "123");
  EXPECT_EQ(parses(rd::munch(digit), "x").at(0).first, "");
  EXPECT_TRUE(parses(rd::munch1(digit), "x").empty());
  EXPECT_EQ(parses(rd::skipSpaces(), " \t\n x").at(0).second, "x");
  EXPECT_EQ(parses(rd::eof(), "").size(), 1u);
  EXPECT_TRUE(parses(rd::eof(), " ").empty());
}

TEST(ReadCombinators, ChoiceIsSymmetricOrLeftBiased) {
  auto a = rd::string("a").map([](std::string_view) { return 1; });
  auto ab = rd::string("ab").map([](std::string_view) { return 2; });
  using V = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(parses(rd::alt(a, ab), "abc"), (V{{1, "bc"}, {2, "c"}}));
  EXPECT_EQ(parses(rd::orElse(a, ab), "abc"), (V{{1, "bc"}}));
  EXPECT_EQ(parses(rd::orElse(rd::pfail<int>(), ab), "abc"), (V{{2, "c"}}));
  EXPECT_EQ(parses(rd::option(0, a), "a"), (V{{1, ""}, {0, "a"}}));
  EXPECT_EQ(parses(rd::optional(a).then(rd::string("b")), "ab").size(), 1u);
}

TEST(ReadCombinators, RepetitionYieldsEveryCount) {
  auto x = rd::char_('x');
  using V = std::vector<std::pair<std::vector<char>, std::string>>;
  EXPECT_EQ(parses(rd::many(x), "xxy"), (V{{{}, "xxy"}, {{'x'}, "xy"}, {{'x', 'x'}, "y"}}));
  EXPECT_EQ(parses(rd::many1(x), "xxy"), (V{{{'x'}, "xy"}, {{'x', 'x'}, "y"}}));
  EXPECT_EQ(parses(rd::count(2, x), "xxx"), (V{{{'x', 'x'}, "x"}}));
  EXPECT_TRUE(parses(rd::count(4, x), "xxx").empty());
  EXPECT_EQ(parses(rd::sepBy(x, rd::char_(',')), "x,x,"),
            (V{{{'x', 'x'}, ","}, {{'x'}, ",x,"}, {{}, "x,x,"}}));
  EXPECT_EQ(parses(rd::sepBy1(x, rd::char_(',')), "y").size(), 0u);
  EXPECT_EQ(parses(rd::skipMany(x), "xx").size(), 3u);
  EXPECT_EQ(parses(rd::between(rd::char_('<'), rd::char_('>'), x), "<x>!"),
            (std::vector<std::pair<char, std::string>>{{'x', "!"}}));
  // A repeated parser that consumes nothing does not loop.
  EXPECT_EQ(parses(rd::many(rd::pure(1)), "z").size(), 1u);
}

TEST(ReadCombinators, SequencingAndPrecedence) {
  auto num = base::readPrec<int>();
  auto both = rd::seq(num, rd::punc(',').then(num));
  EXPECT_EQ(parses(both, "1 , 2 rest").at(0).first, std::make_tuple(1, 2));
  auto bound =
      num.bind([](int n) { return rd::count(static_cast<std::size_t>(n), rd::char_('z')); });
  EXPECT_EQ(parses(bound, "2zzz").at(0).second, "z");
  EXPECT_TRUE(parses(num.filter([](int n) { return n > 5; }), "3").empty());
  EXPECT_EQ(
      parses(num.mapMaybe([](int n) { return n ? std::optional<int>(10 / n) : std::nullopt; }), "5")
          .at(0)
          .first,
      2);

  // prec n: fails above n, runs at n; step: one more; reset: back to 0.
  auto atPrec =
      rd::make<int>([](rd::Input&, std::size_t pos, int d, rd::Sink<int> k) { k(int(d), pos); });
  EXPECT_EQ(parses(rd::prec(6, atPrec), "", 3).at(0).first, 6);
  EXPECT_TRUE(parses(rd::prec(6, atPrec), "", 7).empty());
  EXPECT_EQ(parses(rd::step(atPrec), "", 3).at(0).first, 4);
  EXPECT_EQ(parses(rd::reset(atPrec), "", 9).at(0).first, 0);
  // Inside parentheses the precedence restarts at 0.
  EXPECT_EQ(parses(rd::parens(atPrec), "(x)", 9).size(), 1u);
  EXPECT_EQ(parses(rd::parens(atPrec), "(", 9).size(), 1u);
  EXPECT_EQ(parses(rd::parens(rd::prec(6, atPrec)), "()", 9).at(0).first, 6);
  EXPECT_TRUE(parses(rd::parens(rd::punc('x').then(atPrec), true), "x").empty());
}

TEST(ReadCombinators, Lexemes) {
  struct Case {
    const char* text;
    rd::LexKind kind;
    const char* token;
    const char* rest;
  } cases[] = {
      {"  foo_1' bar", rd::LexKind::Ident, "foo_1'", " bar"},
      {"_x", rd::LexKind::Ident, "_x", ""},
      {"(a", rd::LexKind::Punc, "(", "a"},
      {",", rd::LexKind::Punc, ",", ""},
      {":|[", rd::LexKind::Symbol, ":|", "["},
      {"-5", rd::LexKind::Symbol, "-", "5"},
      {"->x", rd::LexKind::Symbol, "->", "x"},
      {"12.5e-3x", rd::LexKind::Number, "12.5e-3", "x"},
      {"1.x", rd::LexKind::Number, "1", ".x"},
      {"1e", rd::LexKind::Number, "1", "e"},
      {"1e+", rd::LexKind::Number, "1", "e+"},
      {"'a'b", rd::LexKind::Char, "'a'", "b"},
      {R"("a\"b"c)", rd::LexKind::String, R"("a\"b")", "c"},
      {"   ", rd::LexKind::End, "", ""},
  };
  for (const auto& c : cases) {
    const auto got = parses(rd::lexeme(), c.text);
    ASSERT_EQ(got.size(), 1u) << c.text;
    EXPECT_EQ(got[0].first.kind, c.kind) << c.text;
    EXPECT_EQ(got[0].first.text, c.token) << c.text;
    EXPECT_EQ(got[0].second, c.rest) << c.text;
  }
  for (const char* bad : {"\x01", "\xc3\xa9", "''", "'ab'", "\"abc", "'\\&'", "\"\\q\"", "#\x80"}) {
    const auto got = parses(rd::lexeme(), bad);
    EXPECT_TRUE(got.empty() || got[0].first.kind == rd::LexKind::Symbol) << bad;
  }
  const auto num = parses(rd::numberLexeme(), "0012.50e+7").at(0).first;
  EXPECT_EQ(num.intDigits, "0012");
  EXPECT_EQ(num.fracDigits, "50");
  EXPECT_TRUE(num.hasExp);
  EXPECT_EQ(num.exponent, 7);
  EXPECT_EQ(parses(rd::numberLexeme(), "1e99999999999999999999999").at(0).first.exponent,
            1'000'000'000'000'000'000);
  EXPECT_EQ(parses(rd::ident("fromList"), "fromList [").size(), 1u);
  EXPECT_TRUE(parses(rd::ident("fromList"), "fromListX").empty());
  EXPECT_TRUE(parses(rd::symbol("-"), "->").empty());
  EXPECT_EQ(parses(rd::expect(rd::LexKind::Char, "'x'"), " 'x'").size(), 1u);
}

// ---------------------------------------------------------------------------------------
// Instances: accepted and refused texts.

template <class T>
void expectReads(const std::vector<std::pair<const char*, std::optional<T>>>& cases) {
  for (const auto& [text, want] : cases) {
    const auto got = readMaybe<T>(text);
    EXPECT_EQ(got.has_value(), want.has_value()) << text;
    if (got && want) {
      EXPECT_TRUE(texttest::sameValue(*got, *want)) << text << " gave " << base::show(*got);
    }
  }
}

TEST(Read, Integers) {
  expectReads<int>({{"5", 5},
                    {" 5 ", 5},
                    {"(5)", 5},
                    {" ( ( 5 ) ) ", 5},
                    {"-5", -5},
                    {"- 5", -5},
                    {"(-5)", -5},
                    {"007", 7},
                    {"", std::nullopt},
                    {"--5", std::nullopt},
                    {"+5", std::nullopt},
                    {"5 5", std::nullopt},
                    {"5.0", std::nullopt},
                    {"1e3", std::nullopt},
                    {"0x10", std::nullopt},
                    {"(5", std::nullopt},
                    {"5)", std::nullopt},
                    {"((5)", std::nullopt},
                    {"()", std::nullopt},
                    {"five", std::nullopt}});
  expectReads<std::int8_t>(
      {{"127", 127}, {"-128", -128}, {"128", std::nullopt}, {"-129", std::nullopt}});
  expectReads<std::uint8_t>({{"255", 255}, {"256", std::nullopt}, {"-0", 0}, {"-1", std::nullopt}});
  expectReads<std::int64_t>({{"-9223372036854775808", INT64_MIN},
                             {"9223372036854775807", INT64_MAX},
                             {"9223372036854775808", std::nullopt}});
  expectReads<std::uint64_t>({{"18446744073709551615", UINT64_MAX},
                              {"18446744073709551616", std::nullopt},
                              {"99999999999999999999999", std::nullopt}});
}

TEST(Read, Floating) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  expectReads<double>({{"1.5", 1.5},
                       {"-1.5", -1.5},
                       {"(-1.5)", -1.5},
                       {"1", 1.0},
                       {"1e3", 1000.0},
                       {"1E-2", 0.01},
                       {"1.0e-2", 0.01},
                       {"0.1e1", 1.0},
                       {"00.5", 0.5},
                       {"-0.0", -0.0},
                       {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
                       {"1.7976931348623157e308", DBL_MAX},
                       {"1.7976931348623159e308", inf},
                       {"5e-324", 5e-324},
                       {"2.4703282292062328e-324", 5e-324},
                       {"2.4703282292062327e-324", 0.0},
                       {"1e400", inf},
                       {"1e-400", 0.0},
                       {"1e99999999999999999999", inf},
                       {"0.00000000000000000000000000000000000000001e41", 1.0},
                       {"Infinity", inf},
                       {"-Infinity", -inf},
                       {"(Infinity)", inf},
                       {"NaN", nan},
                       {"1.", std::nullopt},
                       {".5", std::nullopt},
                       {"1e", std::nullopt},
                       {"infinity", std::nullopt},
                       {"Inf", std::nullopt}});
  expectReads<float>({{"0.1", 0.1f},
                      {"3.4028235e38", FLT_MAX},
                      {"3.4028235677e38", FLT_MAX},
                      {"3.4028235678e38", std::numeric_limits<float>::infinity()},
                      {"3.5e38", std::numeric_limits<float>::infinity()},
                      {"1.0e-45", 1e-45f},
                      // rounded once from the decimal value, not through double
                      {"1.00000005960464477550", 1.0000001f}});
}

TEST(Read, Characters) {
  expectReads<char32_t>({{"'a'", U'a'},
                         {" ( 'a' ) ", U'a'},
                         {"'\\''", U'\''},
                         {"'\"'", U'"'},
                         {"'\\\"'", U'"'},
                         {"'\\n'", U'\n'},
                         {"'\\0'", 0},
                         {"'\\1114111'", 0x10FFFF},
                         {"'\\55296'", 0xD800},
                         {"'\xc3\xa9'", 0xE9},
                         {"'\\1114112'", std::nullopt},
                         {"'\\&'", std::nullopt},
                         {"''", std::nullopt},
                         {"'ab'", std::nullopt},
                         {"'\x01'", std::nullopt},
                         {"'\xc3'", std::nullopt},
                         {"'a", std::nullopt},
                         {"a", std::nullopt}});
}

TEST(Read, Strings) {
  expectReads<std::string>({{R"("")", ""},
                            {R"( ("ab") )", "ab"},
                            {R"("a\&b")", "ab"},
                            {R"("\1\&1")",
                             "\x01"
                             "1"},
                            {R"("\11")", "\x0b"},
                            {R"("\t\a\b\f\v\r\n\\\"\'")", "\t\a\b\f\v\r\n\\\"'"},
                            {R"("\233")", "\xc3\xa9"},
                            {"\"\xc3\xa9\"", "\xc3\xa9"},
                            {R"("\56575")", "\xff"},
                            {R"("\56448")", "\x80"},
                            {R"("\55296")", std::nullopt},
                            {R"("\57343")", std::nullopt},
                            {R"("\1114112")", std::nullopt},
                            {R"("\99999999999999999999")", std::nullopt},
                            {R"("\q")", std::nullopt},
                            {R"("abc)", std::nullopt},
                            {"\"a\nb\"", std::nullopt},
                            {"\"\xff\"", std::nullopt},
                            {R"("a" "b")", std::nullopt}});
  expectReads<std::u32string>({{R"("\233\&1")", std::u32string(U"\u00e9"
                                                               "1")},
                               {R"("\56575")", std::u32string(1, 0xDCFF)}});
}

TEST(Read, SmallTypes) {
  expectReads<bool>(
      {{"True", true}, {"(False)", false}, {"true", std::nullopt}, {"Truex", std::nullopt}});
  expectReads<base::Unit>({{"()", base::unit},
                           {"( ( ) )", base::unit},
                           {"(())", base::unit},
                           {"(()", std::nullopt},
                           {"", std::nullopt}});
  using O = std::optional<int>;
  expectReads<O>({{"Nothing", O()},
                  {"(Nothing)", O()},
                  {"Just 5", O(5)},
                  {"Just(5)", O(5)},
                  {"( Just ( -5 ) )", O(-5)},
                  {"Just -5", std::nullopt},
                  {"Justx", std::nullopt},
                  {"Just", std::nullopt},
                  {"Just 1 2", std::nullopt}});
  using OO = std::optional<std::optional<int>>;
  expectReads<OO>(
      {{"Just (Just 1)", OO(O(1))}, {"Just Nothing", OO(O())}, {"Just Just 1", std::nullopt}});
  using P = std::pair<int, bool>;
  expectReads<P>({{"(1,True)", P(1, true)},
                  {" ( -1 , True ) ", P(-1, true)},
                  {"((1,True))", P(1, true)},
                  {"((1),(True))", P(1, true)},
                  {"(1,True", std::nullopt},
                  {"(1)", std::nullopt},
                  {"(1,True,2)", std::nullopt}});
  using T = std::tuple<int, std::string, char32_t>;
  expectReads<T>({{R"((1,"a",'c'))", T(1, "a", U'c')}, {R"((1,"a"))", std::nullopt}});
  using V = std::vector<int>;
  expectReads<V>({{"[]", V{}},
                  {" [ ] ", V{}},
                  {"[1,2,-3]", V{1, 2, -3}},
                  {"([1])", V{1}},
                  {"[(1), ((2))]", V{1, 2}},
                  {"[1,]", std::nullopt},
                  {"[,1]", std::nullopt},
                  {"[1 2]", std::nullopt},
                  {"[1", std::nullopt}});
  using VV = std::vector<std::vector<int>>;
  expectReads<VV>({{"[[1],[]]", VV{{1}, {}}}, {"[1]", std::nullopt}});
  // A list of characters is a string: it reads from a literal or a bracketed list.
  using VC = std::vector<char32_t>;
  expectReads<VC>({{R"("ab\955")", VC{U'a', U'b', U'\u03bb'}},
                   {"['a','b']", VC{U'a', U'b'}},
                   {R"("")", VC{}},
                   {"[]", VC{}},
                   {"'a'", std::nullopt},
                   {R"("ab)", std::nullopt}});
}

TEST(Read, BaseTypes) {
  using E = base::Either<int, std::string>;
  expectReads<E>({{"Left (-3)", E(base::Left(-3))},
                  {R"((Right "x"))", E(base::Right(std::string("x")))},
                  {"Left -3", std::nullopt},
                  {"Right 3", std::nullopt}});
  using Th = base::These<int, bool>;
  expectReads<Th>({{"This 1", Th(base::This(1))},
                   {"That False", Th(base::That(false))},
                   {"These (-2) True", Th(-2, true)},
                   {"These 1", std::nullopt}});
  using base::Integer;
  using base::Rational;
  expectReads<Integer>(
      {{"-123456789012345678901234567890", Integer::fromString("-123456789012345678901234567890")},
       {"(-0)", Integer(0)},
       {"1.5", std::nullopt}});
  expectReads<Rational>({{"3 % 4", Rational(3, 4)},
                         {"(-6) % 4", Rational(-3, 2)},
                         {"6 % (-4)", Rational(-3, 2)},
                         {"((3) % (4))", Rational(3, 4)},
                         {"-3 % 4", std::nullopt},
                         {"1 % 0", std::nullopt},
                         {"3 % 4 % 5", std::nullopt},
                         {"3", std::nullopt}});
  expectReads<std::optional<Rational>>(
      {{"Just (1 % 3)", Rational(1, 3)}, {"Just 1 % 3", std::nullopt}});
  expectReads<base::List<int>>({{"[1,2,3]", base::List<int>{1, 2, 3}}, {"[]", base::List<int>{}}});
  using NE = base::NonEmpty<int>;
  expectReads<NE>({{"-1 :| [2,3]", NE(-1, base::List<int>{2, 3})},
                   {"((1) :| ([]))", NE(1)},
                   {"1 :| []", NE(1)},
                   {"1", std::nullopt},
                   {":| [1]", std::nullopt}});
  expectReads<std::optional<NE>>({{"Just (1 :| [])", NE(1)}, {"Just 1 :| []", std::nullopt}});
}

TEST(Read, PrecedenceAndRest) {
  EXPECT_TRUE(base::readsPrec<int>(7, "-5").empty());
  EXPECT_EQ(base::readsPrec<int>(7, "(-5)").size(), 1u);
  EXPECT_EQ(base::readsPrec<int>(11, "5").size(), 1u);
  EXPECT_TRUE(base::readsPrec<std::optional<int>>(11, "Just 5").empty());
  EXPECT_EQ(base::readsPrec<std::optional<int>>(11, "(Just 5)").size(), 1u);
  EXPECT_EQ(base::readsPrec<std::optional<int>>(11, "Nothing").size(), 1u);
  EXPECT_TRUE(base::readsPrec<base::NonEmpty<int>>(6, "1 :| []").empty());
  const auto r = base::reads<int>("5 rest");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, 5);
  EXPECT_EQ(r[0].second, " rest");
  const auto l = base::readList<int>(" [1,2] tail");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].first, (std::vector<int>{1, 2}));
  EXPECT_EQ(l[0].second, " tail");
}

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
  static rd::Parser<Twice> readPrec() {
    auto p = base::readPrec<int>().map([](int v) { return Twice{v}; });
    return rd::alt(p, p);
  }
};
template <>
struct base::Show<Point> : base::ShowDefaults<Point> {
  static void showsPrec(int d, const Point& p, std::string& out) {
    base::showRecord(d, out, "Point", base::showField("x", p.x), base::showField("y", p.y));
  }
};
template <>
struct base::Read<Point> : base::ReadDefaults<Point> {
  static rd::Parser<Point> readPrec() {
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
  EXPECT_FALSE(readMaybe<Twice>("1").has_value());
}

TEST(Read, RecordsAndConstructors) {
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
  EXPECT_EQ(base::readsPrec<Point>(11, "Point {x = 1, y = Nothing}").size(), 1u);
  EXPECT_TRUE(base::readsPrec<Point>(12, "Point {x = 1, y = Nothing}").empty());
  const Point p{-3, 4};
  std::string s;
  base::showsPrec(11, p, s);
  EXPECT_EQ(s, "(Point {x = -3, y = Just 4})");
  EXPECT_EQ(readMaybe<Point>(s), p);

  expectReads<Odd>({{"Odd 1 3", Odd{1, 3}},
                    {"(Odd 1 3)", Odd{1, 3}},
                    {"Odd 1 2", std::nullopt},
                    {"Odd 1", std::nullopt}});
  EXPECT_TRUE(base::readsPrec<Odd>(11, "Odd 1 3").empty());
  EXPECT_EQ(base::readsPrec<Odd>(11, "(Odd 1 3)").size(), 1u);
}

TEST(Read, LiftedForms) {
  // An element reader that knows only the word "five".
  auto five = [](int, std::string_view s) {
    ReadS<int> out;
    const std::size_t q = rd::matchIdent(s, 0, "five");
    if (q != rd::npos) out.emplace_back(5, s.substr(q));
    return out;
  };
  auto fives = [](std::string_view) { return ReadS<std::vector<int>>{}; };
  const auto r = base::liftReadsPrec<std::optional<int>>(five, fives, 0, "Just five!");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, std::optional<int>(5));
  EXPECT_EQ(r[0].second, "!");
  EXPECT_TRUE((base::liftReadsPrec<std::optional<int>>(five, fives, 11, "Just five").empty()));
  EXPECT_EQ(
      (base::liftReadList<std::optional<int>>(five, fives, "[Just five,Nothing]").at(0).first),
      (std::vector<std::optional<int>>{5, std::nullopt}));

  auto word = rd::ident("x").then(rd::pure(7));
  auto p = base::liftReadPrec<base::Either<std::string, int>>(word, rd::Parser<std::vector<int>>());
  EXPECT_EQ(parses(p, "Right x").size(), 1u);
  EXPECT_EQ(parses(p, R"(Left "s")").size(), 1u);
  auto q = base::liftReadPrec2<base::These<int, int>>(word, {}, word, {});
  EXPECT_EQ(parses(q, "These x x").at(0).first, (base::These<int, int>(7, 7)));
}

TEST(Read, DelayedGrammarsMayReferToThemselves) {
  // Nested brackets: "[]", "[[]]", ... counted.
  rd::Parser<int> depth;
  depth = rd::delay<int>([&] {
    return rd::alt(rd::punc('[').then(depth).before(rd::punc(']')).map([](int n) { return n + 1; }),
                   rd::pure(0));
  });
  const auto got = parses(depth, "[[[]]]");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].first, 3);
  EXPECT_EQ(got[0].second, "");
}

// ---------------------------------------------------------------------------------------
// Hostile and long input.

TEST(ReadHostile, AMillionOpeningParentheses) {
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
  EXPECT_EQ(readMaybe<std::optional<int>>(open + "Just" + open + "5" + close + close),
            std::optional<int>(5));
  EXPECT_EQ(readMaybe<base::Unit>(open + "()" + close), base::unit);
  EXPECT_FALSE(readMaybe<int>(open + "5" + close + ")"));
  EXPECT_FALSE(readMaybe<int>(open + "5" + close.substr(1)));
  // Balanced parentheses around nothing, read as nested tuples: every attempt fails quickly.
  const std::string hollow = std::string(200'000, '(') + std::string(200'000, ')');
  EXPECT_FALSE((readMaybe<std::pair<std::pair<int, int>, int>>(hollow)));
  EXPECT_EQ((readMaybe<std::pair<std::pair<int, int>, int>>(std::string(100'000, '(') + "(1,2),3" +
                                                            std::string(100'000, ')'))),
            (std::pair<std::pair<int, int>, int>({1, 2}, 3)));
}

TEST(ReadHostile, LongListsAndStrings) {
  std::vector<int> xs(100'000);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<int>(i * 7919 % 100'003) - 50'000;
  EXPECT_EQ(readMaybe<std::vector<int>>(base::show(xs)), xs);
  std::vector<std::pair<int, std::string>> ps(50'000, {-1, "a"});
  EXPECT_EQ((readMaybe<std::vector<std::pair<int, std::string>>>(base::show(ps))), ps);
  const std::string big(1'000'000, 'x');
  EXPECT_EQ(readMaybe<std::string>(base::show(big)), big);
  EXPECT_EQ(readMaybe<base::Integer>(std::string(100'000, '7')),
            base::Integer::fromString(std::string(100'000, '7')));
  EXPECT_EQ(readMaybe<double>("0." + std::string(100'000, '0') + "1e100002"), 10.0);
  EXPECT_EQ(readMaybe<std::vector<int>>("[" + std::string(100'000, ' ') + "]"), std::vector<int>{});
}

RC_GTEST_PROP(ReadHostile, RandomBytesNeverBreakTheReader, ()) {
  const auto pieces = *rc::gen::container<std::vector<std::string>>(rc::gen::oneOf(
      rc::gen::element<std::string>("(", ")", "[", "]", ",", "-", " ", "'", "\"", "\\", "\\&", "1",
                                    "0.5", "e9", "Just", "Nothing", "Left", "Right", "These", ":|",
                                    "%", "{", "}", "=", "True", "x", "\\55296", "\\1114112"),
      rc::gen::container<std::string>(rc::gen::arbitrary<char>())));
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

// ---------------------------------------------------------------------------------------
// read . show is the identity.

RC_GTEST_PROP(RoundTrip, Integers,
              (std::int8_t a, std::uint8_t b, std::int16_t c, std::uint16_t d, std::int32_t e,
               std::uint32_t f, std::int64_t g, std::uint64_t h)) {
  texttest::checkRoundTrip(a);
  texttest::checkRoundTrip(b);
  texttest::checkRoundTrip(c);
  texttest::checkRoundTrip(d);
  texttest::checkRoundTrip(e);
  texttest::checkRoundTrip(f);
  texttest::checkRoundTrip(g);
  texttest::checkRoundTrip(h);
  texttest::checkRoundTrip(
      *rc::gen::element(INT64_MIN, INT64_MAX, std::int64_t{0}, std::int64_t{-1}));
}

RC_GTEST_PROP(RoundTrip, Floating, ()) {
  texttest::checkRoundTrip(*texttest::genDouble());
  texttest::checkRoundTrip(*texttest::genFloat());
}

RC_GTEST_PROP(RoundTrip, CharactersAndStrings, (bool b)) {
  texttest::checkRoundTrip(b);
  texttest::checkRoundTrip(*texttest::genChar());
  texttest::checkRoundTrip(*texttest::genBytes());
  texttest::checkRoundTrip(*rc::gen::container<std::u32string>(texttest::genChar()));
}

template <class T>
void roundTripArbitrary() {
  texttest::checkRoundTrip(*rc::gen::arbitrary<T>());
}

RC_GTEST_PROP(RoundTrip, Structures, ()) {
  roundTripArbitrary<base::Unit>();
  roundTripArbitrary<std::optional<int>>();
  roundTripArbitrary<std::pair<int, std::string>>();
  roundTripArbitrary<std::tuple<int, bool, std::optional<std::int8_t>>>();
  roundTripArbitrary<std::vector<std::optional<int>>>();
  roundTripArbitrary<std::optional<std::optional<int>>>();
  roundTripArbitrary<std::vector<std::vector<std::int16_t>>>();
  texttest::checkRoundTrip(*rc::gen::container<std::vector<std::pair<std::string, double>>>(
      rc::gen::pair(texttest::genBytes(), texttest::genDouble())));
}

RC_GTEST_PROP(RoundTrip, BaseTypes, ()) {
  roundTripArbitrary<base::Either<int, std::string>>();
  roundTripArbitrary<base::These<int, bool>>();
  roundTripArbitrary<base::List<int>>();
  roundTripArbitrary<base::NonEmpty<int>>();
  roundTripArbitrary<base::Either<std::vector<int>, std::optional<int>>>();
  roundTripArbitrary<base::These<base::NonEmpty<std::int8_t>, std::pair<bool, base::Unit>>>();
  texttest::checkRoundTrip(std::optional<base::NonEmpty<std::optional<int>>>(
      base::NonEmpty<std::optional<int>>(*rc::gen::arbitrary<std::optional<int>>())));
}

RC_GTEST_PROP(RoundTrip, BigNumbers, ()) {
  const base::Integer n = *numtest::genInteger();
  const base::Integer m = *numtest::genNonZero();
  texttest::checkRoundTrip(n);
  texttest::checkRoundTrip(base::Rational(n, m));
  texttest::checkRoundTrip(
      std::optional<base::Rational>(base::Rational(m, n.signum() ? n : base::Integer(1))));
}

RC_GTEST_PROP(RoundTrip, Records, (int x, std::optional<int> y)) {
  texttest::checkRoundTrip(Point{x, y});
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Reading work grows linearly with the nesting of parentheses, for every reader that has an
// element in parentheses. The work is counted in reader steps (parser runs and lexeme
// scans), not in time.

namespace {

std::string wrapped(std::size_t n, const std::string& core) {
  return std::string(n, '(') + core + std::string(n, ')');
}

struct NestingCase {
  const char* name;
  std::function<std::string(std::size_t)> text;
  std::function<bool(std::string_view)> readsRight;
};

template <class T>
std::function<bool(std::string_view)> readsAs(T expected) {
  return [expected](std::string_view s) {
    std::optional<T> got = readMaybe<T>(s);
    return got && *got == expected;
  };
}

std::uint64_t readStepsFor(const NestingCase& c, std::size_t n) {
  const std::string s = c.text(n);
  const std::uint64_t before = rd::detail::readSteps;
  EXPECT_TRUE(c.readsRight(s)) << c.name << " at nesting " << n;
  return rd::detail::readSteps - before;
}

}  // namespace

TEST(ReadNesting, WorkIsLinearInTheNestingOfParentheses) {
  using base::Either;
  using base::Rational;
  using Ints = std::vector<int>;
  const std::vector<NestingCase> cases = {
      {"pair, first member nested", [](std::size_t n) { return "(" + wrapped(n, "1") + ",2)"; },
       readsAs(std::pair<int, int>(1, 2))},
      {"pair, second member nested", [](std::size_t n) { return "(1," + wrapped(n, "2") + ")"; },
       readsAs(std::pair<int, int>(1, 2))},
      {"pair nested in a pair", [](std::size_t n) { return "(" + wrapped(n, "(1,2)") + ",3)"; },
       readsAs(std::pair<std::pair<int, int>, int>({1, 2}, 3))},
      {"triple",
       [](std::size_t n) { return "(" + wrapped(n, "1") + ",2," + wrapped(n, "3") + ")"; },
       readsAs(std::tuple<int, int, int>(1, 2, 3))},
      {"rational", [](std::size_t n) { return wrapped(n, "3") + " % 4"; }, readsAs(Rational(3, 4))},
      {"rational in parentheses",
       [](std::size_t n) { return wrapped(n, wrapped(n, "3") + " % " + wrapped(n, "4")); },
       readsAs(Rational(3, 4))},
      {"non-empty list", [](std::size_t n) { return wrapped(n, "1") + " :| [2]"; },
       readsAs(base::NonEmpty<int>(1, base::List<int>{2}))},
      {"list of nested elements",
       [](std::size_t n) { return "[" + wrapped(n, "1") + "," + wrapped(n, "2") + "]"; },
       readsAs(Ints{1, 2})},
      {"list of nested pairs", [](std::size_t n) { return "[" + wrapped(n, "(1,2)") + "]"; },
       readsAs(std::vector<std::pair<int, int>>{{1, 2}})},
      {"Just of a nested value", [](std::size_t n) { return "Just " + wrapped(n, "1"); },
       readsAs(std::optional<int>(1))},
      {"nested Just of a nested value",
       [](std::size_t n) { return wrapped(n, "Just " + wrapped(n, "1")); },
       readsAs(std::optional<int>(1))},
      {"pair of a nested Just",
       [](std::size_t n) { return "(" + wrapped(n, "Just " + wrapped(n, "1")) + ",2)"; },
       readsAs(std::pair<std::optional<int>, int>(1, 2))},
      {"Left of a nested value", [](std::size_t n) { return "Left " + wrapped(n, "1"); },
       readsAs(Either<int, int>::left(1))},
  };
  constexpr std::size_t n = 400;
  for (const NestingCase& c : cases) {
    const std::uint64_t small = readStepsFor(c, n);
    const std::uint64_t large = readStepsFor(c, 8 * n);
    EXPECT_LE(large, 10 * small) << c.name << ": " << small << " steps at nesting " << n << ", "
                                 << large << " at " << 8 * n;
  }
}

// The parses kept for parentheses belong to one run of a reader: text read later with the
// same reader gets its own parses.
TEST(ReadNesting, KeptParsesDoNotLeakBetweenReads) {
  EXPECT_EQ((readMaybe<std::pair<int, int>>("(((1)),2)")), (std::pair<int, int>(1, 2)));
  EXPECT_EQ((readMaybe<std::pair<int, int>>("(((3)),4)")), (std::pair<int, int>(3, 4)));
  EXPECT_EQ((readMaybe<std::pair<int, int>>("((((3)),4))")), (std::pair<int, int>(3, 4)));
  EXPECT_EQ((readMaybe<std::pair<int, int>>("(((3)),4))")), std::nullopt);
}
