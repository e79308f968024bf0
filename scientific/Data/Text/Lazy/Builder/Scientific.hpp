// Data.Text.Lazy.Builder.Scientific: a decimal number rendered into a text builder, with the
// characters of Data::Scientific::formatScientific. The builder is base's text builder, whose
// result is a strict base::Text: there is no separate lazy text builder.
#pragma once

#include <cstdint>
#include <optional>

#include "Data/Scientific/Format.hpp"
#include "Data/Scientific/Value.hpp"
#include "qxbase/Builder.hpp"

namespace Data::Text::Lazy::Builder::Scientific {

using Data::Scientific::FPFormat;

// The rendering of x in the format f, all digits or rounded to the given decimals.
base::TextBuilder formatScientificBuilder(FPFormat f, std::optional<std::int64_t> decimals,
                                          const Data::Scientific::Scientific& x);
// The generic notation with all digits: the characters of show(x).
base::TextBuilder scientificBuilder(const Data::Scientific::Scientific& x);

}  // namespace Data::Text::Lazy::Builder::Scientific
