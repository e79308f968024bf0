// The strict list: build by prepending, use the reversed forms where order does not matter,
// and read the constructor form back.
#include <cstdio>

#include "Rigget.hpp"

int main() {
  using Rigget::Cons;
  using Rigget::Nil;
  const Rigget::List<int> l = Cons(1, Cons(2, Cons(3, Cons(4, Nil))));
  std::printf("list:          %s\n", base::show(l).c_str());
  // One pass each: the results come out reversed.
  const auto odd = [](int x) { return x % 2 != 0; };
  std::printf("odd, reversed: %s\n", base::show(Rigget::filterReversed(odd, l)).c_str());
  std::printf("in order:      %s\n",
              base::show(base::fmap([](int x) { return 10 * x; }, l)).c_str());
  auto [small, rest] = Rigget::span([](int x) { return x < 3; }, l);
  std::printf("span:          %s / %s (rest shares the input's cells: %s)\n",
              base::show(small).c_str(), base::show(rest).c_str(),
              rest.cell() == Rigget::drop(2, l).cell() ? "yes" : "no");
  std::printf("sum %d, hash %llx\n", base::sum(l), static_cast<unsigned long long>(base::hash(l)));
  auto r = base::readMaybe<Rigget::List<int>>("(Cons 7 (Cons 8 Nil))");
  std::printf("read:          %s\n", r ? base::show(*r).c_str() : "no parse");
}
