// Small sample values for the transformer law tests: non-empty lists of at most four elements
// built from seeds, and families of functions indexed by an integer.
#pragma once

#include <string>
#include <vector>

#include "qxbase/Fn.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"

namespace comonadtest {

// At most four elements: the laws nest duplicate three levels deep.
template <class T, class F>
base::NonEmpty<T> nonEmpty(const std::vector<int>& seeds, F make) {
  std::vector<T> xs;
  for (std::size_t i = 0; i < seeds.size() && i < 4; ++i) xs.push_back(make(seeds[i]));
  T h = xs.front();
  return base::NonEmpty<T>(h, base::List<T>::fromVector(std::vector<T>(xs.begin() + 1, xs.end())));
}

inline base::Fn<int(int)> linear(int k) {
  // Wrapping arithmetic: k and q are arbitrary.
  return base::Fn<int(int)>([k](int q) {
    return static_cast<int>(static_cast<unsigned>(k) * static_cast<unsigned>(q) +
                            static_cast<unsigned>(k % 7));
  });
}
inline base::Fn<int(std::string)> hashing(int k) {
  return base::Fn<int(std::string)>([k](std::string s) {
    unsigned h = static_cast<unsigned>(k);
    for (char c : s) h = h * 31u + static_cast<unsigned char>(c);
    return static_cast<int>(h % 100000u);
  });
}

inline std::vector<int> withOne(int h, const std::vector<int>& t) {
  std::vector<int> v{h};
  v.insert(v.end(), t.begin(), t.end());
  return v;
}

}  // namespace comonadtest
