// RapidCheck's machinery for the types that properties draw most often (generating, shrinking and
// recording a value of the type, its default generator, the range and container generators) is
// instantiated once, in DrawnScalars.cpp and DrawnSequences.cpp, instead of in every test file
// that draws such a value: the declarations at the end of this header tell each test file that
// these instantiations exist elsewhere. Every test file reads them through the tests'
// precompiled header.
#pragma once

#include <rapidcheck.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {
using IntPair = std::pair<int, int>;
}  // namespace testsupport

// X(T) for every type whose generator, shrinkable, shrink sequence and default generator are
// instantiated once: the scalars (DrawnScalars.cpp), the strings and vectors
// (DrawnSequences.cpp). Each type is spelt once (std::int64_t is long, std::size_t and
// std::uint64_t are unsigned long), as an instantiation may not be defined twice.
// clang-format off
#define QX_DRAWN_SCALARS(X)                                                                    \
  X(bool) X(char) X(signed char) X(unsigned char) X(unsigned short) X(int) X(unsigned) X(long) \
  X(unsigned long) X(char32_t) X(float) X(double)
#define QX_DRAWN_SEQUENCES(X)                                                        \
  X(std::string) X(std::u32string) X(std::vector<int>) X(std::vector<unsigned char>) \
  X(std::vector<unsigned>) X(std::vector<unsigned long>) X(std::vector<std::string>) \
  X(std::vector<testsupport::IntPair>)

// X(T) for the integer types whose range generator is instantiated once (DrawnScalars.cpp).
#define QX_DRAWN_RANGES(X) \
  X(char) X(unsigned char) X(int) X(unsigned) X(long) X(unsigned long) X(char32_t)

// X(C, T) for the containers of T whose container generator is instantiated once
// (DrawnSequences.cpp).
#define QX_DRAWN_CONTAINERS(X)                                                           \
  X(std::vector<int>, int) X(std::vector<unsigned>, unsigned)                            \
  X(std::vector<unsigned long>, unsigned long) X(std::vector<std::string>, std::string) \
  X(std::vector<testsupport::IntPair>, testsupport::IntPair) X(std::string, char)       \
  X(std::u32string, char32_t)
// clang-format on

// The instantiations of one entry of the lists above, declared (`extern`) or defined (empty).
#define QX_DRAWN_TYPE(declare, T)                    \
  declare template class rc::Gen<T>;                 \
  declare template class rc::Shrinkable<T>;          \
  declare template class rc::Seq<rc::Shrinkable<T>>; \
  declare template decltype(rc::Arbitrary<T>::arbitrary()) rc::gen::arbitrary<T>();
#define QX_DRAWN_RANGE(declare, T) declare template rc::Gen<T> rc::gen::inRange<T>(T, T);
#define QX_DRAWN_CONTAINER(declare, C, T) \
  declare template rc::Gen<C> rc::gen::container<C, T>(rc::Gen<T>);
// Every drawn value is recorded as an rc::detail::Any, through the current generation handler.
#define QX_DRAWN_RECORDING(declare)                                \
  declare template class rc::Gen<rc::detail::Any>;                 \
  declare template class rc::Shrinkable<rc::detail::Any>;          \
  declare template class rc::Seq<rc::Shrinkable<rc::detail::Any>>; \
  declare template class rc::detail::ImplicitParam<rc::gen::detail::param::CurrentHandler>;

#define QX_DRAWN_EXTERN_TYPE(T) QX_DRAWN_TYPE(extern, T)
#define QX_DRAWN_EXTERN_RANGE(T) QX_DRAWN_RANGE(extern, T)
#define QX_DRAWN_EXTERN_CONTAINER(C, T) QX_DRAWN_CONTAINER(extern, C, T)
QX_DRAWN_SCALARS(QX_DRAWN_EXTERN_TYPE)
QX_DRAWN_SEQUENCES(QX_DRAWN_EXTERN_TYPE)
QX_DRAWN_RANGES(QX_DRAWN_EXTERN_RANGE)
QX_DRAWN_CONTAINERS(QX_DRAWN_EXTERN_CONTAINER)
QX_DRAWN_RECORDING(extern)

#define QX_DRAWN_DEFINE_TYPE(T) QX_DRAWN_TYPE(, T)
#define QX_DRAWN_DEFINE_RANGE(T) QX_DRAWN_RANGE(, T)
#define QX_DRAWN_DEFINE_CONTAINER(C, T) QX_DRAWN_CONTAINER(, C, T)
