// A persistent hash set: build, insert, test membership, combine and render.
#include <cstdio>
#include <string>

#include "Data/HashSet.hpp"
#include "qxbase/Show.hpp"

int main() {
  namespace S = Data::HashSet;
  using Words = S::HashSet<std::string>;

  const Words a = S::fromList<std::string>({"red", "green", "blue", "red"});
  const Words b = S::insert(std::string("green"), S::singleton(std::string("black")));
  std::printf("a has %lld elements: %s\n", static_cast<long long>(S::size(a)),
              base::show(a).c_str());
  std::printf("blue in a: %s\n", S::member(std::string("blue"), a) ? "yes" : "no");

  // Inserting an element that is already there gives back the very same set.
  const Words same = S::insert(std::string("red"), a);
  std::printf("same set after re-insert: %s\n", same.asMap.root() == a.asMap.root() ? "yes" : "no");

  std::printf("union:        %lld\n", static_cast<long long>(S::size(S::union_(a, b))));
  std::printf("intersection: %s\n", base::show(S::intersection(a, b)).c_str());
  std::printf("difference:   %lld\n", static_cast<long long>(S::size(S::difference(a, b))));
  const Words shortOnes = S::filter([](const std::string& w) { return w.size() <= 4; }, a);
  std::printf("short words:  %lld, subset of a: %s\n", static_cast<long long>(S::size(shortOnes)),
              S::isSubsetOf(shortOnes, a) ? "yes" : "no");
}
