// The work of a relative reference is linear in the length of the two paths, however many
// segments they share: this program replaces the global allocation functions with ones that
// count the bytes the calling thread requests, and compares the bytes one relativeFrom
// requests for paths sharing k and 8k segments. Walking the shared segments by copying what
// is left of both paths at each step would request about 64 times as much for 8k as for k.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "Ostrel.hpp"

namespace {
thread_local std::size_t bytesRequested = 0;
}  // namespace

void* testAllocate(std::size_t n) {
  bytesRequested += n;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void testRelease(void* p) noexcept { std::free(p); }
#include "support/ReplacedAllocation.hpp"

namespace {

using Ostrel::URI;
using Ostrel::URIAuth;

// A pair of URIs (target, base) whose paths share k segments "x/".
using Shape = std::pair<URI, URI> (*)(const std::string& xs);

std::pair<URI, URI> partingLate(const std::string& xs) {
  const URIAuth a{"", "a", ""};
  return {URI{"s:", a, "/" + xs + "p/t", "", ""}, URI{"s:", a, "/" + xs + "q/r/u", "", ""}};
}
std::pair<URI, URI> sameDirectory(const std::string& xs) {
  return {URI{"foo:", std::nullopt, xs + "a", "", ""}, URI{"foo:", std::nullopt, xs + "b", "", ""}};
}
std::pair<URI, URI> baseWithAQuery(const std::string& xs) {
  const URIAuth a{"", "a", ""};
  return {URI{"s:", a, "/" + xs + "c", "", ""}, URI{"s:", a, "/" + xs + "c", "?q", ""}};
}

std::size_t bytesOfRelativeFrom(Shape shape, std::size_t k) {
  std::string xs;
  for (std::size_t i = 0; i < k; ++i) xs += "x/";
  const auto [target, base] = shape(xs);
  const std::size_t before = bytesRequested;
  const URI r = Ostrel::relativeFrom(target, base);
  const std::size_t bytes = bytesRequested - before;
  EXPECT_TRUE(r.uriPath.size() < 16) << r.uriPath;
  return bytes;
}

TEST(RelativeFromWork, LinearInTheSharedSegments) {
  const std::size_t k = 2000;
  for (Shape shape : {partingLate, sameDirectory, baseWithAQuery}) {
    const std::size_t small = bytesOfRelativeFrom(shape, k);
    const std::size_t large = bytesOfRelativeFrom(shape, 8 * k);
    EXPECT_GT(small, 2 * k);  // the count sees the copies of the paths
    EXPECT_LT(large, 10 * small) << small << " bytes for k, " << large << " for 8k";
  }
}

}  // namespace
