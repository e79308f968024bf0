// The exact coordinates of the standard illuminants.
#include "Data/Colour/CIE/Illuminant.hpp"

#include <array>

#include "qxbase/NoDestroy.hpp"

namespace Data::Colour::CIE::Illuminant::detail {

Coords coords(Id id) {
  using base::Rational;
  // x and y of each illuminant, in the order of Id.
  using Table = std::array<std::pair<Rational, Rational>, 19>;
  static const base::NoDestroy<Table> table(Table{{
      {Rational(44757, 100000), Rational(8149, 20000)},    // a
      {Rational(17421, 50000), Rational(35161, 100000)},   // b
      {Rational(15503, 50000), Rational(988, 3125)},       // c
      {Rational(34567, 100000), Rational(717, 2000)},      // d50
      {Rational(16621, 50000), Rational(34743, 100000)},   // d55
      {Rational(31271, 100000), Rational(16451, 50000)},   // d65
      {Rational(14951, 50000), Rational(6297, 20000)},     // d75
      {Rational(3131, 10000), Rational(33727, 100000)},    // f1
      {Rational(4651, 12500), Rational(37529, 100000)},    // f2
      {Rational(4091, 10000), Rational(3943, 10000)},      // f3
      {Rational(22009, 50000), Rational(40329, 100000)},   // f4
      {Rational(31379, 100000), Rational(34531, 100000)},  // f5
      {Rational(3779, 10000), Rational(7767, 20000)},      // f6
      {Rational(7823, 25000), Rational(32933, 100000)},    // f7
      {Rational(8647, 25000), Rational(287, 800)},         // f8
      {Rational(37417, 100000), Rational(37281, 100000)},  // f9
      {Rational(34609, 100000), Rational(17993, 50000)},   // f10
      {Rational(9513, 25000), Rational(37713, 100000)},    // f11
      {Rational(8739, 20000), Rational(40441, 100000)},    // f12
  }});
  const auto& p = (*table)[static_cast<std::size_t>(id)];
  return Coords{&p.first, &p.second};
}

}  // namespace Data::Colour::CIE::Illuminant::detail
