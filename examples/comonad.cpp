// Comonads: a moving average over a non-empty list with extend, the suffixes of a list,
// a co-Kleisli arrow composed with itself, and a store: squares around a position, and a
// step of a blur computed by extend.
#include <cstdio>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Store.hpp"
#include "qxbase/ShowReadList.hpp"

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
  namespace S = Control::Comonad::Store;
  const auto squares = S::store([](int q) { return q * q; }, 3);
  auto around = S::experiment([](int q) { return std::vector<int>{q - 1, q, q + 1}; }, squares);
  std::printf("squares around 3: %d %d %d\n", around[0], around[1], around[2]);
  auto blur = C::extend(
      [](const decltype(squares)& w) {
        return (S::peeks([](int q) { return q - 1; }, w) +
                S::peeks([](int q) { return q + 1; }, w)) /
               2;
      },
      squares);
  std::printf("blurred at 3 and 10: %d %d\n", C::extract(blur), S::peek(10, blur));
}
