// Data.Scientific: arbitrary-precision decimal numbers in scientific notation, a big-integer
// coefficient and a 64-bit base-10 exponent. Value, normal form, equality, ordering and
// hashing (Value.hpp); ring operations and exact rational conversion (Arith.hpp); rational
// conversion with repeating decimals and division (Division.hpp); rounding to integers
// (Rounding.hpp); digits and text rendering (Format.hpp) and reading (Parse.hpp);
// conversions to and from binary floating point and to bounded integers (Convert.hpp);
// byte serialisation (Binary.hpp). The numeric
// tables Num, Real, Fractional and RealFrac of qxbase/Num.hpp are given for Scientific.
#pragma once

#include "Data/Scientific/Arith.hpp"
#include "Data/Scientific/Binary.hpp"
#include "Data/Scientific/Convert.hpp"
#include "Data/Scientific/Division.hpp"
#include "Data/Scientific/Format.hpp"
#include "Data/Scientific/Parse.hpp"
#include "Data/Scientific/Rounding.hpp"
#include "Data/Scientific/Value.hpp"
