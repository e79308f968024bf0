// Small shared types: the unit value, the placeholder element of a container type used
// where an operation makes a container from nothing (base::pure<std::optional<Hole>>(x)).
#pragma once

#include <compare>

namespace base {

struct Unit {
  friend constexpr bool operator==(Unit, Unit) noexcept { return true; }
  friend constexpr std::strong_ordering operator<=>(Unit, Unit) noexcept {
    return std::strong_ordering::equal;
  }
};
inline constexpr Unit unit{};

// Placeholder element: F<Hole> names the container kind F in pure, mempty, repeat, ...
struct Hole {};

}  // namespace base
