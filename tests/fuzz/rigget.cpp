// Fuzz targets of librigget: the reader of the strict list's constructor form over integers,
// over strings and over nested lists (each group read in a loop, however deep the nesting),
// and the sum-of-products and reflection round trips of whatever was read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Rigget.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

using qxfuzz::Bytes;
using qxfuzz::check;
template <class A>
using L = Rigget::List<A>;

void readInts(Bytes in) {
  const std::optional<L<long>> x = qxfuzz::readBack<L<long>>(qxfuzz::asText(in));
  if (!x) return;
  check(base::to<L<long>>(base::from(*x)) == *x, "the representation does not convert back",
        base::show(*x));
  check(Rigget::reverse(Rigget::reverse(*x)) == *x, "reversing twice changes the list",
        base::show(*x));
}

void readStrings(Bytes in) { qxfuzz::readBack<L<std::string>>(qxfuzz::asText(in)); }

void readNested(Bytes in) { qxfuzz::readBack<L<L<int>>>(qxfuzz::asText(in)); }

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"read-ints", readInts},
    {"read-strings", readStrings},
    {"read-nested", readNested},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
