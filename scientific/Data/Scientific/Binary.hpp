// Byte serialisation of a decimal number: its stored coefficient, then its stored exponent,
// each in base's big-integer encoding (a 5-byte short form for 32-bit values, else tag, sign,
// byte count and magnitude bytes). Nothing is normalised: (15, -1) and (150, -2) are written
// differently and read back as written. Reading keeps the low 64 bits of the exponent read;
// a byte count larger than the bytes left fails with "not enough bytes" before anything is
// allocated, and a negative count reads as the value 0 with no bytes.
#pragma once

#include "Data/Scientific/Value.hpp"
#include "qxbase/Serialize.hpp"

template <>
struct base::Binary<Data::Scientific::Scientific> {
  static void put(base::Put& p, const Data::Scientific::Scientific& x);
  static Data::Scientific::Scientific get(base::Get& g);
};
