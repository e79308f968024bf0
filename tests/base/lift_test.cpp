/*
 * Checks that values can be turned into C++ expressions that rebuild them with the same type. Most
 * tests hand an expression to a macro that both compiles it and compares its spelling with the
 * text produced from its value, so a single line proves that the text is valid code and that it is
 * the text written. Two sample types join in through specializations of the embedding template,
 * one as a record and one as a factory call. Property tests then read string and floating literals
 * back from the text and compare bytes or bits.
 */
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qxbase/Lift.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace lift_tests {

// An aggregate whose embedding names its fields.
struct Rec {
  std::string scheme;
  std::optional<int> port;
};

// A type embedded as a call of its factory.
struct Wrapped {
  std::pair<int, bool> inner;
  // The outer braces initialize Wrapped and the inner ones its pair.
  static Wrapped make(int a, bool b) { return {{a, b}}; }
};

}  // namespace lift_tests

namespace base {
// The specializations have to stand in namespace base and come before the first use that would
// instantiate the template for these types.
template <>
struct Lift<lift_tests::Rec> {
  static void lift(const lift_tests::Rec& r, std::string& out) {
    // The fields are listed in the order Rec declares them, because the text uses designated
    // initializers and C++ accepts those only in declaration order.
    liftRecord(out, "lift_tests::Rec", liftField("scheme", r.scheme), liftField("port", r.port));
  }
  static void typeName(std::string& out) { out += "lift_tests::Rec"; }
};
template <>
struct Lift<lift_tests::Wrapped> {
  static void lift(const lift_tests::Wrapped& w, std::string& out) {
    // The parts of the pair are passed as the arguments of make, so Wrapped::make(-3, false) comes
    // back as that same call and not as a braced pair.
    liftApply(out, "lift_tests::Wrapped::make", w.inner.first, w.inner.second);
  }
  // The name is needed apart from the value when the type is a template argument, as in the text
  // for a vector of Wrapped.
  static void typeName(std::string& out) { out += "lift_tests::Wrapped"; }
};
}  // namespace base

namespace {

// The expression is compiled here as written, and its value must embed as exactly that text:
// so every expected text is C++ that compiles and rebuilds the value, with its type.
#define EXPECT_LIFT(...)                         \
  do {                                           \
    const auto value_ = (__VA_ARGS__);           \
    EXPECT_EQ(base::lift(value_), #__VA_ARGS__); \
  } while (0)

TEST(Lift, Integers) {
  EXPECT_LIFT(0);
  EXPECT_LIFT(-5);
  EXPECT_LIFT(2147483647);
  // The lowest int has no literal of its own: 2147483648 does not fit in an int, and the minus
  // sign is applied afterwards. It is therefore written as a subtraction, in parentheses so that
  // it stays one operand; long and long long follow the same pattern.
  EXPECT_LIFT((-2147483647 - 1));
  EXPECT_LIFT(5U);
  EXPECT_LIFT(4294967295U);
  EXPECT_LIFT(-7L);
  EXPECT_LIFT(9223372036854775807L);
  EXPECT_LIFT((-9223372036854775807L - 1));
  EXPECT_LIFT(18446744073709551615UL);
  EXPECT_LIFT(3LL);
  EXPECT_LIFT((-9223372036854775807LL - 1));
  EXPECT_LIFT(0ULL);
  // Types narrower than int have no literal suffix, so a cast carries the type.
  EXPECT_LIFT(static_cast<short>(-32768));
  EXPECT_LIFT(static_cast<unsigned short>(65535));
  EXPECT_LIFT(static_cast<signed char>(-128));
  EXPECT_LIFT(static_cast<unsigned char>(255));
  // The fixed-width names are aliases and the text shows the underlying type. This expectation
  // relies on a platform where std::int64_t is long.
  EXPECT_EQ(base::lift(std::numeric_limits<std::int64_t>::min()), "(-9223372036854775807L - 1)");
  EXPECT_EQ(base::lift(std::uint8_t{7}), "static_cast<unsigned char>(7)");
}

TEST(Lift, BooleansAndCharacters) {
  EXPECT_LIFT(true);
  EXPECT_LIFT(false);
  EXPECT_LIFT('a');
  EXPECT_LIFT('"');
  EXPECT_LIFT('\'');
  EXPECT_LIFT('\\');
  EXPECT_LIFT('\n');
  EXPECT_LIFT('\000');
  EXPECT_LIFT('\177');
  EXPECT_LIFT('\377');
  EXPECT_LIFT(U'a');
  EXPECT_LIFT(U'\x0');
  // For char32_t the quote and the backslash are written in hexadecimal, unlike the plain char
  // forms above.
  EXPECT_LIFT(U'\x27');
  EXPECT_LIFT(U'\x5c');
  EXPECT_LIFT(U'\xe9');
  EXPECT_LIFT(U'\x1f600');
  EXPECT_LIFT(U'\xd800');      // a surrogate: no universal character name can spell it
  EXPECT_LIFT(U'\xffffffff');  // beyond Unicode, still a char32_t value
}

TEST(Lift, FloatingValuesAreExact) {
  EXPECT_LIFT(0.1);
  EXPECT_LIFT(1.0);
  // The sign of zero must survive, although -0.0 == 0.0 holds. Whole values keep a ".0" or an
  // exponent, since 1 alone would be an int.
  EXPECT_LIFT(-0.0);
  EXPECT_LIFT(0.30000000000000004);
  EXPECT_LIFT(123456789.0);
  EXPECT_LIFT(1e+22);
  EXPECT_LIFT(1e+100);
  EXPECT_LIFT(5e-324);
  EXPECT_LIFT(1.7976931348623157e+308);
  EXPECT_LIFT(std::numeric_limits<double>::infinity());
  EXPECT_LIFT(-std::numeric_limits<double>::infinity());
  EXPECT_LIFT(std::numeric_limits<double>::quiet_NaN());
  // A NaN whose bits differ from those of quiet_NaN() is written through its bit pattern, because
  // no literal can carry its sign and payload.
  EXPECT_LIFT(std::bit_cast<double>(0xfff8000000000000ULL));
  EXPECT_LIFT(std::bit_cast<double>(0x7ff0000000000001ULL));
  EXPECT_LIFT(0.1f);
  EXPECT_LIFT(1.0f);
  EXPECT_LIFT(-2.5f);
  EXPECT_LIFT(3.4028235e+38f);
  EXPECT_LIFT(1e-45f);
  EXPECT_LIFT(-std::numeric_limits<float>::infinity());
  EXPECT_LIFT(std::numeric_limits<float>::quiet_NaN());
  EXPECT_LIFT(std::bit_cast<float>(0xffc00000U));
}

TEST(Lift, StringsForAnyBytes) {
  EXPECT_LIFT(std::string(""));
  EXPECT_LIFT(std::string("hello, world"));
  EXPECT_LIFT(std::string("a\"b\\c'\n\t\r"));
  EXPECT_LIFT(std::string("\001\037\177\200\377"));
  EXPECT_LIFT(std::string("caf\303\251"));
  // A string containing a zero byte needs its length spelled out: the constructor that takes only
  // a pointer would stop at that byte and give "a".
  EXPECT_LIFT(std::string("a\000b", 3));
  EXPECT_LIFT(std::string("\0001", 2));  // an escape followed by a digit stays one byte
  EXPECT_LIFT(std::string("\0014"));     // three octal digits, then the digit 4
}

TEST(Lift, Containers) {
  EXPECT_LIFT(base::Unit{});
  EXPECT_LIFT(std::optional<int>());
  EXPECT_LIFT(std::optional<int>(std::in_place, 5));
  // The outer optional holds a value and the inner one is empty. The in_place form keeps this
  // apart from an outer optional that is itself empty.
  EXPECT_LIFT(std::optional<std::optional<int>>(std::in_place, std::optional<int>()));
  EXPECT_LIFT(std::pair<int, std::string>(1, std::string("x")));
  EXPECT_LIFT(std::pair<long, std::pair<bool, char>>(-1L, std::pair<bool, char>(true, 'c')));
  EXPECT_LIFT(std::tuple<>());
  EXPECT_LIFT(std::tuple<int, double, char32_t>(1, 0.5, U'z'));
  EXPECT_LIFT(std::vector<int>{});
  EXPECT_LIFT(std::vector<unsigned long>{1UL, 2UL});
  EXPECT_LIFT(std::vector<unsigned long>{3UL});  // one element, not a count of three
  EXPECT_LIFT(std::vector<std::vector<bool>>{std::vector<bool>{true, false}, std::vector<bool>{}});
  // The macro compares against its own spelling: the break must fall after a comma.
  // clang-format off
  EXPECT_LIFT(std::vector<std::optional<std::string>>{std::optional<std::string>(),
                                                      std::optional<std::string>(std::in_place, std::string("s"))});
  // clang-format on
}

TEST(Lift, TypeNamesAndTypedCode) {
  EXPECT_EQ((base::typeName<std::vector<std::pair<unsigned long, char32_t>>>()),
            "std::vector<std::pair<unsigned long, char32_t>>");
  EXPECT_EQ((base::typeName<std::tuple<std::optional<std::string>, base::Unit>>()),
            "std::tuple<std::optional<std::string>, base::Unit>");
  EXPECT_EQ(base::typeName<std::uint32_t>(), "unsigned int");
  const base::Code<std::vector<int>> code = base::liftTyped(std::vector<int>{1});
  EXPECT_EQ(code.expr, "std::vector<int>{1}");
}

TEST(Lift, HelpersForRecordsAndCalls) {
  EXPECT_LIFT(lift_tests::Rec{.scheme = std::string("http:"),
                              .port = std::optional<int>(std::in_place, 80)});
  EXPECT_LIFT(lift_tests::Rec{.scheme = std::string(""), .port = std::optional<int>()});
  EXPECT_LIFT(lift_tests::Wrapped::make(-3, false));
  EXPECT_LIFT(std::vector<lift_tests::Wrapped>{lift_tests::Wrapped::make(1, true)});
}

// Reads back the literal that lift writes for a string: std::string("...") or
// std::string("...", n).
std::optional<std::string> readStringExpr(const std::string& e) {
  // The reader accepts only the exact forms described above and returns nullopt for anything else,
  // so a badly written literal fails the property that uses it.
  const std::string head = "std::string(\"";
  if (e.rfind(head, 0) != 0) return std::nullopt;
  std::string out;
  std::size_t i = head.size();
  while (i < e.size() && e[i] != '"') {
    char c = e[i++];
    if (c != '\\') {
      // Only printable ASCII may stand unescaped. The casts matter where char is signed, since a
      // byte such as 0xE9 would otherwise compare as negative.
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
        return std::nullopt;
      out += c;
      continue;
    }
    if (i >= e.size()) return std::nullopt;
    c = e[i++];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
      case '"':
        out += c;
        break;
      default: {
        // An octal escape must have exactly three digits, with the first at most 3 so that the
        // value fits a byte: \377 is 3 * 64 + 7 * 8 + 7 = 255. The length test ensures that the
        // two remaining digits are there to read.
        if (c < '0' || c > '3' || i + 1 >= e.size()) return std::nullopt;
        int v = c - '0';
        for (int k = 0; k < 2; ++k) {
          const char d = e[i++];
          if (d < '0' || d > '7') return std::nullopt;
          v = v * 8 + (d - '0');
        }
        out += static_cast<char>(v);
      }
    }
  }
  // Reaching the end here means that the closing quote was never found.
  if (i >= e.size()) return std::nullopt;
  const std::string rest = e.substr(i + 1);
  const bool hasNul = out.find('\0') != std::string::npos;
  // The length must be present exactly when the string holds a zero byte. The three bytes a, 0, b
  // must be followed by ", 3)", while a string without a zero byte must end in ")" alone.
  if (rest != (hasNul ? ", " + std::to_string(out.size()) + ")" : std::string(")")))
    return std::nullopt;
  return out;
}

QX_PROPERTY(Lift, StringLiteralReadsBackToTheSameBytes) {
  auto bytes = *rc::gen::arbitrary<std::vector<unsigned char>>();
  const std::string s(bytes.begin(), bytes.end());
  RC_ASSERT(readStringExpr(base::lift(s)) == std::optional<std::string>(s));
}

QX_PROPERTY(Lift, FloatingLiteralsReadBackExactly) {
  // Drawing raw bits instead of numbers reaches subnormals and every exponent.
  auto dbits = testsupport::anyUint64();
  auto fbits = testsupport::anyUint32();
  const double d = std::bit_cast<double>(dbits);
  // Infinities and NaNs are left out because their text is an expression, which strtod cannot
  // read.
  if (std::isfinite(d)) {
    const std::string t = base::lift(d);
    // Without a point or an exponent the text would be an integer literal and change the type.
    RC_ASSERT(t.find_first_of(".e") != std::string::npos);
    // Comparing bits tells -0.0 from 0.0 and allows no rounding in the last digit.
    RC_ASSERT(std::bit_cast<std::uint64_t>(std::strtod(t.c_str(), nullptr)) == dbits);
  }
  const float f = std::bit_cast<float>(fbits);
  if (std::isfinite(f)) {
    std::string t = base::lift(f);
    RC_ASSERT(t.back() == 'f');
    // The suffix is removed so that only the number is left. It is read with strtof, because going
    // through double first could round twice.
    t.pop_back();
    RC_ASSERT(std::bit_cast<std::uint32_t>(std::strtof(t.c_str(), nullptr)) == fbits);
  }
}

}  // namespace
