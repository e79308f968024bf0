// A decimal number rendered into a text builder.
#include "Data/Text/Lazy/Builder/Scientific.hpp"

namespace Data::Text::Lazy::Builder::Scientific {

// Starts from an empty builder that formatInto fills, so the result holds this one number and
// nothing from earlier calls.
base::TextBuilder formatScientificBuilder(FPFormat f, std::optional<std::int64_t> decimals,
                                          const Data::Scientific::Scientific& x) {
  base::TextBuilder b;
  Data::Scientific::detail::formatInto(b, f, decimals, x);
  return b;
}

base::TextBuilder scientificBuilder(const Data::Scientific::Scientific& x) {
  // With nullopt for decimals, no digit is rounded away.
  return formatScientificBuilder(FPFormat::Generic, std::nullopt, x);
}

}  // namespace Data::Text::Lazy::Builder::Scientific
