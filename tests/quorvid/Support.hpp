// Shared helpers of the UUID tests: random UUIDs for property tests and the canonical bytes
// of a UUID computed independently of the library's own byte forms.
#pragma once

#include <rapidcheck.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "Data/Quorvid/Internal.hpp"

namespace Data::Quorvid::Internal {
// Lets GoogleTest print a UUID in failure messages by its words (the library's operator<<,
// which RapidCheck uses, writes the canonical text).
inline void PrintTo(const UUID& u, std::ostream* os) {
  const auto [w1, w2] = toWords64(u);
  char buf[48];
  std::snprintf(buf, sizeof buf, "UUID(%016llx, %016llx)", static_cast<unsigned long long>(w1),
                static_cast<unsigned long long>(w2));
  *os << buf;
}
}  // namespace Data::Quorvid::Internal

namespace rc {
template <>
struct Arbitrary<Data::Quorvid::Internal::UUID> {
  static Gen<Data::Quorvid::Internal::UUID> arbitrary() {
    return gen::construct<Data::Quorvid::Internal::UUID>(gen::arbitrary<std::uint64_t>(),
                                                         gen::arbitrary<std::uint64_t>());
  }
};
}  // namespace rc

namespace quorvid_test {

using Bytes = std::array<std::uint8_t, 16>;

// b0..b15: w1 big-endian, then w2 big-endian.
inline Bytes canonicalBytes(const Data::Quorvid::Internal::UUID& u) {
  const auto [w1, w2] = Data::Quorvid::Internal::toWords64(u);
  Bytes b{};
  for (int i = 0; i < 8; ++i) {
    b[i] = static_cast<std::uint8_t>(w1 >> (56 - 8 * i));
    b[8 + i] = static_cast<std::uint8_t>(w2 >> (56 - 8 * i));
  }
  return b;
}

inline Data::Quorvid::Internal::UUID fromCanonicalBytes(const Bytes& b) {
  std::uint64_t w1 = 0, w2 = 0;
  for (int i = 0; i < 8; ++i) {
    w1 = w1 << 8 | b[i];
    w2 = w2 << 8 | b[8 + i];
  }
  return Data::Quorvid::Internal::UUID(w1, w2);
}

inline std::string asString(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace quorvid_test
