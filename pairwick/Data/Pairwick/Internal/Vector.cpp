/*
 * Merges the size hints of two inputs into one for their alignment or zip, and raises the error
 * for an alignment state that cannot arise.
 */
#include "Data/Pairwick/Internal/Vector.hpp"

#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"

namespace Data::Pairwick::Internal {

SizeHint larger(SizeHint a, SizeHint b) {
  using K = SizeHint::Kind;
  // Without a bound on one side, the longer length has none either.
  if (a.kind == K::Unknown || b.kind == K::Unknown) return SizeHint::unknown();
  const std::size_t n = std::max(a.n, b.n);
  if (a.kind == K::Exact && b.kind == K::Exact) return SizeHint::exact(n);
  return SizeHint::atMost(n);
}

SizeHint smaller(SizeHint a, SizeHint b) {
  using K = SizeHint::Kind;
  if (a.kind == K::Unknown && b.kind == K::Unknown) return SizeHint::unknown();
  // The unknown side can only shorten the result, so b's bound holds but not its exactness:
  // Unknown with Exact 5 gives Max 5.
  if (a.kind == K::Unknown) return SizeHint::atMost(b.n);
  if (b.kind == K::Unknown) return SizeHint::atMost(a.n);
  const std::size_t n = std::min(a.n, b.n);
  if (a.kind == K::Exact && b.kind == K::Exact) return SizeHint::exact(n);
  return SizeHint::atMost(n);
}

void alignStreamUnmatched() {
  static const base::NoDestroy<std::string> text(
      "src/Data/Pairwick/Internal:(684,25)-(686,43)|case");
  base::raise(*text);
}

}  // namespace Data::Pairwick::Internal
