// Templates of the fixture that only some of the project's builds compile: the check reads the
// headers in each configuration of those builds (with and without NDEBUG, with and without the
// address sanitizer as clang and as GCC say it), so each branch's unqualified call is reported.
// Included by Fixture.hpp, which defines h.
#pragma once

namespace lib {

template <class X>
int h(const X&);

// The optimised builds' branch, and the Debug builds'.
#ifdef NDEBUG
template <class T>
int released(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#endif
#ifndef NDEBUG
template <class T>
int debugged(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#endif

// The address sanitizer as GCC says it, with NDEBUG (as in CI's sanitizer build), and as clang
// says it, without (as in the fuzz programs).
#if defined(__SANITIZE_ADDRESS__) && defined(NDEBUG)
template <class T>
int sanitized(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(NDEBUG)
template <class T>
int fuzzed(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#endif
#endif

// The address sanitizer asked as qxbase/Sanitizer.hpp asks, GCC's macro first: clang, which
// defines no __SANITIZE_ADDRESS__, compiles the #elif (clang's sanitizer builds, CI's among them).
#if defined(__SANITIZE_ADDRESS__)
template <class T>
int sanitizedByGcc(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
template <class T>
int sanitizedByClang(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}
#endif
#endif

}  // namespace lib

// Its argument in the optimised builds, nothing in the Debug ones: a header that uses it tests
// no macro itself, yet reads otherwise in a configuration of NDEBUG (Fixture.hpp).
#ifdef NDEBUG
#define QX_FIXTURE_RELEASED(x) x
#else
#define QX_FIXTURE_RELEASED(x) 0
#endif
