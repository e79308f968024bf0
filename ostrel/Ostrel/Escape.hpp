// Percent-encoding of text for use inside a URI, its decoding, and two normalisations of URI
// text: upper-case escape digits with a lower-case scheme, and decoding of escapes that
// denote unreserved characters. Texts are UTF-8 `std::string`s; non-ASCII characters are
// escaped one byte at a time.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace Ostrel {

namespace detail {

// Appends the UTF-8 bytes of `c` (surrogates in three-byte form; a value above U+10FFFF as
// U+FFFD).
void appendUtf8(char32_t c, std::string& out);

// Appends the UTF-8 bytes of `c` as upper-case percent-escapes ("%C3%A9"). Surrogates take
// the three-byte form; a value above U+10FFFF is escaped as U+FFFD.
void appendEscapedChar(char32_t c, std::string& out);
// Appends "%" and the two upper-case hexadecimal digits of `b`.
void appendEscapedByte(unsigned char b, std::string& out);

// One step of reading UTF-8 text for escaping: the character at `i` and its length in bytes.
// Surrogates in three-byte form are read as characters. A byte that starts no well-formed
// sequence gives `valid == false` with length 1.
struct Utf8Step {
  char32_t c;
  std::size_t length;
  bool valid;
};
Utf8Step readChar(std::string_view s, std::size_t i) noexcept;

}  // namespace detail

// The text for `ch`: `ch` itself (as UTF-8) when `mayStay(ch)` holds, else the percent-escapes
// of its UTF-8 bytes with upper-case digits. `mayStay` is called exactly once.
template <class P>
  requires std::predicate<P&, char32_t> std::string escapeURIChar(P&& mayStay, char32_t ch) {
    std::string out;
    if (mayStay(ch)) {
      detail::appendUtf8(ch, out);
      return out;
    }
    detail::appendEscapedChar(ch, out);
    return out;
  }

// The escapes of every character of the UTF-8 text `s` for which `mayStay` fails, the other
// characters copied, in order; `mayStay` is called once per character. A byte of `s` that
// belongs to no well-formed UTF-8 sequence is not a character: it is always escaped, and
// `mayStay` is not called for it.
template <class P>
  requires std::predicate<P&, char32_t> std::string escapeURIString(P&& mayStay,
                                                                    std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
      const detail::Utf8Step st = detail::readChar(s, i);
      if (st.valid && mayStay(st.c)) {
        out.append(s, i, st.length);
      } else if (st.valid) {
        detail::appendEscapedChar(st.c, out);
      } else {
        detail::appendEscapedByte(static_cast<unsigned char>(s[i]), out);
      }
      i += st.length;
    }
    return out;
  }

// escapeURIString with the arguments in the other order.
template <class P>
  requires std::predicate<P&, char32_t> std::string escapeString(std::string_view s, P&& mayStay) {
    return Ostrel::escapeURIString(mayStay, s);
  }

// Decodes every percent-escape sequence as UTF-8. Never fails: a '%' that starts no escape
// stays; a stray continuation, a 0xFE/0xFF lead, an interrupted sequence, an overlong form, a
// surrogate, a value above U+10FFFF and U+FFFE/U+FFFF each give one U+FFFD. '+' stays '+'.
std::string unEscapeString(std::string_view s);

// Case normalisation: a leading scheme (scheme characters up to the first ':') in lower case,
// and the two characters after every '%' (when there are two) in upper case by the simple
// Unicode mapping, whether or not they are hexadecimal digits. Nothing else changes case.
std::string normalizeCase(std::string_view s);

// Decodes the escapes that denote unreserved characters ("%7e" gives "~"); every other escape
// and '%' is copied as written.
std::string normalizeEscape(std::string_view s);

}  // namespace Ostrel
