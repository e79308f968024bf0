// A decimal number rendered into a byte builder.
#include "Data/ByteString/Builder/Scientific.hpp"

namespace Data::ByteString::Builder::Scientific {

// Starts from an empty builder and has formatInto append the text to it, so the result holds this
// number alone.
base::Builder formatScientificBuilder(FPFormat f, std::optional<std::int64_t> decimals,
                                      const Data::Scientific::Scientific& x) {
  base::Builder b;
  Data::Scientific::detail::formatInto(b, f, decimals, x);
  return b;
}

// Delegates with Generic notation and nullopt, so no decimal count is requested.
base::Builder scientificBuilder(const Data::Scientific::Scientific& x) {
  return formatScientificBuilder(FPFormat::Generic, std::nullopt, x);
}

}  // namespace Data::ByteString::Builder::Scientific
