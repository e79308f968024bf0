// The normal form as a pair of fields, shared by the parts of the module that compare,
// hash or round values. Internal to the library.
#pragma once

#include <cstdint>

#include "qxbase/Integer.hpp"

namespace Data::Scientific::detail {

struct Normal {
  base::Integer c;
  std::int64_t e;
};

// The normal form of (c, e).
Normal normalParts(const base::Integer& c, std::int64_t e);

// c without its factors f (f >= 2), and how many there were: c = rest * f^count.
struct Removed {
  base::Integer rest;
  std::int64_t count;
};
Removed removeFactor(const base::Integer& c, unsigned long f);

}  // namespace Data::Scientific::detail
