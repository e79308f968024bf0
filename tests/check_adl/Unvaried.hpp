// Templates of the fixture in branches that no configuration of the check compiles: each tests
// a macro that the configurations do not vary (clang-query is clang, reads the headers
// unoptimised and without the thread sanitizer). The check cannot report their calls, so it
// refuses each branch, naming that macro (`unread: <macro>` on its directive's line); the
// marked calls in it count as caught by the refusal. GccOnly.tcc is included only in such a
// branch. The include guard, whose branch the preprocessor skips when Fixture.hpp has included
// this header before, and the x86-64 test, whose #else no supported build compiles, are not
// refused; nor are the branches that hold only preprocessor lines that bring in no code
// (#error, #pragma), comments and blank lines: there is nothing in them for the check to read.
// A branch that holds such lines beside code, or a #define or an #include, is refused.
#ifndef QX_FIXTURE_UNVARIED_HPP
#define QX_FIXTURE_UNVARIED_HPP

// A guard that stops a build below C++20; each configuration is C++20 and none compiles the
// #error.
#if __cplusplus < 202002L
#error "the fixture needs C++20"
#endif

#include "Configurations.hpp"

namespace lib {

// The side g++ compiles.
#if !defined(__clang__)  // unread: __clang__
template <class T>
int gcc(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#endif

// The optimised builds' side, as the compiler says it.
#ifdef __OPTIMIZE__  // unread: __OPTIMIZE__
template <class T>
int optimised(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#endif

// The thread sanitizer's side, as g++ says it.
#ifdef __SANITIZE_THREAD__  // unread: __SANITIZE_THREAD__
template <class T>
int threaded(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#endif

// Every supported build targets x86-64: the #else is compiled by none.
#if defined(__x86_64__)
template <class T>
int native(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#else
template <class T>
int native(const T& t) {
  return h(t);
}
#endif

// A warning only g++ gives, silenced around a template: the branches hold #pragma lines, a
// comment and a blank line; the template between them is read in every configuration.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// g++ 12 warns of a value it takes for uninitialised.

#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <class T>
int quiet(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The same test around the template itself: the #pragma lines do not excuse the code.
#if defined(__GNUC__) && !defined(__clang__)  // unread: __clang__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <class T>
int noisy(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#pragma GCC diagnostic pop
#endif

// A macro that g++ alone defines unqualified: its definition is code, read where the macro is
// used, so its branch is refused; the configurations read the #else.
#if !defined(__clang__)          // unread: __clang__
#define QX_FIXTURE_CALL(t) h(t)  // reported: h
#else
#define QX_FIXTURE_CALL(t) lib::h(t)
#endif
template <class T>
int throughMacro(const T& t) {
  return QX_FIXTURE_CALL(t);
}

}  // namespace lib

// Template definitions that only g++ reads.
#if defined(__GNUC__) && !defined(__clang__)  // unread: __clang__
#include "GccOnly.tcc"
#endif

#endif
