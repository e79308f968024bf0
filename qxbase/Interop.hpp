// The C++ spellings of a type's tables, so that the project's types fit the standard library
// and fmt:
//   std::hash<T>{}(x)       base::hash(x) as a std::size_t, for a type with a hashing table
//                           (the table's own hash; hashWithSalt with the default salt when
//                           the type defines none), so it can key std::unordered_map;
//   os << x                 base::show(x), for a type with a rendering table;
//   fmt::format("{}", x)    base::show(x) likewise; any format string other than "{}" is refused.
// A type opts in beside its definition by setting base::enableInterop:
//   template <> inline constexpr bool base::enableInterop<My::Type> = true;
//   template <class A> inline constexpr bool base::enableInterop<My::Box<A>> = true;
// and a namespace other than base that holds such types declares
//   using base::operator<<;
// once, so that argument-dependent lookup finds the stream operator there. Each spelling is
// there only when the table is: a map of keys without a rendering table hashes but does not
// print. Only opted-in types get them, so std's own specialisations (std::string,
// std::optional, std::vector, ...) and other libraries' types are never touched.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include <fmt/core.h>

#include "qxbase/Hash.hpp"
#include "qxbase/Show.hpp"

namespace base {

// Whether T takes the C++ spellings of its tables.
template <class T>
inline constexpr bool enableInterop = false;

template <class T>
concept InteropHashable = enableInterop<T> && HashableType<T>;
template <class T>
concept InteropShow = enableInterop<T> && ShowType<T>;

template <InteropShow T>
std::ostream& operator<<(std::ostream& os, const T& x) {
  return os << base::show(x);
}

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

template <base::InteropShow T>
struct formatter<T, char> {
  constexpr format_parse_context::iterator parse(format_parse_context& ctx) {
    auto it = ctx.begin();
    if (it != ctx.end() && *it != '}') ctx.on_error("invalid format specifier");
    return it;
  }
  template <class Context>
  typename Context::iterator format(const T& x, Context& ctx) const {
    const std::string s = base::show(x);
    return std::copy(s.begin(), s.end(), ctx.out());
  }
};
FMT_END_NAMESPACE
