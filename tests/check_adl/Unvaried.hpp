// Templates of the fixture in branches that no configuration of the check compiles: each tests
// a macro that the configurations do not vary (clang-query is clang, reads the headers
// unoptimised and without the thread sanitizer). The check cannot report their calls, so it
// refuses each branch, naming that macro (`unread: <macro>` on its directive's line); the
// marked calls in it count as caught by the refusal. GccOnly.tcc is included only in such a
// branch. The include guard, whose branch the preprocessor skips when Fixture.hpp has included
// this header before, and the x86-64 test, whose #else no supported build compiles, are not
// refused.
#ifndef QX_FIXTURE_UNVARIED_HPP
#define QX_FIXTURE_UNVARIED_HPP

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

}  // namespace lib

// Template definitions that only g++ reads.
#if defined(__GNUC__) && !defined(__clang__)  // unread: __clang__
#include "GccOnly.tcc"
#endif

#endif
