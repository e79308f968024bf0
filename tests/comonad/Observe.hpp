// Turns a comonad value into a plain comparable value for the law checks: a container into a
// vector (with tree shapes and tags kept), a function over strings into its results at a few
// arguments. Nested containers are observed level by level with fmap.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Control/Comonad.hpp"

namespace comonadtest {

inline const std::vector<std::string>& samplePoints() {
  static const std::vector<std::string> points{"", "a", "bc", "xyz"};
  return points;
}

struct Observe {
  template <class X>
  std::vector<X> operator()(const base::NonEmpty<X>& w) const {
    return w.toList().toVector();
  }
  // Pre-order labels, each with its number of children.
  template <class X>
  std::vector<std::pair<X, std::size_t>> operator()(const base::Tree<X>& t) const {
    std::vector<std::pair<X, std::size_t>> out;
    std::vector<base::Tree<X>> stack{t};
    while (!stack.empty()) {
      base::Tree<X> n = stack.back();
      stack.pop_back();
      std::vector<base::Tree<X>> kids = n.subForest().toVector();
      out.emplace_back(n.rootLabel(), kids.size());
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return out;
  }
  template <class E, class X>
  std::pair<E, X> operator()(const std::pair<E, X>& w) const {
    return w;
  }
  template <class E, class X>
  std::pair<E, X> operator()(const base::Arg<E, X>& w) const {
    return {w.tag, w.payload};
  }
  template <class X>
  std::vector<X> operator()(const base::Fn<X(std::string)>& g) const {
    std::vector<X> out;
    for (const std::string& m : samplePoints()) out.push_back(g(m));
    return out;
  }
  template <class X>
  X operator()(const base::Identity<X>& w) const {
    return w.value;
  }
  template <class T, class X>
  X operator()(const base::Tagged<T, X>& w) const {
    return w.value;
  }
  template <class W, class X>
  auto operator()(const base::IdentityT<W, X>& w) const {
    return (*this)(w.value);
  }
  template <class F, class G, class X>
  auto operator()(const base::Sum<F, G, X>& s) const {
    using L = decltype((*this)(*s.inL()));
    using R = decltype((*this)(*s.inR()));
    std::pair<std::optional<L>, std::optional<R>> out;
    if (s.inL()) out.first = (*this)(*s.inL());
    if (s.inR()) out.second = (*this)(*s.inR());
    return out;
  }
};

}  // namespace comonadtest
