// Comonads: a moving average over a non-empty list with extend, the suffixes of a list,
// and a co-Kleisli arrow composed with itself.
#include <cstdio>

#include "Control/Comonad.hpp"
#include "base/ShowReadList.hpp"

int main() {
  namespace C = Control::Comonad;
  const base::NonEmpty<double> xs(1.0, base::List<double>::fromVector({2.0, 6.0, 3.0, 8.0}));
  // Each position sees its suffix: average it with the next element, when there is one.
  auto smooth = [](const base::NonEmpty<double>& w) {
    return w.tail().null() ? w.head() : (w.head() + w.tail().head()) / 2;
  };
  std::printf("smoothed: %s\n", base::show(C::extend(smooth, xs).toList()).c_str());
  std::printf(
      "suffix lengths: %s\n",
      base::show(C::extend([](const base::NonEmpty<double>& w) { return w.length(); }, xs).toList())
          .c_str());
  // The same smoothing twice, as one arrow.
  auto k = C::cokleisli<base::NonEmpty<base::Hole>, double>(smooth);
  std::printf("twice, at the focus: %g\n", Control::Category::compose(k, k)(xs));
}
