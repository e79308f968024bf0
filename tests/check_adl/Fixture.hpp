// The lookup check's own test (scripts/check_adl.py --self-test): a template library that calls
// its helper `h` unqualified in every position a dependent call can stand in. Each call the
// check must report carries the comment `reported: <name>` on its line; the check fails its
// self-test when it misses one of them or reports anything else. The qualified calls
// (`lib::h`), the operators, the reserved names of the system's macros and the allowed call
// must not be reported. (Configurations.hpp holds the calls that only some builds compile,
// Unvaried.hpp those that none of the check's configurations compiles, Unread.ipp a file the
// check must refuse, Libraries.cmake tests the list of libraries the check reads.)
#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "Configurations.hpp"
#include "Unvaried.hpp"

namespace lib {

template <class X>
int h(const X&) {
  return 0;
}
template <class X>
int next(const X&) {
  return 0;
}
template <class X>
int operatorsOf(const X&) {
  return 0;
}
inline int operator""_fx(const char*, std::size_t) { return 0; }

// A function body, qualified and not.
template <class T>
int body(const T& t) {
  assert(sizeof(T) > 0);    // assert calls a reserved name of the system's: not reported
  return h(t) + lib::h(t);  // reported: h
}

// A decltype in a template argument and in an if-constexpr condition.
template <class F, class... A>
decltype(auto) callWith(F& f, const A&... args) {
  if constexpr (std::is_invocable_v<F&, decltype(h(args))...>)  // reported: h
    return f(lib::h(args)...);
  else if constexpr (std::is_invocable_v<F&, decltype(lib::h(args))...>)
    return 0;
  else
    return 1;
}

// A noexcept clause and a trailing return type.
template <class T>
auto spec(const T& t) noexcept(noexcept(h(t)))  // reported: h
    -> decltype(h(t)) {                         // reported: h
  return lib::h(t);
}
template <class T>
auto specQualified(const T& t) noexcept(noexcept(lib::h(t))) -> decltype(lib::h(t)) {
  return lib::h(t);
}

// sizeof of a decltype in a static member.
template <class T>
struct Sized {
  static constexpr std::size_t n = sizeof(decltype(h(T{})));  // reported: h
  static constexpr std::size_t m = sizeof(decltype(lib::h(T{})));
};

// A default template argument, a requires clause and a concept body.
template <class T, class = decltype(h(T{}))>  // reported: h
void defaulted() {}
template <class T>
  requires(sizeof(h(T{})) > 0)  // reported: h
void constrained() {}
template <class T>
concept Helped = requires(const T& t) {
  h(t);  // reported: h
  lib::h(t);
};

// A default member initialiser.
template <class T>
struct Member {
  T t{};
  int v = h(t);  // reported: h
  int w = lib::h(t);
};

// A call written through a macro is reported where the macro is used.
#define QX_FIXTURE_CALL_H(x) h(x)
template <class T>
int viaMacro(const T& t) {
  return QX_FIXTURE_CALL_H(t);  // reported: h
}
#undef QX_FIXTURE_CALL_H

// A call that a macro keeps in the optimised builds only (Configurations.hpp): this header tests
// no macro, and the check reads it again where NDEBUG is defined.
template <class T>
int released(const T& t, int) {
  return QX_FIXTURE_RELEASED(h(t)) + lib::h(t);  // reported: h
}

// A using-declaration does not stop lookup by argument.
template <class T>
int viaUsing(const T& t) {
  using lib::h;
  return h(t);  // reported: h
}

// A variable template, an alias template, a static_assert and a base class.
template <class T>
constexpr int variable = sizeof(h(T{}));  // reported: h
template <class T>
using Alias = decltype(h(T{}));  // reported: h
template <class T>
struct Asserted {
  static_assert(sizeof(h(T{})) > 0);  // reported: h
};
template <class T>
struct Derived : std::integral_constant<int, sizeof(h(T{}))> {};  // reported: h

// A generic lambda in a plain function and a friend defined in a class template.
inline int lambda() {
  auto g = [](const auto& x) { return h(x); };  // reported: h
  return g(1);
}
template <class T>
struct Befriended {
  friend int touch(const Befriended& b) { return h(b); }  // reported: h
};

// An explicit specifier of a constructor, a conversion function and a deduction guide: a
// caller's h would decide whether the conversion is explicit.
template <class T>
struct Converted {
  template <class U>
  explicit(sizeof(h(std::declval<U>())) > 1) Converted(const U&) {}  // reported: h
  template <class U>
  explicit(sizeof(lib::h(std::declval<U>())) > 1) Converted(const U*) {}
  explicit(sizeof(h(std::declval<T>())) > 1) operator int() const { return 0; }  // reported: h
  explicit(sizeof(lib::h(std::declval<T>())) > 1) operator long() const { return 0; }
};
template <class T>
explicit(sizeof(h(T{})) > 1) Converted(T)->Converted<T>;  // reported: h
template <class T>
explicit(sizeof(lib::h(T{})) > 1) Converted(T*)->Converted<T>;

// Operators are the type's own interface: not reported, called by name too. A helper whose
// name begins with "operator" is no operator, nor is a literal operator called by name.
template <class T>
bool equal(const T& a, const T& b) {
  return a == b && !(a < b) && operator==(a, b) && (a <=> b) == 0;
}
template <class T>
int named(const T& t) {
  return operatorsOf(t) + lib::operatorsOf(t);  // reported: operatorsOf
}
template <class T>
int literal(const T& t) {
  return operator""_fx(t, 1) + lib::operator""_fx(t, 1);  // reported: operator""_fx
}

// An allowance covers its own line and name only: the same name on another line, a call of
// another name on the allowed line, an allowance that allows nothing and one without a reason
// are all reported.
template <class G>
int draws(const G& g) {
  int a = next(g);         // adl-allowed(next): G is one of this library's own types
  int b = next(g);         // reported: next
  int c = next(g) + h(g);  // adl-allowed(next): G is ours  reported: h
  return a + b + c;        // adl-allowed(next): nothing to allow here  reported: adl-allowed
}
template <class G>
int unexplained(const G& g) {
  return next(g);  // adl-allowed(next)  reported: adl-allowed  reported: next
}

}  // namespace lib

// A file included under another extension, and a header that takes itself for a system header.
#include "Fixture.inl"
#include "SystemHeader.hpp"
