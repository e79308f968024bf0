// Data.ByteString.Builder.Scientific: a decimal number rendered into a byte builder, with the
// characters of Data::Scientific::formatScientific (ASCII, one byte each). Runs of zeros are
// written as one block and the exponent by the builder's integer rendering.
#pragma once

#include <cstdint>
#include <optional>

#include "Data/Scientific/Format.hpp"
#include "Data/Scientific/Value.hpp"
#include "qxbase/Builder.hpp"

namespace Data::ByteString::Builder::Scientific {

using Data::Scientific::FPFormat;

// The rendering of x in the format f, all digits or rounded to the given decimals.
base::Builder formatScientificBuilder(FPFormat f, std::optional<std::int64_t> decimals,
                                      const Data::Scientific::Scientific& x);
// The generic notation with all digits: the characters of show(x).
base::Builder scientificBuilder(const Data::Scientific::Scientific& x);

}  // namespace Data::ByteString::Builder::Scientific
