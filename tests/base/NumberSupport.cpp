// The Integer generators of NumberSupport.hpp, compiled once for every test file that draws
// from them.
#include "base/NumberSupport.hpp"

namespace numtest {

rc::Gen<Integer> genInteger() {
  return rc::gen::oneOf(
      rc::gen::map(rc::gen::arbitrary<std::int64_t>(), [](std::int64_t v) { return Integer(v); }),
      rc::gen::map(rc::gen::element<std::int64_t>(INT64_MIN, INT64_MIN + 1, -2, -1, 0, 1, 2,
                                                  INT64_MAX - 1, INT64_MAX),
                   [](std::int64_t v) { return Integer(v); }),
      rc::gen::map(rc::gen::pair(rc::gen::element<std::int64_t>(INT64_MIN, INT64_MAX, 0, -1),
                                 rc::gen::inRange<std::int64_t>(-3, 4)),
                   [](std::pair<std::int64_t, std::int64_t> p) {
                     // Both parts are widened before the addition, so INT64_MAX + 3 gives 2^63 + 2
                     // instead of overflowing, and INT64_MIN - 3 passes the lower edge likewise.
                     return Integer(p.first) + Integer(p.second);
                   }),
      rc::gen::map(rc::gen::pair(rc::gen::resize(20, rc::gen::container<std::vector<std::uint64_t>>(
                                                         rc::gen::arbitrary<std::uint64_t>())),
                                 rc::gen::arbitrary<bool>()),
                   [](const std::pair<std::vector<std::uint64_t>, bool>& p) {
                     // Up to 20 limbs; the high ones may be zero, and an empty vector skips the
                     // loop in fromLimbs.
                     return fromLimbs(p.first, p.second);
                   }));
}

rc::Gen<Integer> genNonZero() {
  // suchThat redraws on zero and gives up after too many misses, so it relies on zero being rare.
  // genRational takes its denominators from here.
  return rc::gen::suchThat(genInteger(), [](const Integer& x) { return x.signum() != 0; });
}

}  // namespace numtest
