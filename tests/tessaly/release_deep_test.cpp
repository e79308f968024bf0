// Dropping deep maps uses constant stack whichever entry holds the rest of the value. Freeing
// a node drops its entries' values in the order of their places; the queue of releases frees
// the newest first, so every map dropped before the one holding the rest stays pending until
// everything under that one is freed, and along a deep spine the pending maps pile up. Each
// case builds its maps on a marked 256 KiB stack, drops them there and must touch less than
// 16 KiB of it; a release whose stack grew with what it keeps pending overflows instead. Each
// shape holds the rest under the first key and under the last: which of them keeps the other
// maps pending depends on where the keys' hashes place their entries.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Data/HashMap/Lazy.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "support/SmallStack.hpp"

namespace LazyHM = Data::HashMap::Lazy;
using base::Lazy;
using testsupport::expectStackBelow;

namespace {

constexpr std::size_t stack = std::size_t(256) << 10;
constexpr std::size_t bound = std::size_t(16) << 10;

// A map of maps of its own kind.
struct Nested {
  LazyHM::HashMap<int, Nested> kids;
};

// `levels` maps, each holding the map {0: {}} under each of `width` keys and the rest under
// the key `rest` (the keys from 0 to `width`).
Nested nestedMaps(long levels, int width, int rest) {
  Nested n;
  for (long i = 0; i < levels; ++i) {
    LazyHM::HashMap<int, Nested> m = LazyHM::singleton(rest, std::move(n));
    for (int k = 0, key = 0; k < width; ++k, ++key) {
      if (key == rest) ++key;
      m = LazyHM::insert<int, Nested>(key, Lazy<Nested>(Nested{LazyHM::singleton(0, Nested{})}),
                                      std::move(m));
    }
    n = Nested{std::move(m)};
  }
  return n;
}

TEST(ReleaseDeep, MapsOfMapsUseConstantStack) {
  expectStackBelow(bound, stack,
                   {
                       {"{0: {0: {}}, 1: rest}, a million deep",
                        [] { nestedMaps(testsupport::deepOfBuild(1'000'000), 1, 1); }},
                       {"{0: rest, 1: {0: {}}}, a million deep",
                        [] { nestedMaps(testsupport::deepOfBuild(1'000'000), 1, 0); }},
                       {"300 keys and the rest under key 300",
                        [] { nestedMaps(testsupport::deepOfBuild(10'000), 300, 300); }},
                       {"300 keys and the rest under key 0",
                        [] { nestedMaps(testsupport::deepOfBuild(10'000), 300, 0); }},
                   });
}

// A hundred thousand lists grouped under three keys with unionWith and dropped unread: each
// value is a chain of deferred appends, each link holding the last reference to a list.
TEST(ReleaseDeep, ValuesCombinedAHundredThousandTimesUseConstantStack) {
  expectStackBelow(
      bound, stack,
      {
          {"unionWith appending lists",
           [] {
             LazyHM::HashMap<int, base::List<long>> groups;
             for (long i = 0; i < testsupport::deepOfBuild(100'000); ++i)
               groups = LazyHM::unionWith(
                   [](const base::List<long>& a, const base::List<long>& b) { return a.append(b); },
                   groups, LazyHM::singleton(int(i % 3), base::List<long>{i}));
           }},
      });
}

}  // namespace
