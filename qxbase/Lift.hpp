// Compile-time embedding: a value rendered as the text of a C++ expression that rebuilds it,
// for code generators (a value computed by one program becomes a constant of another).
//
// Lift<T> is specialised per type with
//   static void lift(const T& x, std::string& out);  // appends an expression of type T
//   static void typeName(std::string& out);          // appends the C++ spelling of T
// `lift(x)` returns the expression, `liftTyped(x)` the same text as Code<T>, which records the
// type it yields. Instances: every integer type, bool, char, char32_t, double, float,
// std::string, base::Unit, std::optional, std::pair, std::tuple and std::vector.
//
// The text is exact: integers with the suffix or cast that gives their type (the most
// negative value written so that it compiles), floating values with the shortest digits that
// read back to the same value (infinities and NaNs through std::numeric_limits, NaNs with a
// sign or payload through std::bit_cast), strings as literals valid for any bytes. The code
// that uses it includes <cstdint>, <limits>, <bit>, <optional>, <string>, <tuple>, <utility>,
// <vector> and "qxbase/Types.hpp" as needed.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Types.hpp"

namespace base {

template <class T, class Enable = void>
struct Lift;

template <class T>
concept LiftType = requires(const T& x, std::string& out) {
  Lift<T>::lift(x, out);
  Lift<T>::typeName(out);
};

// Expression text that yields a T.
template <class T>
struct Code {
  std::string expr;
  friend bool operator==(const Code&, const Code&) = default;
};

template <LiftType T>
void liftInto(std::string& out, const T& x) {
  Lift<T>::lift(x, out);
}

template <LiftType T>
std::string lift(const T& x) {
  std::string out;
  Lift<T>::lift(x, out);
  return out;
}

template <LiftType T>
Code<T> liftTyped(const T& x) {
  return Code<T>{base::lift(x)};
}

template <LiftType T>
std::string typeName() {
  std::string out;
  Lift<T>::typeName(out);
  return out;
}

// ---- helpers for instances

// Appends `callee(a1, a2, ...)`, each argument lifted.
template <LiftType... Ts>
void liftApply(std::string& out, std::string_view callee, const Ts&... args) {
  out += callee;
  out += '(';
  [[maybe_unused]] const char* sep = "";
  ((out += sep, Lift<Ts>::lift(args, out), sep = ", "), ...);
  out += ')';
}

template <class T>
struct LiftField {
  std::string_view name;
  const T& value;
};
template <LiftType T>
LiftField<T> liftField(std::string_view name, const T& value) {
  return {name, value};
}

// Appends `type{.name1 = v1, .name2 = v2}`: an aggregate built with its fields named, in
// declaration order.
template <LiftType... Ts>
void liftRecord(std::string& out, std::string_view type, const LiftField<Ts>&... fields) {
  out += type;
  out += '{';
  [[maybe_unused]] const char* sep = "";
  ((out += sep, out += '.', out += fields.name, out += " = ", Lift<Ts>::lift(fields.value, out),
    sep = ", "),
   ...);
  out += '}';
}

// Appends `name<T1, T2, ...>`.
template <LiftType... Ts>
void liftTemplateName(std::string& out, std::string_view name) {
  out += name;
  out += '<';
  [[maybe_unused]] const char* sep = "";
  ((out += sep, Lift<Ts>::typeName(out), sep = ", "), ...);
  out += '>';
}

namespace detail {
// Integer types: their spelling, the literal suffix (when C++ has one) and whether the
// literal needs a cast (types narrower than int).
struct IntegerSpelling {
  std::string_view name;
  std::string_view suffix;
  bool cast;
};
void liftSigned(std::string& out, long long v, long long min, const IntegerSpelling& s);
void liftUnsigned(std::string& out, unsigned long long v, const IntegerSpelling& s);
void liftChar(std::string& out, char c);
void liftChar32(std::string& out, char32_t c);
void liftDouble(std::string& out, double x);
void liftFloat(std::string& out, float x);
void liftString(std::string& out, std::string_view s);

template <class T>
constexpr IntegerSpelling integerSpelling() {
  if constexpr (std::is_same_v<T, signed char>)
    return {"signed char", "", true};
  else if constexpr (std::is_same_v<T, unsigned char>)
    return {"unsigned char", "", true};
  else if constexpr (std::is_same_v<T, short>)
    return {"short", "", true};
  else if constexpr (std::is_same_v<T, unsigned short>)
    return {"unsigned short", "", true};
  else if constexpr (std::is_same_v<T, int>)
    return {"int", "", false};
  else if constexpr (std::is_same_v<T, unsigned>)
    return {"unsigned int", "U", false};
  else if constexpr (std::is_same_v<T, long>)
    return {"long", "L", false};
  else if constexpr (std::is_same_v<T, unsigned long>)
    return {"unsigned long", "UL", false};
  else if constexpr (std::is_same_v<T, long long>)
    return {"long long", "LL", false};
  else if constexpr (std::is_same_v<T, unsigned long long>)
    return {"unsigned long long", "ULL", false};
  else
    return {"", "", false};
}
template <class T>
concept LiftInteger = !detail::integerSpelling<T>().name.empty();
}  // namespace detail

// ---- instances

template <detail::LiftInteger T>
struct Lift<T> {
  static void lift(T x, std::string& out) {
    constexpr detail::IntegerSpelling s = detail::integerSpelling<T>();
    if constexpr (std::is_signed_v<T>)
      detail::liftSigned(out, x, static_cast<long long>(std::numeric_limits<T>::min()), s);
    else
      detail::liftUnsigned(out, x, s);
  }
  static void typeName(std::string& out) { out += detail::integerSpelling<T>().name; }
};

template <>
struct Lift<bool> {
  static void lift(bool x, std::string& out) { out += x ? "true" : "false"; }
  static void typeName(std::string& out) { out += "bool"; }
};

template <>
struct Lift<char> {
  static void lift(char x, std::string& out) { detail::liftChar(out, x); }
  static void typeName(std::string& out) { out += "char"; }
};

template <>
struct Lift<char32_t> {
  static void lift(char32_t x, std::string& out) { detail::liftChar32(out, x); }
  static void typeName(std::string& out) { out += "char32_t"; }
};

template <>
struct Lift<double> {
  static void lift(double x, std::string& out) { detail::liftDouble(out, x); }
  static void typeName(std::string& out) { out += "double"; }
};

template <>
struct Lift<float> {
  static void lift(float x, std::string& out) { detail::liftFloat(out, x); }
  static void typeName(std::string& out) { out += "float"; }
};

template <>
struct Lift<std::string> {
  static void lift(const std::string& x, std::string& out) { detail::liftString(out, x); }
  static void typeName(std::string& out) { out += "std::string"; }
};

template <>
struct Lift<Unit> {
  static void lift(Unit, std::string& out) { out += "base::Unit{}"; }
  static void typeName(std::string& out) { out += "base::Unit"; }
};

// std::optional<T>() or std::optional<T>(std::in_place, x).
template <LiftType T>
struct Lift<std::optional<T>> {
  static void lift(const std::optional<T>& x, std::string& out) {
    typeName(out);
    if (!x) {
      out += "()";
      return;
    }
    out += "(std::in_place, ";
    Lift<T>::lift(*x, out);
    out += ')';
  }
  static void typeName(std::string& out) { base::liftTemplateName<T>(out, "std::optional"); }
};

template <LiftType A, LiftType B>
struct Lift<std::pair<A, B>> {
  static void lift(const std::pair<A, B>& x, std::string& out) {
    std::string type;
    typeName(type);
    base::liftApply(out, type, x.first, x.second);
  }
  static void typeName(std::string& out) { base::liftTemplateName<A, B>(out, "std::pair"); }
};

template <LiftType... Ts>
struct Lift<std::tuple<Ts...>> {
  static void lift(const std::tuple<Ts...>& x, std::string& out) {
    std::string type;
    typeName(type);
    std::apply([&](const Ts&... e) { base::liftApply(out, type, e...); }, x);
  }
  static void typeName(std::string& out) { base::liftTemplateName<Ts...>(out, "std::tuple"); }
};

// std::vector<T>{x1, x2, ...}.
template <LiftType T>
struct Lift<std::vector<T>> {
  static void lift(const std::vector<T>& xs, std::string& out) {
    typeName(out);
    out += '{';
    const char* sep = "";
    for (const auto& x : xs) {
      out += sep;
      Lift<T>::lift(x, out);
      sep = ", ";
    }
    out += '}';
  }
  static void typeName(std::string& out) { base::liftTemplateName<T>(out, "std::vector"); }
};

}  // namespace base
