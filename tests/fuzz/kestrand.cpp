// Fuzz targets of libkestrand: the text readers of the 64-bit and 32-bit generators. Besides
// the reader checks of Fuzz.hpp, a generator read must have an odd gamma.
#include <optional>

#include "System/Random/SplitMix.hpp"
#include "System/Random/SplitMix32.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

using qxfuzz::Bytes;

template <class G>
void readGenerator(Bytes in) {
  const std::optional<G> g = qxfuzz::readBack<G>(qxfuzz::asText(in));
  if (g) qxfuzz::check(g->gamma % 2 == 1, "a generator read has an even gamma", qxfuzz::asText(in));
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"read-smgen", readGenerator<System::Random::SplitMix::SMGen>},
    {"read-smgen32", readGenerator<System::Random::SplitMix32::SMGen>},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
