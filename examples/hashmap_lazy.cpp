// A persistent hash map: build, insert, look up, unite and render. Values may be stored
// deferred: a value computed by insertWith runs only when it is first read.
#include <cstdio>
#include <string>

#include "Data/HashMap/Lazy.hpp"
#include "qxbase/Show.hpp"

int main() {
  namespace M = Data::HashMap::Lazy;
  using Ages = M::HashMap<std::string, int>;

  const Ages ages = M::fromList<std::string, int>({{"ada", 36}, {"alan", 41}});
  const Ages more = M::insert(std::string("grace"), 85, ages);  // ages is unchanged
  std::printf("ages: %s\n", base::show(ages).c_str());
  std::printf("more: size %lld\n", static_cast<long long>(M::size(more)));

  if (auto a = M::lookup(std::string("alan"), more)) std::printf("alan: %d\n", a->force());
  std::printf("bob:  %s\n", M::member(std::string("bob"), more) ? "present" : "absent");
  std::printf("ada:  %d\n", M::findWithDefault(0, std::string("ada"), more));

  // The left map's value wins for keys in both.
  const Ages both = M::union_(M::fromList<std::string, int>({{"ada", 1}, {"linus", 54}}), more);
  std::printf("union: %lld keys, ada %d\n", static_cast<long long>(M::size(both)),
              M::at(both, std::string("ada")));

  // insertWith stores f(new, old) deferred; it runs when ada's age is read.
  const Ages older =
      M::insertWith([](int n, int old) { return old + n; }, std::string("ada"), 1, both);
  std::printf("ada plus one: %d\n", M::at(older, std::string("ada")));
}
