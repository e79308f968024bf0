/*
 * Compiles xxhash inline here, so code that includes the hashing header needs no xxhash itself.
 */
#include "qxbase/Hash.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace base {

std::int64_t hashBytes(std::int64_t salt, const void* data, std::size_t len) noexcept {
  return static_cast<std::int64_t>(
      XXH3_64bits_withSeed(data, len, static_cast<XXH64_hash_t>(salt)));
}

}  // namespace base
