// Reflection (the constructor "fromString" applied to the characters) and compile-time
// embedding (the call of fromString on a char32_t literal) of the compact text.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Data/Brevetta.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/Lift.hpp"
#include "brevetta/Support.hpp"
#include "support/Property.hpp"

namespace {

using namespace brevetta_test;
namespace I = Data::Brevetta::Internal;
using Chars = base::List<char32_t>;

// Takes texts apart and rebuilds them in two ways: through reflection, which shows a text as one
// constructor with a single character-list field, and through lift, which writes a text as a C++
// expression. The tests first pin the constructor's description, then query, fold, transform and
// rebuild from the field, and finally compare, compile and parse the lifted expressions. charList
// makes field values for these steps; it walks the string backwards because cons adds at the
// front. The closing property runs both round trips on random strings.
Chars charList(std::u32string_view s) {
  Chars l;
  for (auto it = s.rbegin(); it != s.rend(); ++it) l = Chars::cons(*it, l);
  return l;
}

TEST(BrevettaReflect, OneConstructorOfOneSharedDataType) {
  const base::DataType dt = base::dataTypeOf<Brevetta>();
  EXPECT_EQ(dt.name(), "Data.Brevetta");
  EXPECT_TRUE(dt.isAlgebraic());
  ASSERT_EQ(dt.constructors().size(), 1u);
  // Comparing addresses shows that repeated calls return one shared object, not equal copies.
  EXPECT_EQ(&I::brevettaDataType(), &I::brevettaDataType());
  EXPECT_EQ(dt, I::brevettaDataType());
  for (const Brevetta& t : {Brevetta(), text(U"a"), text(U"h\u00E9llo \U0001F600")}) {
    const base::Constructor c = base::toConstr(t);
    EXPECT_EQ(c.name(), "fromString");
    EXPECT_EQ(c.index(), 1);
    EXPECT_TRUE(c.fields().empty());
    EXPECT_EQ(c.fixity(), base::Fixity::prefix());
    EXPECT_EQ(c.dataType(), dt);
    EXPECT_EQ(base::dataTypeOf(t), dt);
  }
  const base::TypeRep r = base::typeRep<Brevetta>();
  EXPECT_EQ(r.tyCon(), (base::TyCon{"brevetta", "Data.Brevetta.Internal", "Brevetta"}));
  EXPECT_TRUE(r.args().empty());
  // The type takes no type arguments, so the casts for one-argument and two-argument types find
  // nothing.
  EXPECT_FALSE(base::dataCast1<Brevetta>(base::typeRep<Chars>()));
  EXPECT_FALSE(base::dataCast2<Brevetta>(base::typeRep<Brevetta>()));
}

TEST(BrevettaReflect, TheOneFieldIsTheCharacterString) {
  // The length is explicit because the fourth character is U+0000; read as a plain pointer, the
  // literal would end after three.
  const Brevetta t = text(std::u32string_view(U"a\"\u00E9\0z", 5));
  const std::vector<std::u32string> q =
      base::gmapQ([](const base::AnyData& d) { return charsOf(d.as<Chars>()); }, t);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0], std::u32string(U"a\"\u00E9\0z", 5));
  // The empty text still has its one field, an empty list.
  EXPECT_EQ(base::gmapQ([](const base::AnyData&) { return 0; }, Brevetta()).size(), 1u);
  EXPECT_EQ(base::gmapQi(
                0, [](const base::AnyData& d) { return d.typeRep(); }, t),
            base::typeRep<Chars>());
  // Field positions start at 0, so 1 is already past the only field.
  EXPECT_THROW(base::gmapQi(
                   1, [](const base::AnyData&) { return 0; }, t),
               base::ContractError);
  // gmapQl and gmapQr over the single field.
  auto len = [](const base::AnyData& d) { return charsOf(d.as<Chars>()).size(); };
  // The field has five characters, so the left fold gives 7 * 10 + 5 = 75 and the right fold 5 *
  // 10 + 7 = 57. An operation that is not symmetric makes swapped arguments visible.
  EXPECT_EQ(
      base::gmapQl([](std::size_t a, std::size_t b) { return a * 10 + b; }, std::size_t{7}, len, t),
      75u);
  EXPECT_EQ(
      base::gmapQr([](std::size_t a, std::size_t b) { return a * 10 + b; }, std::size_t{7}, len, t),
      57u);
}

TEST(BrevettaReflect, FoldAndTransformRebuildThroughFromString) {
  const Brevetta t = text(U"abc");
  // gfoldl: z receives the constructor function, k the one field; applied, they give t back.
  const auto [fn, fields] = base::gfoldl(
      [](auto acc, const base::AnyData& f) {
        // The accumulator pairs the constructor function with the fields seen so far; each step
        // adds one field and passes the pair on.
        acc.second.push_back(f);
        return acc;
      },
      [](base::ConstrFn<Brevetta> f) { return std::pair(f, std::vector<base::AnyData>{}); }, t);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fn(fields), t);
  // The constructor function is not tied to t, so other field values build another text.
  EXPECT_EQ(fn({base::AnyData(charList(U"xyz"))}), text(U"xyz"));
  // The field transform: fromString of the changed characters; a surrogate becomes U+FFFD.
  auto reverseWith = [](char32_t extra) {
    // extra is captured by value because the returned lambda outlives the call that received it.
    return [extra](const base::AnyData& d) {
      std::u32string s = charsOf(d.as<Chars>());
      s.assign(s.rbegin(), s.rend());
      s.push_back(extra);
      return charList(s);
    };
  };
  EXPECT_EQ(base::gmapT(reverseWith(U'\u00E9'), t), text(U"cba\u00E9"));
  const Brevetta fixed = base::gmapT(reverseWith(char32_t{0xD800}), t);
  EXPECT_EQ(bytesOf(fixed), (Bytes{'c', 'b', 'a', 0xEF, 0xBF, 0xBD}));
  // The effectful maps with failure as the effect.
  auto upper = [](const base::AnyData& d) -> std::optional<base::AnyData> {
    std::u32string s = charsOf(d.as<Chars>());
    // Refusing the empty string gives the maps a failure to pass on when they run on the empty
    // text below.
    if (s.empty()) return std::nullopt;
    // Only a to z change; 32 is the distance between the two cases in ASCII.
    for (char32_t& c : s) c = c >= U'a' && c <= U'z' ? c - 32 : c;
    return base::AnyData(charList(s));
  };
  EXPECT_EQ(base::gmapM(upper, t), text(U"ABC"));
  // With a single field that succeeds, the three effectful maps agree.
  EXPECT_EQ(base::gmapMp(upper, t), text(U"ABC"));
  EXPECT_EQ(base::gmapMo(upper, t), text(U"ABC"));
  // The only field fails, so the whole map yields nullopt instead of the unchanged empty text.
  EXPECT_EQ(base::gmapM(upper, Brevetta()), std::nullopt);
  EXPECT_EQ(base::gmapMo(upper, Brevetta()), std::nullopt);
}

TEST(BrevettaReflect, GunfoldTakesTheConstructorWithIndexOne) {
  const base::Constructor c = base::toConstr(Brevetta());
  EXPECT_EQ(base::fromConstrFields<Brevetta>(c, {base::AnyData(charList(U"x\u00E9"))}),
            text(U"x\u00E9"));
  // gunfold asks the callback for each field it needs and describes the wanted type, here the
  // character list; the value returned becomes that field.
  const Brevetta viaK = base::gunfold<Brevetta>(
      [](const base::DataInfo& want) {
        EXPECT_TRUE(want.is<Chars>());
        return base::AnyData(charList(U"ok"));
      },
      c);
  EXPECT_EQ(viaK, text(U"ok"));
  // Any other index: the broken contract "gunfold" at its call site.
  const base::Constructor other = base::toConstr(true);  // index 2 of bool
  expectContract([&] { (void)base::fromConstrFields<Brevetta>(other, {}); }, "gunfold",
                 "Data.Brevetta.Internal", 187, 10);
  // A constructor of a type that is not algebraic fails as reflection does.
  EXPECT_THROW((void)base::fromConstrFields<Brevetta>(base::toConstr(U'a'), {}),
               base::ContractError);
  // The field must be the character string, and exactly one.
  EXPECT_THROW((void)base::fromConstrFields<Brevetta>(c, {}), base::ContractError);
  // One field is the right count, but a std::string is not the character list, so it is rejected
  // and not converted.
  EXPECT_THROW((void)base::fromConstrFields<Brevetta>(c, {base::AnyData(std::string("x"))}),
               base::ContractError);
  // fromConstr supplies no field values, and this constructor cannot be built without its field.
  EXPECT_THROW((void)base::fromConstr<Brevetta>(c), base::ContractError);
}

// ---- compile-time embedding

TEST(BrevettaLift, ExpressionsForTheCharacters) {
  struct Case {
    // A std::u32string and not a pointer, so that the case with U+0000 inside keeps all its
    // characters.
    std::u32string chars;
    const char* expr;
  };
  // A \x escape takes in every hex digit that follows, so \xe9 before an a would be read as \xe9a;
  // closing the literal stops that. The t after \xe9 is no hex digit and needs no split. The text
  // with U+0000 is passed with its length, 3, because a bare literal pointer would end at the
  // zero.
  const Case cases[] = {
      {U"", "Data::Brevetta::Internal::fromString(U\"\")"},
      {U"hello", "Data::Brevetta::Internal::fromString(U\"hello\")"},
      {U"a\"b\\c", "Data::Brevetta::Internal::fromString(U\"a\\\"b\\\\c\")"},
      {U"\u00E9t\u00E9!", "Data::Brevetta::Internal::fromString(U\"\\xe9t\\xe9!\")"},
      // A hex digit after an escape starts a new literal.
      {U"\u00E9a\U0001F600F\n",
       "Data::Brevetta::Internal::fromString(U\"\\xe9\" U\"a\\x1f600\" "
       "U\"F\\xa\")"},
      {std::u32string(U"a\0b", 3),
       "Data::Brevetta::Internal::fromString(std::u32string_view(U\"a\\x0\" U\"b\", 3))"},
  };
  for (const Case& c : cases) {
    const Brevetta t = text(c.chars);
    EXPECT_EQ(base::lift(t), c.expr);
    EXPECT_EQ(base::liftTyped(t).expr, c.expr);
  }
  EXPECT_EQ(base::typeName<Brevetta>(), "Data::Brevetta::Internal::Brevetta");
}

// The expressions above, compiled back: the same texts.
TEST(BrevettaLift, ExpressionsCompile) {
  EXPECT_EQ(Data::Brevetta::Internal::fromString(U""), Brevetta());
  EXPECT_EQ(Data::Brevetta::Internal::fromString(U"a\"b\\c"), text(U"a\"b\\c"));
  // Escapes are resolved within each literal before neighbours are joined, so the pieces give five
  // characters: U+00E9, a, U+1F600, F and a newline.
  EXPECT_EQ(Data::Brevetta::Internal::fromString(U"\xe9"
                                                 U"a\x1f600"
                                                 U"F\xa"),
            text(U"\u00E9a\U0001F600F\n"));
  EXPECT_EQ(Data::Brevetta::Internal::fromString(std::u32string_view(U"a\x0"
                                                                     U"b",
                                                                     3)),
            text(std::u32string(U"a\0b", 3)));
}

// Reads back the char32_t literal text of an embedding: U"..." pieces with \", \\ and \x.
std::optional<std::u32string> literalChars(std::string_view e) {
  std::u32string out;
  // The text before the first literal is skipped, be it the call alone or the call and the string
  // view around it.
  std::size_t i = e.find("U\"");
  if (i == std::string_view::npos) return std::nullopt;
  // Each pass reads one literal. The loop ends at the first thing that is not another literal,
  // such as the closing parenthesis or the comma before a length.
  while (i < e.size() && e.substr(i, 2) == "U\"") {
    i += 2;
    while (i < e.size() && e[i] != '"') {
      if (e[i] != '\\') {
        out.push_back(static_cast<unsigned char>(e[i++]));
      } else if (e[i + 1] == 'x') {
        i += 2;
        char32_t v = 0;
        // Takes as many hex digits as a compiler would, so a missing split between literals would
        // give a wrong character and fail the comparison: 1f600 is built digit by digit into
        // 0x1F600.
        while (i < e.size() && std::isxdigit(static_cast<unsigned char>(e[i])))
          v = v * 16 + static_cast<char32_t>(std::stoi(std::string(1, e[i++]), nullptr, 16));
        out.push_back(v);
      } else {
        // For an escaped quote or backslash, the character after the backslash stands for itself.
        out.push_back(static_cast<unsigned char>(e[i + 1]));
        i += 2;
      }
    }
    ++i;
    // One space separates neighbouring literals; stepping over it lets the loop see the next one.
    if (e.substr(i, 1) == " ") ++i;
  }
  return out;
}

QX_PROPERTY(BrevettaReflectProps, FieldsAndEmbeddingGiveTheTextBack) {
  std::u32string raw = *rc::gen::arbitrary<std::u32string>();
  const Brevetta t = text(raw);
  // The expected characters come from t and not from raw, since raw may hold values that a text
  // replaces, such as surrogates.
  const std::u32string chars = charsOf(I::toString(t));
  RC_ASSERT(base::fromConstrFields<Brevetta>(base::toConstr(t), base::fieldValues(t)) == t);
  RC_ASSERT(base::gmapT([](const base::AnyData& d) { return d.as<Chars>(); }, t) == t);
  const std::string e = base::lift(t);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  RC_ASSERT(e.rfind("Data::Brevetta::Internal::fromString(", 0) == 0);
  RC_ASSERT(literalChars(e) == std::optional<std::u32string>(chars));
  // Only printable ASCII is written as itself.
  for (char ch : e) RC_ASSERT(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f);
}

}  // namespace
