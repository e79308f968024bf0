// State variables: one vocabulary (get, assign, modify) over a reference cell, a
// transactional variable, raw memory and a variable made of a getter and a setter.
#include <cstdio>
#include <string>

#include "Data/Tamberly.hpp"

int main() {
  namespace T = Data::Tamberly;
  base::IORef<int> counter(0);
  T::modify(counter, [](const int& x) { return x + 1; }).run();         // stores 0 + 1, deferred
  T::modifyStrict(counter, [](const int& x) { return x * 10; }).run();  // evaluated: 10
  std::printf("IORef:      %d\n", T::get(counter).run().force());

  base::TVar<long> balance(100L);
  T::modifyStrict(balance, [](const long& x) { return x - 30; }).run();  // one transaction
  std::printf("TVar:       %ld\n", T::get(balance).run().force());

  base::ForeignPtr<double> cell = base::mallocForeignPtr<double>();
  T::assign(cell, 2.5).run();
  T::modify(cell, [](const double& x) { return x * x; }).run();
  std::printf("ForeignPtr: %.2f\n", T::get(cell).run().force());

  // A variable that shows the counter as text and parses text back into it.
  T::Tamberly<int> view = T::makeTamberly<int>(T::Getter<int>([counter] { return counter.read(); }),
                                               T::Setter<int>([counter](base::Lazy<int> x) {
                                                 return base::IO<base::Unit>([counter, x] {
                                                   counter.write(x);
                                                   return base::unit;
                                                 });
                                               }));
  T::Tamberly<std::string> text =
      T::mapTamberly([](const std::string& s) { return std::stoi(s); },     // write side
                     [](const int& x) { return "#" + std::to_string(x); },  // read side
                     view);
  T::assign(text, std::string("42")).run();
  std::printf("mapped:     %s (cell %d)\n", T::get(text).run().force().c_str(),
              T::get(counter).run().force());
}
