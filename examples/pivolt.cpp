// Regrouping nested pairs and sums, and swapping pairs, sums and tuples.
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

#include "Data/Bifunctor/Pivolt.hpp"
#include "Data/Bifunctor/Swap.hpp"
#include "qxbase/Show.hpp"

int main() {
  using Data::Bifunctor::Pivolt::pivolt;
  using Data::Bifunctor::Pivolt::unpivolt;
  using Data::Bifunctor::Swap::swap;
  const auto nested = std::pair(std::pair(1, std::string("two")), 3.0);
  std::printf("pivolt:   %s\n", base::show(pivolt(nested)).c_str());
  std::printf("back:     %s\n", base::show(unpivolt(pivolt(nested))).c_str());
  using E = base::Either<base::Either<int, std::string>, double>;
  std::printf("sum:      %s\n", base::show(pivolt(E(base::Left(base::Either<int, std::string>(
                                               base::Right(std::string("x")))))))
                                    .c_str());
  std::printf("swap:     %s\n", base::show(swap(std::pair(1, std::string("a")))).c_str());
  const auto [a, b, c] = swap(std::tuple(1, 2, 3));
  std::printf("swap 3:   (%d,%d,%d)\n", a, b, c);
}
