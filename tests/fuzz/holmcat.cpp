// Fuzz targets of libholmcat: the readers of the difference list ("fromList [...]", over
// integers and over characters) and of the non-empty difference list ("fromNonEmpty (x :|
// [...])"), whose rendering does not read back as it stands but does once the non-empty list
// is put in parentheses.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

using qxfuzz::Bytes;
using qxfuzz::check;
namespace NE = Data::Holmcat::HolmcatNonEmpty;

void readInts(Bytes in) { qxfuzz::readBack<Data::Holmcat::Holmcat<int>>(qxfuzz::asText(in)); }

void readChars(Bytes in) { qxfuzz::readBack<Data::Holmcat::Holmcat<char32_t>>(qxfuzz::asText(in)); }

void readNonEmpty(Bytes in) {
  const std::string_view text = qxfuzz::asText(in);
  if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '(')) > qxfuzz::maxOpenParens)
    return;
  qxfuzz::noThrow("reading a non-empty difference list", text, [&] {
    const std::optional<NE::HolmcatNonEmpty<int>> x =
        base::readMaybe<NE::HolmcatNonEmpty<int>>(text);
    if (!x) return;
    const std::string shown = base::show(*x);
    check(!base::readMaybe<NE::HolmcatNonEmpty<int>>(shown),
          "the rendering reads back without parentheses", shown);
    const std::string paren = "fromNonEmpty (" + base::show(NE::toNonEmpty(*x)) + ")";
    const auto y = base::readMaybe<NE::HolmcatNonEmpty<int>>(paren);
    check(y && *y == *x, "the parenthesised rendering does not read back", paren);
  });
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"read-ints", readInts},
    {"read-chars", readChars},
    {"read-nonempty", readNonEmpty},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
