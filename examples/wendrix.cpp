// Indexed folds and maps of a hash map and of the one-element containers.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "Data/HashMap/Lazy.hpp"
#include "qxbase/Show.hpp"

int main() {
  namespace HM = Data::HashMap::Lazy;
  const auto m = HM::fromList<std::string, int>(
      std::vector<std::pair<std::string, int>>{{"apples", 3}, {"pears", 5}, {"plums", 7}});
  // Each call puts its entry, such as pears=5, in front of acc, which starts empty, so the
  // finished text ends with a space.
  const std::string listed =
      base::ifoldr_([](const std::string& k, int v,
                       std::string acc) { return k + "=" + std::to_string(v) + " " + acc; },
                    std::string(), m);
  std::printf("entries:  %s\n", listed.c_str());
  // The left fold passes acc before the value, the right fold after it; the sum is 15 in whatever
  // order the entries come.
  const int total = base::ifoldl_([](const std::string&, int acc, int v) { return acc + v; }, 0, m);
  std::printf("total:    %d\n", total);
  const auto labelled =
      base::imap([](const std::string& k, int v) { return k + ":" + std::to_string(v); }, m);
  std::printf("labelled: %s\n", base::show(labelled).c_str());
  // A lone element needs no key, so its index is Unit; 4 becomes 40.
  const auto solo = base::imap([](base::Unit, int x) { return x * 10; }, base::Solo<int>{4});
  std::printf("solo:     %s\n", base::show(solo).c_str());
}
