// Turns a comonad value into a plain comparable value for the law checks: a container into a
// vector (with tree shapes and tags kept), a function over strings into its results at a few
// arguments, a transformer into its own fields and its inner container observed with every
// function read at a few arguments. Nested containers are observed level by level with fmap.
// checkLaws asserts the comonad laws on one value.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <rapidcheck.h>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced.hpp"

namespace comonadtest {

inline const std::vector<std::string>& samplePoints() {
  static const std::vector<std::string> points{"", "a", "bc", "xyz"};
  return points;
}

inline const std::vector<int>& samplePositions() {
  static const std::vector<int> points{-2, 0, 1, 3};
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
  template <class E, class W, class X>
  auto operator()(const Control::Comonad::Trans::Env::EnvT<E, W, X>& t) const {
    return std::make_pair(t.environment.force(), (*this)(t.inner.force()));
  }
  template <class W, class X>
  auto operator()(const Control::Comonad::Trans::Store::StoreT<int, W, X>& t) const {
    auto at = base::fmap(
        [](const base::Fn<X(int)>& g) {
          std::vector<X> out;
          for (int q : samplePositions()) out.push_back(g(q));
          return out;
        },
        t.inner.force());
    return std::make_pair(t.position.force(), (*this)(at));
  }
  template <class W, class X>
  auto operator()(const Control::Comonad::Trans::Traced::TracedT<std::string, W, X>& t) const {
    return (*this)(base::fmap(
        [](const base::Fn<X(std::string)>& g) {
          std::vector<X> out;
          for (const std::string& m : samplePoints()) out.push_back(g(m));
          return out;
        },
        t.value));
  }
};

//   extract (duplicate w) == w;  fmap extract (duplicate w) == w;
//   duplicate (duplicate w) == fmap duplicate (duplicate w);  extend f == fmap f . duplicate.
template <class WA>
void checkLaws(const WA& w) {
  namespace C = Control::Comonad;
  Observe obs;
  auto d = C::duplicate(w);
  RC_ASSERT(obs(C::extract(d)) == obs(w));
  RC_ASSERT(obs(base::fmap([](const WA& x) { return C::extract(x); }, d)) == obs(w));
  auto deep = [obs](const auto& www) {
    return obs(base::fmap([obs](const auto& ww) { return obs(base::fmap(obs, ww)); }, www));
  };
  RC_ASSERT(deep(C::duplicate(d)) ==
            deep(base::fmap([](const WA& x) { return C::duplicate(x); }, d)));
  auto f = [obs](const WA& x) { return obs(x); };
  RC_ASSERT(obs(C::extend(f, w)) == obs(base::fmap(f, d)));
}

}  // namespace comonadtest
