// The generators of NumTablesSupport.hpp, compiled once for the test files that draw from them.
#include "base/NumTablesSupport.hpp"

namespace numtest {

rc::Gen<Rational> genRational() {
  return rc::gen::map(
      rc::gen::pair(genInteger(), genNonZero()),
      [](const std::pair<Integer, Integer>& p) { return Rational(p.first, p.second); });
}

rc::Gen<double> genFiniteDouble() {
  return rc::gen::oneOf(
      rc::gen::suchThat(rc::gen::map(rc::gen::arbitrary<std::uint64_t>(),
                                     [](std::uint64_t b) { return std::bit_cast<double>(b); }),
                        [](double d) { return std::isfinite(d); }),
      rc::gen::map(rc::gen::inRange<std::int64_t>(-4000, 4000),
                   [](std::int64_t k) { return static_cast<double>(k) / 4; }));
}

}  // namespace numtest
