// Reading: the combinators, the lexer, and every basic instance (accepted and refused texts)
// with precedence and parentheses. Records, lifted forms, hostile input and read . show are
// in read_forms_test.cpp, the work bound on nested parentheses in read_nesting_test.cpp.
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
#include "support/LateUse.hpp"

namespace rd = base::read;
using base::readMaybe;
using texttest::expectReads;
using texttest::parses;

namespace {

// ---------------------------------------------------------------------------------------
// Combinators.

TEST(ReadCombinators, Characters) {
  using V = std::vector<std::pair<char, std::string>>;
  // parses lists each result with the text left after it, so comparing against V checks the value,
  // the amount consumed and the number of results at once.
  EXPECT_EQ(parses(rd::get(), "ab"), (V{{'a', "b"}}));
  EXPECT_TRUE(parses(rd::get(), "").empty());
  // look hands back the remaining text without consuming it, so "ab" appears both as the value and
  // as the rest.
  EXPECT_EQ(parses(rd::look(), "ab"),
            (std::vector<std::pair<std::string_view, std::string>>{{"ab", "ab"}}));
  EXPECT_TRUE(parses(rd::pfail<int>(), "x").empty());
  EXPECT_EQ(parses(rd::satisfy([](char c) { return c == 'x'; }), "xy"), (V{{'x', "y"}}));
  EXPECT_TRUE(parses(rd::char_('x'), "yx").empty());
  // at(0) throws on an empty vector, so a parser that wrongly refuses the text fails the test
  // instead of reading out of bounds.
  EXPECT_EQ(parses(rd::string("ab"), "abc").at(0).second, "c");
  // Two of the three characters match, but a partial match gives no result.
  EXPECT_TRUE(parses(rd::string("abd"), "abc").empty());
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The first result must be the longest run: "123", not "1" or "12".
  EXPECT_EQ(parses(rd::munch(digit), "123x").at(0).first, "123");
  // munch succeeds on zero matching characters with an empty string; munch1 below refuses the same
  // text.
  EXPECT_EQ(parses(rd::munch(digit), "x").at(0).first, "");
  EXPECT_TRUE(parses(rd::munch1(digit), "x").empty());
  EXPECT_EQ(parses(rd::skipSpaces(), " \t\n x").at(0).second, "x");
  EXPECT_EQ(parses(rd::eof(), "").size(), 1u);
  // eof does not skip blanks itself, so a single leftover space makes it fail.
  EXPECT_TRUE(parses(rd::eof(), " ").empty());
}

// alt keeps the results of both branches, while orElse turns to its second parser when the first
// has no result. On "abc" both a and ab match, so alt gives two results and orElse just the one
// from a, even though ab would consume more.
TEST(ReadCombinators, ChoiceIsSymmetricOrLeftBiased) {
  // Mapping the matches to 1 and 2 lets the expected vectors show which branch produced a result.
  auto a = rd::string("a").map([](std::string_view) { return 1; });
  auto ab = rd::string("ab").map([](std::string_view) { return 2; });
  using V = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(parses(rd::alt(a, ab), "abc"), (V{{1, "bc"}, {2, "c"}}));
  EXPECT_EQ(parses(rd::orElse(a, ab), "abc"), (V{{1, "bc"}}));
  EXPECT_EQ(parses(rd::orElse(rd::pfail<int>(), ab), "abc"), (V{{2, "c"}}));
  // The default is a second result beside the match, not a fallback: a gives 1 with nothing left,
  // and 0 comes with "a" still unread.
  EXPECT_EQ(parses(rd::option(0, a), "a"), (V{{1, ""}, {0, "a"}}));
  // Skipping the a would leave "ab", where "b" does not match, so one result survives.
  EXPECT_EQ(parses(rd::optional(a).then(rd::string("b")), "ab").size(), 1u);
}

// Repetition is not greedy here: it gives a result for each possible count, and a later parser or
// the end of the text decides between them. The vectors are compared in order, so these cases also
// fix the order of the results, fewest first for many and longest first for sepBy.
TEST(ReadCombinators, RepetitionYieldsEveryCount) {
  auto x = rd::char_('x');
  using V = std::vector<std::pair<std::vector<char>, std::string>>;
  EXPECT_EQ(parses(rd::many(x), "xxy"), (V{{{}, "xxy"}, {{'x'}, "xy"}, {{'x', 'x'}, "y"}}));
  EXPECT_EQ(parses(rd::many1(x), "xxy"), (V{{{'x'}, "xy"}, {{'x', 'x'}, "y"}}));
  // count takes exactly two and leaves the third x unread; asking for four out of three, as below,
  // gives no result rather than a shorter one.
  EXPECT_EQ(parses(rd::count(2, x), "xxx"), (V{{{'x', 'x'}, "x"}}));
  EXPECT_TRUE(parses(rd::count(4, x), "xxx").empty());
  // A separator is consumed only together with an item after it, so the final comma stays in the
  // rest even for the longest result.
  EXPECT_EQ(parses(rd::sepBy(x, rd::char_(',')), "x,x,"),
            (V{{{'x', 'x'}, ","}, {{'x'}, ",x,"}, {{}, "x,x,"}}));
  EXPECT_EQ(parses(rd::sepBy1(x, rd::char_(',')), "y").size(), 0u);
  // With two x's the parser may skip none, one or two of them, hence three results.
  EXPECT_EQ(parses(rd::skipMany(x), "xx").size(), 3u);
  EXPECT_EQ(parses(rd::between(rd::char_('<'), rd::char_('>'), x), "<x>!"),
            (std::vector<std::pair<char, std::string>>{{'x', "!"}}));
  // A repeated parser that consumes nothing does not loop.
  EXPECT_EQ(parses(rd::many(rd::pure(1)), "z").size(), 1u);
}

TEST(ReadCombinators, SequencingAndPrecedence) {
  auto num = base::readPrec<int>();
  // then drops the comma's own result, so the tuple holds just the two numbers. The blanks around
  // the comma are skipped by the lexemes that follow them.
  auto both = rd::seq(num, rd::punc(',').then(num));
  EXPECT_EQ(parses(both, "1 , 2 rest").at(0).first, std::make_tuple(1, 2));
  // With bind the value read chooses the next parser: "2zzz" reads 2, then count(2, ...) takes two
  // z's and leaves one.
  auto bound =
      num.bind([](int n) { return rd::count(static_cast<std::size_t>(n), rd::char_('z')); });
  EXPECT_EQ(parses(bound, "2zzz").at(0).second, "z");
  EXPECT_TRUE(parses(num.filter([](int n) { return n > 5; }), "3").empty());
  // mapMaybe both converts and refuses: 5 becomes 10 / 5 = 2, and the test on n turns zero into a
  // refusal before it could be divided by.
  EXPECT_EQ(
      parses(num.mapMaybe([](int n) { return n ? std::optional<int>(10 / n) : std::nullopt; }), "5")
          .at(0)
          .first,
      2);

  // prec n: fails above n, runs at n; step: one more; reset: back to 0.
  auto atPrec =
      rd::make<int>([](rd::Input&, std::size_t pos, int d, rd::Sink<int> k) { k(int(d), pos); });
  // The third argument of parses is the precedence to start from, and atPrec consumes nothing and
  // returns the precedence it was run at. Starting from 3, prec(6, ...) lets the parser run and it
  // sees 6, not 3; starting from 7 it fails.
  EXPECT_EQ(parses(rd::prec(6, atPrec), "", 3).at(0).first, 6);
  EXPECT_TRUE(parses(rd::prec(6, atPrec), "", 7).empty());
  EXPECT_EQ(parses(rd::step(atPrec), "", 3).at(0).first, 4);
  EXPECT_EQ(parses(rd::reset(atPrec), "", 9).at(0).first, 0);
  // Inside parentheses the precedence restarts at 0.
  EXPECT_EQ(parses(rd::parens(atPrec), "(x)", 9).size(), 1u);
  // parens makes the parentheses optional. The one result is the bare reading, which leaves "("
  // unread; the parenthesised reading fails for want of a ")".
  EXPECT_EQ(parses(rd::parens(atPrec), "(", 9).size(), 1u);
  // At 9 the bare reading is refused, since 9 is above 6. Within the parentheses the precedence is
  // 0 again, so prec runs its parser, which reports 6.
  EXPECT_EQ(parses(rd::parens(rd::prec(6, atPrec)), "()", 9).at(0).first, 6);
  EXPECT_TRUE(parses(rd::parens(rd::punc('x').then(atPrec), true), "x").empty());
}

// A lexeme skips leading blanks, takes the longest token and stops right behind it. Where a longer
// token breaks off, the lexer falls back to the complete part: "1e+" gives the number 1 and leaves
// "e+". A minus sign is a symbol of its own, never part of a number token.
TEST(ReadCombinators, Lexemes) {
  // token is the expected lexeme without leading blanks and with its quotes and escapes as
  // written; rest is what must remain unread, trailing blanks included.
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
    // Exactly one result is required, since the lexer must not offer shorter tokens as
    // alternatives. ASSERT also leaves the test before got[0] could index an empty vector.
    ASSERT_EQ(got.size(), 1u) << c.text;
    EXPECT_EQ(got[0].first.kind, c.kind) << c.text;
    EXPECT_EQ(got[0].first.text, c.token) << c.text;
    EXPECT_EQ(got[0].second, c.rest) << c.text;
  }
  // A bad text may still begin with a good symbol: for the last one "#" alone may be read, leaving
  // the bad byte behind. So either no token or a symbol passes.
  for (const char* bad : {"\x01", "\xc3\xa9", "''", "'ab'", "\"abc", "'\\&'", "\"\\q\"", "#\x80"}) {
    const auto got = parses(rd::lexeme(), bad);
    EXPECT_TRUE(got.empty() || got[0].first.kind == rd::LexKind::Symbol) << bad;
  }
  // The digits are kept as text, with leading and trailing zeros, so no precision is lost before
  // the target type is known.
  const auto num = parses(rd::numberLexeme(), "0012.50e+7").at(0).first;
  EXPECT_EQ(num.intDigits, "0012");
  EXPECT_EQ(num.fracDigits, "50");
  EXPECT_TRUE(num.hasExp);
  EXPECT_EQ(num.exponent, 7);
  // This exponent does not fit in 64 bits. It is capped at 10^18 instead of wrapping round, which
  // could turn a huge number into a small one.
  EXPECT_EQ(parses(rd::numberLexeme(), "1e99999999999999999999999").at(0).first.exponent,
            1'000'000'000'000'000'000);
  // ident and symbol compare a whole token, not a prefix: "fromListX" is one identifier and "->"
  // one symbol, so neither matches the shorter name.
  EXPECT_EQ(parses(rd::ident("fromList"), "fromList [").size(), 1u);
  EXPECT_TRUE(parses(rd::ident("fromList"), "fromListX").empty());
  EXPECT_TRUE(parses(rd::symbol("-"), "->").empty());
  EXPECT_EQ(parses(rd::expect(rd::LexKind::Char, "'x'"), " 'x'").size(), 1u);
}

// ---------------------------------------------------------------------------------------
// Instances: accepted and refused texts.

TEST(Read, Integers) {
  // The whole text must be used up, apart from blanks at either end, so "5 5" and "5)" are
  // refused. The sign is a separate token, which is why "- 5" reads, while "--5" is a single
  // longer symbol and does not. An exponent is refused even where the value, as in "1e3", would be
  // whole.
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
  // The range applies to the signed value: 128 is too large for int8_t, yet -128 fits. Checking
  // the digits before applying the sign would refuse the smallest value of each signed type.
  expectReads<std::int8_t>(
      {{"127", 127}, {"-128", -128}, {"128", std::nullopt}, {"-129", std::nullopt}});
  // A minus sign is allowed for an unsigned type as long as the value is in range, so "-0" is 0,
  // while "-1" is refused rather than wrapped to 255.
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
  // NaN is unequal to itself, so the NaN row cannot be checked with a plain ==.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Decimal texts round to the nearest double, and the rows sit close to the turning points. Half
  // the smallest positive double is about 2.47032822920623272e-324, so the text ending in 28
  // rounds up to 5e-324 and the one ending in 27 goes down to zero. Too large a value becomes
  // infinity instead of a refusal. A decimal point needs digits on both sides.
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
  // The halfway point above FLT_MAX is about 3.40282356779e38, so ...677e38 still gives FLT_MAX
  // and ...678e38 infinity. The last text lies just above 1 + 2^-24, halfway between 1 and the
  // next float. Rounded to double first it would land exactly on that midpoint, and the tie would
  // then go to the even neighbour, 1.0f.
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
  // Numeric escapes are decimal: 1114111 is 0x10FFFF, the last code point, and one more is
  // refused. A lone surrogate such as 55296 (0xD800) is accepted for a single character, though a
  // std::string refuses it. Control characters must be escaped, and raw bytes must form complete
  // UTF-8.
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
  // The escape \& stands for no character but ends a number: "\1\&1" is character 1 followed by
  // the digit 1, while "\11" is the single character 11. Characters are stored as UTF-8, so 233
  // becomes two bytes. Escapes 56448 and 56575 (0xDC80 and 0xDCFF) give the single raw bytes 0x80
  // and 0xff, but the surrogates 0xD800 and 0xDFFF are refused.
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
  // A u32string holds code points, so 56575 stays 0xDCFF here instead of turning into a raw byte.
  expectReads<std::u32string>({{R"("\233\&1")", std::u32string(U"\u00e9"
                                                               "1")},
                               {R"("\56575")", std::u32string(1, 0xDCFF)}});
}

TEST(Read, SmallTypes) {
  expectReads<bool>(
      {{"True", true}, {"(False)", false}, {"true", std::nullopt}, {"Truex", std::nullopt}});
  // The unit value is itself a pair of parentheses, so "(())" is a unit in redundant parentheses,
  // and "(()" lacks the closing one of the outer pair.
  expectReads<base::Unit>({{"()", base::unit},
                           {"( ( ) )", base::unit},
                           {"(())", base::unit},
                           {"(()", std::nullopt},
                           {"", std::nullopt}});
  using O = std::optional<int>;
  // The argument of Just must be a single item or stand in parentheses, so a bare -5 is refused.
  // No blank is needed before "(", since it ends the name; "Justx" is one longer name.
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
  // OO(O()) is a present outer value holding an empty inner one, which is different from an empty
  // OO.
  expectReads<OO>(
      {{"Just (Just 1)", OO(O(1))}, {"Just Nothing", OO(O())}, {"Just Just 1", std::nullopt}});
  using P = std::pair<int, bool>;
  // Within a pair the comma separates the parts, so -1 needs no parentheses of its own. "(1)" is
  // merely a parenthesised number.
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
  // Elements are read at the lowest precedence, so -3 may stand bare. A comma must have an element
  // on both sides.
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
  // The escape 955 is decimal for U+03BB. Both notations give the same vector, including the empty
  // one, but a character in single quotes is not a list.
  expectReads<VC>({{R"("ab\955")", VC{U'a', U'b', U'\u03bb'}},
                   {"['a','b']", VC{U'a', U'b'}},
                   {R"("")", VC{}},
                   {"[]", VC{}},
                   {"'a'", std::nullopt},
                   {R"("ab)", std::nullopt}});
}

TEST(Read, BaseTypes) {
  using E = base::Either<int, std::string>;
  // As with Just, a negative argument needs parentheses. The type of the chosen side decides what
  // follows: Right holds a string here, so a bare 3 is refused.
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
  // The expected value comes from fromString because the number is too large for an integer
  // literal.
  expectReads<Integer>(
      {{"-123456789012345678901234567890", Integer::fromString("-123456789012345678901234567890")},
       {"(-0)", Integer(0)},
       {"1.5", std::nullopt}});
  // The result is in lowest terms with the sign on the numerator: 6 % (-4) becomes -3/2. Operands
  // must bind tighter than %, so a bare -3 is refused, and so is a chain of two %. A zero
  // denominator makes the reading fail rather than produce a value.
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
  // The operator :| binds more loosely than the minus sign, so a bare -1 is accepted as the head,
  // unlike the left operand of % above.
  expectReads<NE>({{"-1 :| [2,3]", NE(-1, base::List<int>{2, 3})},
                   {"((1) :| ([]))", NE(1)},
                   {"1 :| []", NE(1)},
                   {"1", std::nullopt},
                   {":| [1]", std::nullopt}});
  expectReads<std::optional<NE>>({{"Just (1 :| [])", NE(1)}, {"Just 1 :| []", std::nullopt}});
}

TEST(Read, PrecedenceAndRest) {
  // Precedence 7 is too tight for a bare negative number; the parentheses below restart it at 0,
  // so the same number reads.
  EXPECT_TRUE(base::readsPrec<int>(7, "-5").empty());
  EXPECT_EQ(base::readsPrec<int>(7, "(-5)").size(), 1u);
  // Texts without a sign or an argument, such as 5 here and Nothing below, read even at 11, the
  // level of a constructor's argument.
  EXPECT_EQ(base::readsPrec<int>(11, "5").size(), 1u);
  EXPECT_TRUE(base::readsPrec<std::optional<int>>(11, "Just 5").empty());
  EXPECT_EQ(base::readsPrec<std::optional<int>>(11, "(Just 5)").size(), 1u);
  EXPECT_EQ(base::readsPrec<std::optional<int>>(11, "Nothing").size(), 1u);
  EXPECT_TRUE(base::readsPrec<base::NonEmpty<int>>(6, "1 :| []").empty());
  // Unlike readMaybe, reads accepts text after the value and returns it untouched, with its
  // leading blank.
  const auto r = base::reads<int>("5 rest");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, 5);
  EXPECT_EQ(r[0].second, " rest");
  const auto l = base::readList<int>(" [1,2] tail");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].first, (std::vector<int>{1, 2}));
  EXPECT_EQ(l[0].second, " tail");
}

// Reading in a static object's destructor: the reader's parsers (made on the first reading)
// are never destroyed, so they still work when exit destroys the objects made before them.
bool readsBaseTypes() {
  // Each result is an optional compared with a plain value, and an empty optional equals no value,
  // so a failed reading makes the whole test false. The doubles can be compared exactly, because
  // reader and compiler round the same decimal to the same nearest double.
  return base::readMaybe<int>("42") == 42 && base::readMaybe<int>(" ( -7 ) ") == -7 &&
         !base::readMaybe<int>("4 2") &&
         base::readMaybe<std::string>("\"a\\tb\"") == std::string("a\tb") &&
         base::readMaybe<bool>("(True)") == true && base::readMaybe<bool>("False") == false &&
         base::readMaybe<double>("2.5e-3") == 2.5e-3 && base::readMaybe<double>("-0.5") == -0.5 &&
         base::readMaybe<base::List<int>>("[1, 2,3]") == base::List<int>{1, 2, 3} &&
         base::readMaybe<base::List<int>>("[]") == base::List<int>{};
}

TEST(Read, ReadsInAStaticObjectsDestructor) {
  // The function is passed, not called, so that the readings can take place later, in the
  // destructor. It returns a bool instead of using EXPECT macros, leaving the caller to report the
  // outcome.
  testsupport::expectRightInStaticDestructor("reading", readsBaseTypes);
}

}  // namespace
