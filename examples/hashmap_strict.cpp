// The value-strict hash map: the same map, with every value evaluated before it is stored.
#include <cstdio>
#include <string>

#include "Data/HashMap/Strict.hpp"
#include "qxbase/Show.hpp"

int main() {
  namespace M = Data::HashMap::Strict;
  using Counts = M::HashMap<std::string, int>;

  // Count words: insertWith adds to the count at once.
  Counts counts;
  for (const char* w : {"to", "be", "or", "not", "to", "be"})
    counts = M::insertWith([](int n, int old) { return n + old; }, std::string(w), 1, counts);
  std::printf("words: %lld distinct\n", static_cast<long long>(M::size(counts)));
  std::printf("to: %d, or: %d\n", M::at(counts, std::string("to")),
              M::at(counts, std::string("or")));

  const Counts doubled = M::map([](int n) { return n * 2; }, counts);
  const Counts merged = M::unionWith([](int a, int b) { return a + b; }, counts, doubled);
  std::printf("be after merge: %d\n", M::at(merged, std::string("be")));
  std::printf("rendered: %s\n", base::show(M::fromList<std::string, int>({{"one", 1}})).c_str());
}
