// The compiled part of the reader: the input and its caches, the lexer, the character
// parsers, and the readers of numbers, characters, strings, booleans and unit.
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "qxbase/Error.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Utf8Codec.hpp"

namespace base::read {

// ---------------------------------------------------------------------------------------
// Character classes.

namespace {

constexpr bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isAlpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isIdentStart(char c) noexcept { return isAlpha(c) || c == '_'; }
// The apostrophe continues an identifier but cannot start one, so x' lexes as one identifier while
// 'x' reaches lexChar.
constexpr bool isIdentChar(char c) noexcept {
  return isAlpha(c) || isDigit(c) || c == '_' || c == '\'';
}
constexpr bool isPuncChar(char c) noexcept {
  return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == ',' ||
         c == ';' || c == '`';
}
// Shares no character with the punctuation, identifier, digit or quote tests, so the order of the
// branches in lexAt does not change what is lexed. Adding a character here that another class
// already holds would break that.
constexpr bool isSymbolChar(char c) noexcept {
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '*':
    case '+':
    case '.':
    case '/':
    case '<':
    case '=':
    case '>':
    case '?':
    case '@':
    case '\\':
    case '^':
    case '|':
    case '-':
    case '~':
    case ':':
      return true;
    default:
      return false;
  }
}

// An escape after a backslash at s[i] (s[i] == '\\'). Sets c, or empty for "\&"; advances
// i past it. Decimal escapes above 0x10FFFF fail.
bool lexEscape(std::string_view s, std::size_t& i, char32_t& c, bool& empty) {
  ++i;
  if (i >= s.size()) return false;
  const char e = s[i];
  empty = false;
  switch (e) {
    case 'a':
      c = 7;
      break;
    case 'b':
      c = 8;
      break;
    case 't':
      c = 9;
      break;
    case 'n':
      c = 10;
      break;
    case 'v':
      c = 11;
      break;
    case 'f':
      c = 12;
      break;
    case 'r':
      c = 13;
      break;
    case '\\':
      c = U'\\';
      break;
    case '"':
      c = U'"';
      break;
    case '\'':
      c = U'\'';
      break;
    case '&':
      empty = true;
      break;
    // Names such as \NUL and hexadecimal forms are refused; a digit starts a decimal escape that
    // takes as many digits as follow. A literal digit after one therefore needs "\&" between them:
    // \65\&1 is 'A' then '1'.
    default: {
      if (!isDigit(e)) return false;
      std::uint32_t v = 0;
      while (i < s.size() && isDigit(s[i])) {
        v = v * 10 + static_cast<std::uint32_t>(s[i] - '0');
        // Testing after each digit keeps v at 0x10FFFF or less before the next multiplication, so
        // a long run of digits fails here instead of wrapping around 32 bits.
        if (v > 0x10FFFF) return false;
        ++i;
      }
      c = v;
      // Returns directly because the loop has already moved i past the last digit; the shared ++i
      // below steps over single-letter escapes only.
      return true;
    }
  }
  ++i;
  return true;
}

// A raw character of a literal at s[i]: printable ASCII or a well-formed UTF-8 sequence.
// Advances i; false for control characters and malformed bytes.
bool lexRaw(std::string_view s, std::size_t& i, char32_t& c) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x20 || b == 0x7F) return false;
  const std::size_t start = i;
  // The base:: prefix is needed: inside base::read a plain detail names base::read::detail.
  c = base::detail::decodeUtf8Lenient(s, i);
  // Relies on the lenient decoder moving one byte past a malformed sequence. A well-formed
  // sequence that starts at 0x80 or above is at least two bytes long, so a one-byte step there
  // means bad input.
  return !(b >= 0x80 && i == start + 1);
}

// Expects s[i] to be the opening quote. Fails for '', for an unescaped quote as the character, for
// "\&" (which denotes no character), and when the closing quote does not follow directly. out is
// written only on success.
std::size_t lexChar(std::string_view s, std::size_t i, Lexeme& out) {
  const std::size_t start = i++;
  if (i >= s.size() || s[i] == '\'') return npos;
  char32_t c = 0;
  if (s[i] == '\\') {
    bool empty = false;
    if (!lexEscape(s, i, c, empty) || empty) return npos;
  } else if (!lexRaw(s, i, c)) {
    return npos;
  }
  if (i >= s.size() || s[i] != '\'') return npos;
  ++i;
  out.kind = LexKind::Char;
  out.ch = c;
  out.text = s.substr(start, i - start);
  return i;
}

// A string literal. Escapes of the code points 0xDC80 to 0xDCFF stand for the single
// bytes 0x80 to 0xFF (the rendering's form of malformed UTF-8); other surrogates fail.
std::size_t lexString(std::string_view s, std::size_t i, Lexeme& out) {
  const std::size_t start = i++;
  std::string str;
  while (true) {
    if (i >= s.size()) return npos;
    const char ch = s[i];
    if (ch == '"') break;
    if (ch == '\\') {
      char32_t c = 0;
      bool empty = false;
      if (!lexEscape(s, i, c, empty)) return npos;
      if (empty) continue;
      // Subtracting 0xDC00 leaves the byte itself: the escape \56448 is 0xDC80 and appends the
      // single byte 0x80. This test must come before the general surrogate test, whose range
      // includes it.
      if (c >= 0xDC80 && c <= 0xDCFF)
        str.push_back(static_cast<char>(c - 0xDC00));
      else if (c >= 0xD800 && c <= 0xDFFF)
        return npos;
      else
        base::detail::appendUtf8(c, str);
    } else {
      // The source bytes are copied as they stand, since lexRaw has just accepted them as one
      // well-formed character; c is not needed.
      const std::size_t from = i;
      char32_t c = 0;
      if (!lexRaw(s, i, c)) return npos;
      str.append(s.substr(from, i - from));
    }
  }
  ++i;
  out.kind = LexKind::String;
  out.str = std::move(str);
  out.text = s.substr(start, i - start);
  return i;
}

// Expects a digit at s[i]. The fraction and the exponent are taken only when complete, so "1."
// lexes as 1 and leaves the dot, and "1e" or "1e+" leaves the e for the next lexeme. A sign in
// front is a separate Symbol lexeme, handled by the literal parsers.
std::size_t lexNumber(std::string_view s, std::size_t i, Lexeme& out) {
  const std::size_t start = i;
  Number n;
  while (i < s.size() && isDigit(s[i])) ++i;
  n.intDigits = s.substr(start, i - start);
  if (i + 1 < s.size() && s[i] == '.' && isDigit(s[i + 1])) {
    const std::size_t f = ++i;
    while (i < s.size() && isDigit(s[i])) ++i;
    n.hasFrac = true;
    n.fracDigits = s.substr(f, i - f);
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is scanned with its own index j, and i moves only once a digit has been found;
    // otherwise the e and its sign stay unread.
    std::size_t j = i + 1;
    bool neg = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) neg = s[j++] == '-';
    if (j < s.size() && isDigit(s[j])) {
      constexpr std::int64_t limit = 1'000'000'000'000'000'000;
      std::int64_t e = 0;
      while (j < s.size() && isDigit(s[j])) {
        // With e at most 10^17 the step gives at most 10^18 + 9, which fits in 64 bits; a larger e
        // goes straight to the limit and stays there. The clamp after the loop removes the excess
        // of up to 9.
        e = e <= limit / 10 ? e * 10 + (s[j] - '0') : limit;
        ++j;
      }
      if (e > limit) e = limit;
      n.hasExp = true;
      n.exponent = neg ? -e : e;
      i = j;
    }
  }
  out.kind = LexKind::Number;
  out.num = n;
  out.text = s.substr(start, i - start);
  return i;
}

}  // namespace

std::size_t skipSpace(std::string_view s, std::size_t pos) noexcept {
  while (pos < s.size() && isSpace(s[pos])) ++pos;
  return pos;
}

bool atEnd(std::string_view s, std::size_t pos) noexcept { return skipSpace(s, pos) == s.size(); }

// Skips white space, then picks the kind from the first character and takes the longest run. out
// is reset first, so nothing of an earlier lexeme survives, even on failure. The end of the input
// is a success of kind End, not npos. Because symbols take the longest run, "=-5" starts with the
// symbol "=-", not "=".
std::size_t lexAt(std::string_view s, std::size_t pos, Lexeme& out) {
  ++detail::readSteps;
  std::size_t i = skipSpace(s, pos);
  out = Lexeme{};
  if (i >= s.size()) {
    out.kind = LexKind::End;
    out.text = s.substr(s.size());
    return i;
  }
  const char c = s[i];
  if (isPuncChar(c)) {
    out.kind = LexKind::Punc;
    out.text = s.substr(i, 1);
    return i + 1;
  }
  if (isIdentStart(c) || isSymbolChar(c)) {
    const bool ident = isIdentStart(c);
    std::size_t j = i + 1;
    while (j < s.size() && (ident ? isIdentChar(s[j]) : isSymbolChar(s[j]))) ++j;
    out.kind = ident ? LexKind::Ident : LexKind::Symbol;
    out.text = s.substr(i, j - i);
    return j;
  }
  if (isDigit(c)) return lexNumber(s, i, out);
  if (c == '\'') return lexChar(s, i, out);
  if (c == '"') return lexString(s, i, out);
  return npos;
}

// Compares one character without building a Lexeme. No check of what follows is needed, as
// punctuation lexemes are one character long: "((" is two of them.
std::size_t matchPunc(std::string_view s, std::size_t pos, char c) noexcept {
  ++detail::readSteps;
  const std::size_t i = skipSpace(s, pos);
  return i < s.size() && s[i] == c ? i + 1 : npos;
}

std::size_t matchIdent(std::string_view s, std::size_t pos, std::string_view name) noexcept {
  ++detail::readSteps;
  const std::size_t i = skipSpace(s, pos);
  // The empty test comes first because name[0] is read next. A name that does not begin like an
  // identifier never matches, which keeps this in step with lexAt.
  if (name.empty() || !isIdentStart(name[0]) || s.substr(i, name.size()) != name) return npos;
  const std::size_t j = i + name.size();
  return j < s.size() && isIdentChar(s[j]) ? npos : j;
}

std::size_t matchSymbol(std::string_view s, std::size_t pos, std::string_view sym) noexcept {
  ++detail::readSteps;
  const std::size_t i = skipSpace(s, pos);
  if (sym.empty() || !isSymbolChar(sym[0]) || s.substr(i, sym.size()) != sym) return npos;
  // The match must end where the lexeme ends: "-" does not match at the start of "->" since
  // another symbol character follows.
  const std::size_t j = i + sym.size();
  return j < s.size() && isSymbolChar(s[j]) ? npos : j;
}

// ---------------------------------------------------------------------------------------
// Character parsers.

Parser<char> get() {
  // Yields one byte without skipping white space. Not calling k is how this and the other parsers
  // here fail. The parser is built on the first call and kept; callers receive a handle to it.
  static const base::NoDestroy<Parser<char>> p(
      make<char>([](Input& in, std::size_t pos, int, Sink<char> k) {
        if (pos < in.size()) {
          char c = in.text()[pos];
          k(std::move(c), pos + 1);
        }
      }));
  return *p;
}

Parser<std::string_view> look() {
  static const base::NoDestroy<Parser<std::string_view>> p(
      make<std::string_view>([](Input& in, std::size_t pos, int, Sink<std::string_view> k) {
        k(in.text().substr(pos), pos);
      }));
  return *p;
}

// Tests the raw position, so trailing white space makes it fail; run skipSpaces first, or use
// atEnd on the text, where blanks may remain.
Parser<Unit> eof() {
  static const base::NoDestroy<Parser<Unit>> p(
      make<Unit>([](Input& in, std::size_t pos, int, Sink<Unit> k) {
        if (pos == in.size()) k(Unit{}, pos);
      }));
  return *p;
}

Parser<Unit> skipSpaces() {
  static const base::NoDestroy<Parser<Unit>> p(make<Unit>(
      [](Input& in, std::size_t pos, int, Sink<Unit> k) { k(Unit{}, skipSpace(in.text(), pos)); }));
  return *p;
}

Parser<char> char_(char c) {
  return make<char>([c](Input& in, std::size_t pos, int, Sink<char> k) {
    if (pos < in.size() && in.text()[pos] == c) {
      // The captured c is const inside the lambda and the sink takes an rvalue, so a fresh copy is
      // handed over on each run.
      char x = c;
      k(std::move(x), pos + 1);
    }
  });
}

Parser<std::string_view> string(std::string_view lit) {
  // Owns a copy of lit, because the parser may outlive the caller's view. The value handed on is a
  // view of the input, not of this copy.
  return make<std::string_view>(
      [lit = std::string(lit)](Input& in, std::size_t pos, int, Sink<std::string_view> k) {
        if (in.text().substr(pos, lit.size()) == lit)
          k(in.text().substr(pos, lit.size()), pos + lit.size());
      });
}

// ---------------------------------------------------------------------------------------
// Lexeme parsers.

Parser<Lexeme> lexeme() {
  static const base::NoDestroy<Parser<Lexeme>> p(
      make<Lexeme>([](Input& in, std::size_t pos, int, Sink<Lexeme> k) {
        Lexeme l;
        const std::size_t q = lexAt(in.text(), pos, l);
        if (q != npos) k(std::move(l), q);
      }));
  return *p;
}

Parser<Unit> punc(char c) {
  return make<Unit>([c](Input& in, std::size_t pos, int, Sink<Unit> k) {
    const std::size_t q = matchPunc(in.text(), pos, c);
    if (q != npos) k(Unit{}, q);
  });
}

Parser<Unit> ident(std::string_view name) {
  return make<Unit>([name = std::string(name)](Input& in, std::size_t pos, int, Sink<Unit> k) {
    const std::size_t q = matchIdent(in.text(), pos, name);
    if (q != npos) k(Unit{}, q);
  });
}

Parser<Unit> symbol(std::string_view sym) {
  return make<Unit>([sym = std::string(sym)](Input& in, std::size_t pos, int, Sink<Unit> k) {
    const std::size_t q = matchSymbol(in.text(), pos, sym);
    if (q != npos) k(Unit{}, q);
  });
}

// Punctuation, identifiers and symbols go to the direct matchers. For the other kinds a whole
// lexeme is read and its text compared as written: literals include their quotes, and the number
// 1.0 does not match 1.
Parser<Unit> expect(LexKind kind, std::string_view text) {
  switch (kind) {
    case LexKind::Punc:
      if (text.size() == 1) return punc(text[0]);
      return pfail<Unit>();
    case LexKind::Ident:
      return ident(text);
    case LexKind::Symbol:
      return symbol(text);
    default:
      break;
  }
  return make<Unit>(
      [kind, text = std::string(text)](Input& in, std::size_t pos, int, Sink<Unit> k) {
        Lexeme l;
        const std::size_t q = lexAt(in.text(), pos, l);
        if (q != npos && l.kind == kind && l.text == text) k(Unit{}, q);
      });
}

namespace {
template <class T, LexKind K, class Get>
Parser<T> literal(Get get) {
  return make<T>([get](Input& in, std::size_t pos, int, Sink<T> k) {
    Lexeme l;
    const std::size_t q = lexAt(in.text(), pos, l);
    // l is local to this run and passed as non-const, so get may move parts out of it, as
    // stringLexeme does with the decoded string.
    if (q != npos && l.kind == K) k(get(l), q);
  });
}
}  // namespace

Parser<Number> numberLexeme() {
  static const base::NoDestroy<Parser<Number>> p(
      literal<Number, LexKind::Number>([](Lexeme& l) { return l.num; }));
  return *p;
}
Parser<char32_t> charLexeme() {
  static const base::NoDestroy<Parser<char32_t>> p(
      literal<char32_t, LexKind::Char>([](Lexeme& l) { return l.ch; }));
  return *p;
}
Parser<std::string> stringLexeme() {
  static const base::NoDestroy<Parser<std::string>> p(
      literal<std::string, LexKind::String>([](Lexeme& l) { return std::move(l.str); }));
  return *p;
}

// ---------------------------------------------------------------------------------------
// Records.

namespace detail {
// Fields after the first must be preceded by a comma. The "=" has to be a whole symbol lexeme, so
// "x = -1" reads but "x=-1" does not, its symbol being "=-".
Parser<Unit> fieldHead(std::string_view name, bool first) {
  Parser<Unit> head = first ? ident(name) : punc(',').then(ident(name));
  return head.then(symbol("="));
}
}  // namespace detail

// ---------------------------------------------------------------------------------------
// Numbers.

namespace {

std::optional<std::uint64_t> naturalValue(const Number& n) {
  if (n.hasFrac || n.hasExp) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : n.intDigits) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Checks before multiplying that v * 10 + d still fits. With v = 1844674407370955161 the digit
    // 5 passes and gives 2^64 - 1, while the digit 6 lowers the bound to 1844674407370955160 and
    // fails.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// The value of a decimal number lexeme rounded to the nearest F: the significant digits and
// a decimal exponent are handed to from_chars, which rounds correctly.
template <class F>
F floatingValue(const Number& n) {
  const std::string_view parts[2] = {n.intDigits, n.fracDigits};
  const std::size_t total = n.intDigits.size() + n.fracDigits.size();
  // Indexes the integer and fraction digits as one sequence without joining them in memory.
  auto at = [&](std::size_t i) {
    return i < parts[0].size() ? parts[0][i] : parts[1][i - parts[0].size()];
  };
  std::size_t lead = 0;
  while (lead < total && at(lead) == '0') ++lead;
  // A number made of zeros returns here whatever its exponent, so 0e999 is 0. It also guarantees a
  // non-zero digit, without which the loop that strips trailing zeros would not stop.
  if (lead == total) return F(0);
  std::size_t last = total - 1;
  while (at(last) == '0') --last;
  // value = digits[lead..last] * 10^scale, and 10^(magnitude-1) <= value < 10^magnitude
  const __int128 scale = static_cast<__int128>(n.exponent) -
                         static_cast<__int128>(n.fracDigits.size()) +
                         static_cast<__int128>(total - 1 - last);
  // For 12.50e3 the kept digits are 125, scale is 3 - 2 + 1 = 2 and magnitude is 3 + 2 = 5,
  // matching 10^4 <= 12500 < 10^5. The 128-bit type leaves room to combine the exponent with the
  // digit counts.
  const __int128 magnitude = static_cast<__int128>(last - lead + 1) + scale;
  // Both float and double overflow well below 10^400 and reach zero well above 10^-400, so these
  // exits do not change a result. They also bound scale, so that the narrowing to 64 bits below
  // loses nothing.
  if (magnitude > 400) return std::numeric_limits<F>::infinity();
  if (magnitude < -400) return F(0);
  char small[96];
  std::string large;
  // The extra 24 covers the 'e' and a 64-bit exponent of up to 20 characters with its sign. Up to
  // 72 significant digits fit in the stack buffer; longer ones use the string. from_chars takes an
  // end pointer, so no terminator is needed.
  const std::size_t len = last - lead + 1 + 24;
  char* buf = small;
  if (len > sizeof small) {
    large.resize(len);
    buf = large.data();
  }
  char* p = buf;
  for (std::size_t i = lead; i <= last; ++i) *p++ = at(i);
  *p++ = 'e';
  p = std::to_chars(p, buf + len, static_cast<std::int64_t>(scale)).ptr;
  F v = 0;
  const auto res = std::from_chars(buf, p, v);
  // This error covers both overflow and underflow and leaves v unset, so the sign of magnitude
  // decides: as a float, 1e39 has magnitude 40 and gives infinity, 1e-60 has magnitude -59 and
  // gives 0.
  if (res.ec == std::errc::result_out_of_range)
    return magnitude > 0 ? std::numeric_limits<F>::infinity() : F(0);
  return v;
}

template <class F>
Parser<F> floatingLiteral() {
  Parser<F> number = numberLexeme().map([](Number&& n) { return floatingValue<F>(n); });
  Parser<F> inf = ident("Infinity").then(pure(std::numeric_limits<F>::infinity()));
  Parser<F> nan = ident("NaN").then(pure(std::numeric_limits<F>::quiet_NaN()));
  Parser<F> positive = alt(number, inf, nan);
  // Precedence 6 makes a negative number need parentheses as a constructor argument, which runs at
  // 11: "Just (-1.5)" reads, "Just -1.5" does not. The operand has no parentheses rule of its own,
  // so "-(1.5)" is refused. Negating a zero gives -0.0.
  Parser<F> negative = prec(6, symbol("-").then(positive).map([](F x) { return -x; }));
  return parens(alt(positive, negative));
}

}  // namespace

Parser<IntegerLiteral> integerLiteral() {
  static const base::NoDestroy<Parser<IntegerLiteral>> p([] {
    Parser<std::uint64_t> natural =
        numberLexeme().mapMaybe([](Number&& n) { return naturalValue(n); });
    Parser<IntegerLiteral> positive = natural.map([](std::uint64_t v) {
      return IntegerLiteral{false, v};
    });
    // The sign is kept apart from the magnitude because the lowest value of a signed type has a
    // magnitude its own type cannot hold. integerInRange applies the range: for an 8-bit type,
    // -128 arrives as magnitude 128 and is accepted.
    Parser<IntegerLiteral> negative = prec(6, symbol("-").then(natural).map([](std::uint64_t v) {
      return IntegerLiteral{true, v};
    }));
    return parens(alt(positive, negative));
  }());
  return *p;
}

Parser<double> doubleLiteral() {
  static const base::NoDestroy<Parser<double>> p(floatingLiteral<double>());
  return *p;
}
Parser<float> floatLiteral() {
  static const base::NoDestroy<Parser<float>> p(floatingLiteral<float>());
  return *p;
}

}  // namespace base::read

namespace base {

read::Parser<bool> Read<bool>::readPrec() {
  static const base::NoDestroy<read::Parser<bool>> p(read::parens(read::alt(
      read::ident("True").then(read::pure(true)), read::ident("False").then(read::pure(false)))));
  return *p;
}

read::Parser<char32_t> Read<char32_t>::readPrec() {
  static const base::NoDestroy<read::Parser<char32_t>> p(read::parens(read::charLexeme()));
  return *p;
}

read::Parser<std::vector<char32_t>> Read<char32_t>::readListPrec() {
  // Symmetric choice does not make this ambiguous: past any parentheses, one branch needs "[" and
  // the other a double quote, so at most one of them succeeds.
  static const base::NoDestroy<read::Parser<std::vector<char32_t>>> p(read::alt(
      read::list(readPrec()), Read<std::u32string>::readPrec().map([](std::u32string&& s) {
        return std::vector<char32_t>(s.begin(), s.end());
      })));
  return *p;
}

read::Parser<std::string> Read<std::string>::readPrec() {
  static const base::NoDestroy<read::Parser<std::string>> p(read::parens(read::stringLexeme()));
  return *p;
}

read::Parser<std::u32string> Read<std::u32string>::readPrec() {
  static const base::NoDestroy<read::Parser<std::u32string>> p(
      read::parens(read::stringLexeme().map([](std::string&& s) {
        std::u32string out;
        // The loop has no increment of its own; the decoder advances i, by one byte on malformed
        // input. Such bytes can occur here, because lexString turns the escapes 0xDC80 to 0xDCFF
        // into single bytes.
        for (std::size_t i = 0; i < s.size();) out.push_back(detail::decodeUtf8Lenient(s, i));
        return out;
      })));
  return *p;
}

read::Parser<Unit> Read<Unit>::readPrec() {
  static const base::NoDestroy<read::Parser<Unit>> p(
      read::parens(read::punc('(').then(read::punc(')'))));
  return *p;
}

}  // namespace base

namespace base::read::detail {

// Strict, unlike the lenient decoder used by the lexer: a malformed sequence gives 0 and leaves c
// unchanged. The bounds test must come first, as s.size() - pos would wrap for a pos beyond the
// end.
std::size_t decodeCodePoint(std::string_view s, std::size_t pos, char32_t& c) noexcept {
  if (pos >= s.size()) return 0;
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data()) + pos;
  const utf8::Scanned got = utf8::scan(p, s.size() - pos);
  if (got.kind != utf8::Sequence::Valid) return 0;
  c = got.c;
  return got.len;
}

}  // namespace base::read::detail

namespace base::detail {

// Declared noreturn, and readOrRaise depends on it: after this call it would go on to dereference
// an empty optional.
void readNoParse() { raise("base::readOrRaise: no parse"); }
void readAmbiguousParse() { raise("base::readOrRaise: ambiguous parse"); }

}  // namespace base::detail
