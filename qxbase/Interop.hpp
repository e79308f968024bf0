// The C++ spellings of a type's tables, so that the project's types fit the standard library
// and fmt:
//   std::hash<T>{}(x)       base::hash(x) as a std::size_t, for a type with a hashing table
//                           (the table's own hash; hashWithSalt with the default salt when
//                           the type defines none), so it can key std::unordered_map;
//   os << x                 base::show(x), for a type with a rendering table;
//   fmt::format("{}", x)    base::show(x) likewise, with the fill, alignment and width of a
//                           string argument ("{:>12}", "{:*^20}"); a format a string refuses
//                           ("{:d}") is refused, and so is a precision ("{:.2}"), which would
//                           cut the text form short: the number 123456 would print as "12".
// A text type (base::Text, a Brevetta) also sets base::interopCharacters: both spellings then
// write its characters (UTF-8, as for a std::string) instead of the quoted text form, and a
// precision cuts them to that many characters ("{:.2}" of "abc" is "ab"), as for a string.
// Among the elements of a range that fmt formats (fmt/ranges.h), only a text is quoted, as a
// std::string is: a std::vector of numbers prints as [1, -23], never as ["1", "-23"].
// A type opts in beside its definition by setting base::enableInterop:
//   template <> inline constexpr bool base::enableInterop<My::Type> = true;
//   template <class A> inline constexpr bool base::enableInterop<My::Box<A>> = true;
// and a namespace other than base that holds such types declares
//   using base::operator<<;
// once, so that argument-dependent lookup finds the stream operator there. The type's own
// header includes this one and opts in, so the spellings come wherever the type does. Each
// spelling is there only when the table is: a map of keys without a rendering table hashes
// but does not print. Only opted-in types get them, so std's own specialisations
// (std::string, std::optional, std::vector, ...) and other libraries' types are never touched.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

// fmt 9's core.h sets `#pragma GCC optimize("Og")` in an unoptimised GCC build and takes it
// back at its end. Read from a precompiled header, GCC 12 keeps the setting past the header:
// the file that uses it is compiled with __OPTIMIZE__ defined at -O0, where the intrinsics
// that take a constant (AVX2's shifts and blends) then fail to compile. fmt writes those
// pragmas through FMT_GCC_PRAGMA and leaves the macro alone when it is defined (a function-like
// macro, so it is defined here and not by the build's flags): defined empty, fmt sets none, in
// the libraries, their tests and a user's build alike, whatever precompiled header holds this
// one. A build that defines it itself keeps its own.
#ifndef FMT_GCC_PRAGMA
#define FMT_GCC_PRAGMA(arg)
#endif
#include <fmt/core.h>

#include "qxbase/Hash.hpp"
#include "qxbase/Show.hpp"

namespace base {

// Whether T takes the C++ spellings of its tables.
template <class T>
inline constexpr bool enableInterop = false;

// The unit value, whose tables are in Show.hpp and Hash.hpp ("()", hashed as 0).
template <>
inline constexpr bool enableInterop<Unit> = true;

// Whether the spellings of an opted-in T write its characters, x.view() (UTF-8), instead of
// its text form: set for text types only.
template <class T>
inline constexpr bool interopCharacters = false;

template <class T>
concept InteropHashable = enableInterop<T> && HashableType<T>;
template <class T>
concept InteropShow = enableInterop<T> && ShowType<T>;
template <class T>
concept InteropCharacters = InteropShow<T> && interopCharacters<T> && requires(const T& x) {
  { x.view() } -> std::same_as<std::string_view>;
};

template <InteropShow T>
std::ostream& operator<<(std::ostream& os, const T& x) {
  if constexpr (InteropCharacters<T>)
    return os << x.view();
  else
    return os << base::show(x);
}

namespace detail {
// Whether the format options that start at it (fmt's parse context, just after the colon)
// hold a precision. The options of a string argument are [[fill]align][width][.precision]
// [type], the fill being one code point (a '.' too) and the width or precision a number or a
// nested {argument}: a '.' after the fill and alignment and outside braces starts a precision.
template <class It>
constexpr bool hasPrecision(It it, It end) {
  const auto isAlign = [](char c) { return c == '<' || c == '>' || c == '^'; };
  if (it == end) return false;
  const auto lead = static_cast<unsigned char>(*it);
  const long fillSize = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (end - it > fillSize && isAlign(it[fillSize]))
    it += fillSize + 1;
  else if (isAlign(*it))
    ++it;
  int depth = 0;
  for (; it != end; ++it) {
    if (*it == '{') {
      ++depth;
    } else if (*it == '}') {
      if (depth == 0) return false;
      --depth;
    } else if (*it == '.' && depth == 0) {
      return true;
    }
  }
  return false;
}

// Writes text as fmt writes a string argument, under the format options (fill, alignment,
// width, precision) that spec has parsed. Compiled into libqxbase.so, so that users of the
// formatters below need only fmt/core.h.
fmt::format_context::iterator formatText(const fmt::formatter<fmt::string_view, char>& spec,
                                         std::string_view text, fmt::format_context& ctx);
// The same in any formatting context: another context than fmt::format_context (fmt's
// compiled format strings) formats through fmt's own header, which such code includes.
template <class Context>
typename Context::iterator formatAsString(const fmt::formatter<fmt::string_view, char>& spec,
                                          std::string_view text, Context& ctx) {
  if constexpr (std::is_same_v<Context, fmt::format_context>)
    return detail::formatText(spec, text, ctx);
  else
    return spec.format(fmt::string_view(text.data(), text.size()), ctx);
}
}  // namespace detail

}  // namespace base

template <base::InteropHashable T>
struct std::hash<T> {
  std::size_t operator()(const T& x) const { return static_cast<std::size_t>(base::hash(x)); }
};

FMT_BEGIN_NAMESPACE
// The containers among these types render in their own form, never as fmt's generic range.
template <typename T, typename Char>
struct is_range;
template <base::InteropShow T>
struct is_range<T, char> {
  static constexpr const bool value = false;
};

// The text form of a value that is not text, written as a string argument is: a string's
// formatter parses the format options and pads the text. It is held, not inherited, so that
// its set_debug_format is out of reach: fmt's range formatter calls that on the formatter of
// its elements to quote strings, and a number or a list inside a std::vector prints as it
// stands ([1, -23], never ["1", "-23"]). parse is constexpr, so a precision fails the
// compilation of fmt::format("{:.2}", x) with the message below, and throws fmt::format_error
// under fmt::runtime.
template <base::InteropShow T>
struct formatter<T, char> {
  template <class ParseContext>
  constexpr typename ParseContext::iterator parse(ParseContext& ctx) {
    if (base::detail::hasPrecision(ctx.begin(), ctx.end()))
      ctx.on_error("precision is for text only: it would cut this value's text form short");
    return spec_.parse(ctx);
  }
  template <class Context>
  typename Context::iterator format(const T& x, Context& ctx) const {
    return base::detail::formatAsString(spec_, base::show(x), ctx);
  }

 private:
  formatter<string_view, char> spec_;
};

// A text type's characters, written as a string argument is, precision included. This one is
// a string's formatter, set_debug_format too, so that fmt quotes and escapes a text inside a
// std::vector (or another range) exactly as it does a std::string: ["x"]. fmt 9.1 writes the
// elements of a std::pair or std::tuple (a std::map's keys and values too) through a
// formatter it neither parses nor sets to quoting, which no formatter can tell from
// fmt::to_string: there a text is its characters, where a std::string is quoted.
template <base::InteropCharacters T>
struct formatter<T, char> : formatter<string_view, char> {
  template <class Context>
  typename Context::iterator format(const T& x, Context& ctx) const {
    return base::detail::formatAsString(*this, x.view(), ctx);
  }
};
FMT_END_NAMESPACE
