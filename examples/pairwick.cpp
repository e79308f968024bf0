// Aligning and zipping lists, maps and optional values.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "Data/Align.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"

int main() {
  namespace A = Data::Align;
  using base::List;
  const List<int> xs{1, 2, 3};
  const List<int> ys{10};
  std::printf("align:   %s\n", base::show(A::align(xs, ys)).c_str());
  std::printf("zip:     %s\n", base::show(A::zip(xs, ys)).c_str());
  const auto padded =
      A::lpadZipWith([](std::optional<int> x, int y) { return x.value_or(0) * 100 + y; }, ys, xs);
  std::printf("lpad:    %s\n", base::show(padded).c_str());
  using M = base::Map<std::string, int>;
  const M stock = M::fromList({{"apples", 3}, {"pears", 5}});
  const M sold = M::fromList({{"pears", 2}, {"plums", 1}});
  const auto left = A::alignWith(
      [](const base::These<int, int>& t) {
        return t.these([](int have) { return have; }, [](int gone) { return -gone; },
                       [](int have, int gone) { return have - gone; });
      },
      stock, sold);
  std::printf("stock:   %s\n", base::show(left).c_str());
  const auto both = A::zip(std::optional<int>(4), std::optional<std::string>("four"));
  std::printf("zipped:  %d %s\n", both->first, both->second.c_str());
}
