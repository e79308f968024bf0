// Equality, ordering, hashing, combining, text forms, formatting and the partial accessors.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Data/Brevetta.hpp"
#include "Data/Brevetta/Partial.hpp"
#include "qxbase/Error.hpp"
#include "brevetta/Support.hpp"

namespace {

using namespace brevetta_test;
namespace I = Data::Brevetta::Internal;
namespace P = Data::Brevetta::Partial;

// Pins the value-type behaviour of Brevetta on small fixed texts, from comparison and hashing to
// printing, reading and the accessors that can fail. Most cases build a text from raw bytes with
// textOf and then check either the bytes read back with bytesOf or an exact string, so a change in
// the stored encoding or in the printed form shows up directly. The cases share no state and can
// run in any order. The failure cases go through expectFails, which also pins the source position
// that the error reports.
TEST(BrevettaOrder, EqualityAndByteOrder) {
  const Brevetta a = textOf({0x61});
  EXPECT_EQ(Brevetta(), Brevetta());
  EXPECT_EQ(a, a);
  EXPECT_EQ(a, textOf({0x61}));
  EXPECT_NE(a, textOf({0x61, 0x62}));
  EXPECT_NE(a, textOf({0x62}));
  // Ascending, each strictly before the next.
  const Brevetta chain[] = {
      Brevetta(), a, textOf({0x61, 0x62}), textOf({0x62}), textOf({0x7A}), textOf({0xC3, 0xA9})};
  // Stopping at i + 1 keeps chain[i + 1] inside the array, so six texts give five pairs. The step
  // from 0x7A to 0xC3 needs bytes compared as unsigned: as signed values 0xC3 would be negative
  // and sort first.
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
    EXPECT_LT(chain[i], chain[i + 1]) << i;
    EXPECT_GT(chain[i + 1], chain[i]) << i;
    EXPECT_EQ(chain[i] <=> chain[i], std::strong_ordering::equal);
  }
}

TEST(BrevettaOrder, MaxAndMinOfEqualTexts) {
  const Brevetta x = textOf({0x61}), y = textOf({0x61});
  // Equal texts cannot show which argument came back, so the addresses are compared. On a tie max
  // gives its second argument and min its first, unlike std::max, which gives the first.
  EXPECT_EQ(&I::max(x, y), &y);
  EXPECT_EQ(&I::min(x, y), &x);
  const Brevetta z = textOf({0x62});
  EXPECT_EQ(&I::max(x, z), &z);
  EXPECT_EQ(&I::min(z, x), &x);
}

TEST(BrevettaHash, AsTheShortByteString) {
  for (const Bytes& b : {Bytes{}, Bytes{0x61}, Bytes{0xC3, 0xA9, 0x62}}) {
    const Brevetta t = textOf(b);
    // A text must hash as the short byte string with the same bytes, with and without a salt.
    EXPECT_EQ(base::hash(t), base::hash(shortOf(b)));
    EXPECT_EQ(base::hashWithSalt(42, t), base::hashWithSalt(42, shortOf(b)));
    EXPECT_EQ(std::hash<Brevetta>{}(t), std::hash<Brevetta>{}(textOf(b)));
  }
}

TEST(BrevettaCombine, ByteConcatenation) {
  const Brevetta a = textOf({0x61}), e = textOf({0xC3, 0xA9});
  EXPECT_EQ(bytesOf(base::sappend(a, e)), (Bytes{0x61, 0xC3, 0xA9}));
  // Appending an empty text, on either side, must give back the other operand's block and not just
  // equal bytes.
  EXPECT_TRUE(sameBlock(I::append(a, Brevetta()), a));
  EXPECT_TRUE(sameBlock(I::append(Brevetta(), e), e));
  EXPECT_EQ(base::mempty<Brevetta>().size(), 0u);
  EXPECT_EQ(bytesOf(base::mconcat(base::List<Brevetta>::fromVector({a, e, a}))),
            (Bytes{0x61, 0xC3, 0xA9, 0x61}));
  EXPECT_EQ(bytesOf(base::stimes(3, e)), (Bytes{0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9}));
  EXPECT_EQ(base::stimes(0, e).size(), 0u);
  // A count of zero is valid and gives the empty text, but a negative one throws. I::replicate
  // differs, since it takes a negative count as zero.
  EXPECT_THROW((void)base::stimes(-1, e), base::ContractError);
}

TEST(BrevettaShow, StringLiteralForm) {
  EXPECT_EQ(base::show(textOf({0x61, 0x22, 0x62})), "\"a\\\"b\"");
  EXPECT_EQ(base::show(Brevetta()), "\"\"");
  std::string s0, s11;
  base::showsPrec(0, textOf({0xC3, 0xA9, 0x0A}), s0);
  base::showsPrec(11, textOf({0xC3, 0xA9, 0x0A}), s11);
  // A quoted literal never needs parentheses, so precedence 11 prints the same as 0.
  EXPECT_EQ(s0, s11);
  // The escape is the decimal character number, not a byte: 0xC3 0xA9 decodes to 3 * 64 + 41 =
  // 233.
  EXPECT_EQ(s0, "\"\\233\\n\"");
  EXPECT_EQ(base::show(std::vector<Brevetta>{textOf({0x61}), textOf({0x62})}), "[\"a\",\"b\"]");
}

TEST(BrevettaRead, ReadsTheLiteralAndKeepsTheRest) {
  // Leading space is skipped, while the space after the closing quote stays in the remainder.
  const auto r = base::readsPrec<Brevetta>(0, " \"a\\233\" rest");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(bytesOf(r[0].first), (Bytes{0x61, 0xC3, 0xA9}));
  EXPECT_EQ(r[0].second, " rest");
  // A surrogate escape the reader accepts (a raw byte's form) is stored as U+FFFD; the reader
  // rejects the other surrogate escapes.
  EXPECT_EQ(bytesOf(*base::readMaybe<Brevetta>("\"a\\56448\"")), (Bytes{0x61, 0xEF, 0xBF, 0xBD}));
  // 55296 is 0xD800, while the accepted 56448 is 0xDC80. Here the whole read fails and no
  // replacement character is stored.
  EXPECT_FALSE(base::readMaybe<Brevetta>("\"\\55296\""));
  EXPECT_FALSE(base::readMaybe<Brevetta>("abc"));
  EXPECT_FALSE(base::readMaybe<Brevetta>("\"abc"));
  const auto l = base::readMaybe<std::vector<Brevetta>>("[\"a\", \"\"]");
  ASSERT_TRUE(l);
  ASSERT_EQ(l->size(), 2u);
  EXPECT_EQ(bytesOf((*l)[0]), (Bytes{0x61}));
}

// operator<< and fmt write the characters, as for a std::string, not the quoted text form.
TEST(BrevettaFormat, WritesTheCharacters) {
  const Brevetta t = textOf({0x61, 0xC3, 0xA9});
  EXPECT_EQ(fmt::format("{}", t), "a\xC3\xA9");
  EXPECT_EQ(fmt::format("[{:>4}]", t), "[  a\xC3\xA9]");  // two characters, two of padding
  EXPECT_EQ(fmt::format("{:.1}", t), "a");
  // The two characters take three bytes, so a precision counted in bytes would cut the second one
  // in half.
  EXPECT_EQ(fmt::format("{:.{}}", t, 2), "a\xC3\xA9");  // a precision counts characters
  std::ostringstream os;
  os << t << '|' << Brevetta();
  EXPECT_EQ(os.str(), "a\xC3\xA9|");
}

// Inside a range fmt formats, a text is quoted and escaped exactly as a std::string is; options
// for the elements pad and cut its characters. A list of texts prints its own text form.
TEST(BrevettaFormat, QuotedInsideRangesAsAString) {
  const Brevetta t = textOf({0x61, 0x22, 0x0A, 0xC3, 0xA9});
  // Must spell the same bytes as t, because two of the cases below use fmt's output for s as their
  // expected value.
  const std::string s = "a\"\n\xC3\xA9";
  const Brevetta b = textOf({0x62});
  struct Case {
    std::string formatted, expected;
  };
  // Options after the second colon go to the elements, and a width or precision there leaves them
  // unquoted: b at width 3 gives two spaces and b, and a precision of 1 keeps just the first
  // character of t.
  const std::vector<Case> cases{
      {fmt::format("{}", std::vector<Brevetta>{t, Brevetta()}), "[\"a\\\"\\n\xC3\xA9\", \"\"]"},
      {fmt::format("{}", std::vector<Brevetta>{t, Brevetta()}),
       fmt::format("{}", std::vector<std::string>{s, ""})},
      {fmt::format("{}", std::vector<std::vector<Brevetta>>{{t}}),
       fmt::format("{}", std::vector<std::vector<std::string>>{{s}})},
      {fmt::format("{::>3}", std::vector<Brevetta>{b}), "[  b]"},
      {fmt::format("{::.1}", std::vector<Brevetta>{t}), "[a]"},
      {fmt::format("{}", std::vector<base::List<Brevetta>>{{b}}), "[[\"b\"]]"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].formatted, cases[i].expected) << "case " << i;
}

// Fixes the module name for expectContract, so each failure case gives just the message and the
// expected position.
template <class F>
void expectFails(F f, const char* text, int line, int c0, int) {
  expectContract(f, text, "Data.Brevetta.Partial", line, c0);
}

TEST(BrevettaPartial, AccessorsAndFailures) {
  const Brevetta t = textOf({0x61, 0xC3, 0xA9, 0x62});
  EXPECT_EQ(P::head(t), U'a');
  EXPECT_EQ(P::last(t), U'b');
  EXPECT_EQ(bytesOf(P::tail(t)), (Bytes{0xC3, 0xA9, 0x62}));
  EXPECT_EQ(bytesOf(P::init(t)), (Bytes{0x61, 0xC3, 0xA9}));
  EXPECT_EQ(P::index(t, 1), U'\u00E9');
  // Removing the one character of a text is no failure; it leaves the empty text.
  EXPECT_EQ(P::tail(textOf({0x61})).size(), 0u);
  const Brevetta e;
  expectFails([&] { (void)P::head(e); }, "head: empty Brevetta", 45, 15, 20);
  expectFails([&] { (void)P::tail(e); }, "tail: empty Brevetta", 57, 15, 20);
  expectFails([&] { (void)P::init(e); }, "init: empty Brevetta", 69, 15, 20);
  expectFails([&] { (void)P::last(e); }, "last: empty Brevetta", 82, 15, 20);
  expectFails([&] { (void)P::index(t, -1); }, "index: not within Brevetta", 96, 27, 32);
  // Positions count characters: t has four bytes but three characters, so 2 is the last valid
  // index and 3 already fails.
  expectFails([&] { (void)P::index(t, 3); }, "index: not within Brevetta", 96, 27, 32);
}

// List literals: characters in, characters out; a surrogate becomes U+FFFD as in fromString.
TEST(BrevettaListLiteral, ThroughTheTable) {
  const base::List<char32_t> cs{U'a', U'\u00e9', 0xD800, U'\U0001F600'};
  const Brevetta t = base::fromList<Brevetta>(cs);
  EXPECT_EQ(t, I::fromString(std::u32string_view(U"a\u00e9\uFFFD\U0001F600")));
  // The length argument does not limit the result: with 0 given for four characters, the whole
  // text is still built.
  EXPECT_EQ(base::fromListN<Brevetta>(0, cs), t);
  EXPECT_EQ(base::itemList(t).toVector(),
            (std::vector<char32_t>{U'a', U'\u00e9', 0xFFFD, U'\U0001F600'}));
  EXPECT_EQ(base::fromList<Brevetta>(base::List<char32_t>()), Brevetta());
}

}  // namespace
