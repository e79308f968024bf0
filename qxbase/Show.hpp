// Rendering values as text. base::Show<T> is the rendering table of a type: specialise it with
//   static void showsPrec(int d, const T& x, std::string& out);   // appends x at precedence d
// and, optionally, a template static showList(const Range&, std::string&) and show(const T&).
// Generic code calls base::showsPrec, base::show and base::showList. The lifted forms
// (base::Show1 over the last element type, base::Show2 over the last two) take the element
// renderers as callables.
//
// Conventions: constructor application is parenthesised when d > 10, its arguments rendered
// at 11; an infix operator of precedence p is parenthesised when d > p, both operands at
// p + 1; negative numbers are parenthesised when d > 6; records render as
// "Name {field = value, field = value}" and are parenthesised when d >= 11; lists as "[a,b,c]".
//
// Instances here: integers, bool, char32_t, std::string, std::string_view, float, double,
// base::Unit, std::optional, std::pair, std::tuple, std::vector. The other base types carry
// their instances beside their own definitions (Integer.hpp, List.hpp, Either.hpp, ...), so
// that this header pulls in no big-number library; their readers are in Read.hpp's
// companions (qxbase/ShowReadInteger.hpp, qxbase/ShowReadList.hpp, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Types.hpp"

namespace base {

// Precedence of constructor application, and of its arguments.
inline constexpr int appPrec = 10;
inline constexpr int appPrec1 = 11;

template <class T, class Enable = void>
struct Show;

template <class T>
concept ShowType = requires(const T& x, std::string& out) {
  Show<T>::showsPrec(0, x, out);
};

template <ShowType T>
inline void showsPrec(int d, const T& x, std::string& out) {
  Show<T>::showsPrec(d, x, out);
}

template <ShowType T>
inline std::string show(const T& x) {
  if constexpr (requires {
                  { Show<T>::show(x) } -> std::convertible_to<std::string>;
                }) {
    return Show<T>::show(x);
  } else {
    std::string out;
    Show<T>::showsPrec(0, x, out);
    return out;
  }
}

// "[a,b,c]" with each element written by one(x, out).
template <class Range, class F>
void showListWith(F&& one, const Range& xs, std::string& out) {
  out.push_back('[');
  bool first = true;
  for (const auto& x : xs) {
    if (!first) out.push_back(',');
    first = false;
    one(x, out);
  }
  out.push_back(']');
}

// The list form of a range of T: T's own showList when it has one, otherwise "[a,b,c]"
// with the elements at precedence 0.
template <class Range>
void showList(const Range& xs, std::string& out) {
  using T = std::remove_cvref_t<decltype(*std::begin(xs))>;
  if constexpr (requires { Show<T>::showList(xs, out); }) {
    Show<T>::showList(xs, out);
  } else {
    base::showListWith([](const T& x, std::string& o) { Show<T>::showsPrec(0, x, o); }, xs, out);
  }
}

// Callables for the lifted forms: the element type's own renderers.
struct ShowsPrecFn {
  template <class T>
  void operator()(int d, const T& x, std::string& out) const {
    base::showsPrec(d, x, out);
  }
};
struct ShowListFn {
  template <class Range>
  void operator()(const Range& xs, std::string& out) const {
    base::showList(xs, out);
  }
};

// Default operations of a rendering table, derived from Self::showsPrec.
template <class T, class Self = Show<T>>
struct ShowDefaults {
  static std::string show(const T& x) {
    std::string out;
    Self::showsPrec(0, x, out);
    return out;
  }
  template <class Range>
  static void showList(const Range& xs, std::string& out) {
    base::showListWith([](const T& x, std::string& o) { Self::showsPrec(0, x, o); }, xs, out);
  }
};

// Lifted rendering over the last element type: specialise with
//   template <class SP, class SL>
//   static void liftShowsPrec(const SP& sp, const SL& sl, int d, const X& x, std::string& out);
// sp(d, element, out) renders an element, sl(range, out) a list of elements.
template <class X, class Enable = void>
struct Show1;

namespace detail {
// Whether X has a lifted rendering table: the lifted tables of the types made of other
// containers (base::Compose, base::Product, base::Sum) exist only where their parts' do.
template <class X>
concept HasShow1 = requires {
  sizeof(Show1<X>);
};
}  // namespace detail

template <class X, class SP, class SL>
inline void liftShowsPrec(const SP& sp, const SL& sl, int d, const X& x, std::string& out) {
  Show1<X>::liftShowsPrec(sp, sl, d, x, out);
}

template <class Range, class SP, class SL>
void liftShowList(const SP& sp, const SL& sl, const Range& xs, std::string& out) {
  using X = std::remove_cvref_t<decltype(*std::begin(xs))>;
  base::showListWith([&](const X& x, std::string& o) { Show1<X>::liftShowsPrec(sp, sl, 0, x, o); },
                     xs, out);
}

// Lifted rendering over the last two element types: specialise with
//   static void liftShowsPrec2(sp1, sl1, sp2, sl2, int d, const X& x, std::string& out);
template <class X, class Enable = void>
struct Show2;

template <class X, class SP1, class SL1, class SP2, class SL2>
inline void liftShowsPrec2(const SP1& sp1, const SL1& sl1, const SP2& sp2, const SL2& sl2, int d,
                           const X& x, std::string& out) {
  Show2<X>::liftShowsPrec2(sp1, sl1, sp2, sl2, d, x, out);
}

template <class Range, class SP1, class SL1, class SP2, class SL2>
void liftShowList2(const SP1& sp1, const SL1& sl1, const SP2& sp2, const SL2& sl2, const Range& xs,
                   std::string& out) {
  using X = std::remove_cvref_t<decltype(*std::begin(xs))>;
  base::showListWith(
      [&](const X& x, std::string& o) { Show2<X>::liftShowsPrec2(sp1, sl1, sp2, sl2, 0, x, o); },
      xs, out);
}

// ---------------------------------------------------------------------------------------
// Helpers for writing instances.

// Runs body(out), enclosed in "(" ... ")" when b holds.
template <class F>
inline void showParen(bool b, std::string& out, F&& body) {
  if (b) out.push_back('(');
  body(out);
  if (b) out.push_back(')');
}

inline void showString(std::string_view s, std::string& out) { out.append(s); }

// "Name a1 a2 ...": the arguments at precedence 11, the whole parenthesised when d > 10.
template <class... A>
void showCon(int d, std::string& out, std::string_view name, const A&... args) {
  const bool paren = sizeof...(A) > 0 && d > appPrec;
  if (paren) out.push_back('(');
  out.append(name);
  ((out.push_back(' '), base::showsPrec(appPrec1, args, out)), ...);
  if (paren) out.push_back(')');
}

// "Name x" with x written by sp at precedence 11, parenthesised when d > 10.
template <class SP, class A>
void showsUnaryWith(const SP& sp, std::string_view name, int d, const A& x, std::string& out) {
  if (d > appPrec) out.push_back('(');
  out.append(name);
  out.push_back(' ');
  sp(appPrec1, x, out);
  if (d > appPrec) out.push_back(')');
}

// "Name x y" with x written by sp1 and y by sp2 at precedence 11, parenthesised when d > 10.
template <class SP1, class SP2, class A, class B>
void showsBinaryWith(const SP1& sp1, const SP2& sp2, std::string_view name, int d, const A& x,
                     const B& y, std::string& out) {
  if (d > appPrec) out.push_back('(');
  out.append(name);
  out.push_back(' ');
  sp1(appPrec1, x, out);
  out.push_back(' ');
  sp2(appPrec1, y, out);
  if (d > appPrec) out.push_back(')');
}

// "a op b" for an infix operator of precedence p: both operands at p + 1, parenthesised
// when d > p. op is the bare operator ("%", ":|"); one blank is written on each side.
template <class A, class B>
void showInfix(int d, int p, std::string_view op, const A& a, const B& b, std::string& out) {
  if (d > p) out.push_back('(');
  base::showsPrec(p + 1, a, out);
  out.push_back(' ');
  out.append(op);
  out.push_back(' ');
  base::showsPrec(p + 1, b, out);
  if (d > p) out.push_back(')');
}

// A named field of a record, rendered as "name = value" with the value at precedence 0.
template <class T>
struct ShowField {
  std::string_view name;
  const T& value;
};
template <class T>
inline ShowField<T> showField(std::string_view name, const T& value) {
  return ShowField<T>{name, value};
}

// "Name {f1 = v1, f2 = v2}", parenthesised when d >= 11.
template <class... T>
void showRecord(int d, std::string& out, std::string_view name, const ShowField<T>&... fields) {
  const bool paren = d >= appPrec1;
  if (paren) out.push_back('(');
  out.append(name);
  out.append(" {");
  bool first = true;
  auto one = [&](std::string_view n, const auto& v) {
    if (!first) out.append(", ");
    first = false;
    out.append(n);
    out.append(" = ");
    base::showsPrec(0, v, out);
  };
  (one(fields.name, fields.value), ...);
  out.push_back('}');
  if (paren) out.push_back(')');
}

// ---------------------------------------------------------------------------------------
// Compiled renderers of the basic types (Show.cpp).

// A signed number, "-" in front of a negative one, parenthesised when d > 6 and negative.
void showSigned(int d, std::int64_t x, std::string& out);
void showUnsigned(std::uint64_t x, std::string& out);
// Shortest digits that read back exactly; fixed notation for 0.1 <= |x| < 10^7, otherwise
// "d.ddde<exp>"; "NaN", "Infinity", "-Infinity"; negative values (and -0.0) parenthesised
// when d > 6.
void showDouble(int d, double x, std::string& out);
void showFloat(int d, float x, std::string& out);
// A character literal in single quotes, with escapes.
void showLitChar(char32_t c, std::string& out);
// A string literal in double quotes, with escapes. The bytes are decoded as UTF-8; a byte
// that is not part of a well-formed sequence is written as the escape of code point
// 0xDC00 + byte (0xDC80 to 0xDCFF), which reading turns back into that byte.
void showLitString(std::string_view s, std::string& out);
// The same for a sequence of code points.
void showLitString(std::u32string_view s, std::string& out);

namespace detail {
// One code point from UTF-8 at s[i] (i < s.size()), advancing i. Only well-formed sequences
// decode; a byte b that does not begin one gives 0xDC00 + b and advances by one.
char32_t decodeUtf8Lenient(std::string_view s, std::size_t& i) noexcept;
// Appends the UTF-8 form of a code point below 0x110000.
void appendUtf8(char32_t c, std::string& out);

template <class T>
inline constexpr bool isShowInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
    !std::is_same_v<T, char32_t>;
}  // namespace detail

// ---------------------------------------------------------------------------------------
// Instances of the basic types.

template <class T>
struct Show<T, std::enable_if_t<detail::isShowInteger<T>>> : ShowDefaults<T> {
  static void showsPrec(int d, T x, std::string& out) {
    if constexpr (std::is_signed_v<T>)
      showSigned(d, static_cast<std::int64_t>(x), out);
    else
      showUnsigned(static_cast<std::uint64_t>(x), out);
  }
};

template <>
struct Show<bool> : ShowDefaults<bool> {
  static void showsPrec(int, bool x, std::string& out) { out.append(x ? "True" : "False"); }
};

template <>
struct Show<char32_t> : ShowDefaults<char32_t> {
  static void showsPrec(int, char32_t c, std::string& out) { showLitChar(c, out); }
  // A list of characters is a string: it renders as a string literal.
  template <class Range>
  static void showList(const Range& xs, std::string& out) {
    showLitString(std::u32string(std::begin(xs), std::end(xs)), out);
  }
};

template <>
struct Show<std::string> : ShowDefaults<std::string> {
  static void showsPrec(int, const std::string& s, std::string& out) { showLitString(s, out); }
};
template <>
struct Show<std::string_view> : ShowDefaults<std::string_view> {
  static void showsPrec(int, std::string_view s, std::string& out) { showLitString(s, out); }
};
template <>
struct Show<std::u32string> : ShowDefaults<std::u32string> {
  static void showsPrec(int, const std::u32string& s, std::string& out) {
    showLitString(std::u32string_view(s), out);
  }
};

template <>
struct Show<double> : ShowDefaults<double> {
  static void showsPrec(int d, double x, std::string& out) { showDouble(d, x, out); }
};
template <>
struct Show<float> : ShowDefaults<float> {
  static void showsPrec(int d, float x, std::string& out) { showFloat(d, x, out); }
};

template <>
struct Show<Unit> : ShowDefaults<Unit> {
  static void showsPrec(int, Unit, std::string& out) { out.append("()"); }
};

// "Nothing" and "Just x".
template <class A>
struct Show1<std::optional<A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL&, int d, const std::optional<A>& x,
                            std::string& out) {
    if (x)
      base::showsUnaryWith(sp, "Just", d, *x, out);
    else
      out.append("Nothing");
  }
};
template <ShowType A>
struct Show<std::optional<A>> : ShowDefaults<std::optional<A>> {
  static void showsPrec(int d, const std::optional<A>& x, std::string& out) {
    Show1<std::optional<A>>::liftShowsPrec(ShowsPrecFn{}, ShowListFn{}, d, x, out);
  }
};

// "(a,b)": components at precedence 0, never parenthesised further.
template <class A, class B>
struct Show2<std::pair<A, B>> {
  template <class SP1, class SL1, class SP2, class SL2>
  static void liftShowsPrec2(const SP1& sp1, const SL1&, const SP2& sp2, const SL2&, int,
                             const std::pair<A, B>& x, std::string& out) {
    out.push_back('(');
    sp1(0, x.first, out);
    out.push_back(',');
    sp2(0, x.second, out);
    out.push_back(')');
  }
};
// Lifted over the second component; the first renders with its own table.
template <ShowType A, class B>
struct Show1<std::pair<A, B>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL& sl, int d, const std::pair<A, B>& x,
                            std::string& out) {
    Show2<std::pair<A, B>>::liftShowsPrec2(ShowsPrecFn{}, ShowListFn{}, sp, sl, d, x, out);
  }
};
template <ShowType A, ShowType B>
struct Show<std::pair<A, B>> : ShowDefaults<std::pair<A, B>> {
  static void showsPrec(int d, const std::pair<A, B>& x, std::string& out) {
    Show2<std::pair<A, B>>::liftShowsPrec2(ShowsPrecFn{}, ShowListFn{}, ShowsPrecFn{}, ShowListFn{},
                                           d, x, out);
  }
};

template <class... Ts>
  requires(sizeof...(Ts) >= 2 && (ShowType<Ts> && ...))
struct Show<std::tuple<Ts...>> : ShowDefaults<std::tuple<Ts...>> {
  static void showsPrec(int, const std::tuple<Ts...>& x, std::string& out) {
    out.push_back('(');
    std::apply(
        [&](const auto&... e) {
          bool first = true;
          ((first ? void() : out.push_back(','), first = false, base::showsPrec(0, e, out)), ...);
        },
        x);
    out.push_back(')');
  }
};

// Vectors render in their element type's list form.
template <class A, class Alloc>
struct Show1<std::vector<A, Alloc>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP&, const SL& sl, int, const std::vector<A, Alloc>& xs,
                            std::string& out) {
    sl(xs, out);
  }
};
template <ShowType A, class Alloc>
struct Show<std::vector<A, Alloc>> : ShowDefaults<std::vector<A, Alloc>> {
  static void showsPrec(int, const std::vector<A, Alloc>& xs, std::string& out) {
    base::showList(xs, out);
  }
};

}  // namespace base
