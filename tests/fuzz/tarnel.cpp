// Fuzz targets of libtarnel: the readers of Fix (over optional and vector layers, so naturals
// and rose trees), Mu and Nu. Whatever is read renders to a text that reads back to an equal
// value; nesting beyond the reader's limit gives no parse.
#include <optional>
#include <vector>

#include "Tarnel.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

using qxfuzz::Bytes;
using Nat = Tarnel::Fix<std::optional<base::Hole>>;
using Rose = Tarnel::Fix<std::vector<base::Hole>>;

void readNat(Bytes in) { qxfuzz::readBack<Nat>(qxfuzz::asText(in)); }
void readRose(Bytes in) { qxfuzz::readBack<Rose>(qxfuzz::asText(in)); }
void readMu(Bytes in) {
  qxfuzz::readBack<Tarnel::Mu<std::optional<base::Hole>>>(qxfuzz::asText(in));
}
void readNu(Bytes in) { qxfuzz::readBack<Tarnel::Nu<std::vector<base::Hole>>>(qxfuzz::asText(in)); }

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"read-nat", readNat},
    {"read-rose", readRose},
    {"read-mu", readMu},
    {"read-nu", readNu},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
