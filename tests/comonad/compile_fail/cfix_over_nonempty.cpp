// expect: cfix<base::NonEmpty<base::Hole>, int>
// cfix exists only for comonads that need not look at the container being defined.
#include "Control/Comonad.hpp"

auto value() {
  return Control::Comonad::cfix<base::NonEmpty<base::Hole>, int>(
      [](const base::NonEmpty<base::Lazy<int>>&) { return 1; });
}
