// Difference lists: build a sequence by appends at both ends, then read it once.
#include <cstdio>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "qxbase/Show.hpp"

int main() {
  namespace DL = Data::Holmcat;
  DL::Holmcat<int> d;
  for (int i = 0; i < 5; ++i) d = DL::snoc(d, i);  // constant time each
  d = DL::cons(-1, DL::append(d, DL::replicate(2, 9)));
  std::printf("built:    %s\n", base::show(d).c_str());
  std::printf("sum:      %d\n", base::sum(d));
  std::printf("doubled:  %s\n", base::show(base::fmap([](int x) { return 2 * x; }, d)).c_str());
  auto r = base::readMaybe<DL::Holmcat<int>>("(fromList [7,8])");
  std::printf("read:     %s\n", r ? base::show(*r).c_str() : "no parse");
  namespace NE = Data::Holmcat::HolmcatNonEmpty;
  auto n = NE::snoc(NE::singleton(1), 2);
  std::printf("nonempty: %s, head %d\n", base::show(n).c_str(), NE::head(n));
}
