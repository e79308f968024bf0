// The comonad laws over every instance, on small random values:
//   extract (duplicate w) == w;  fmap extract (duplicate w) == w;
//   duplicate (duplicate w) == fmap duplicate (duplicate w).
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "comonad/Observe.hpp"

namespace C = Control::Comonad;
using base::Hole;
using comonadtest::checkLaws;

namespace {

base::NonEmpty<int> nonEmpty(int h, const std::vector<int>& t) {
  return base::NonEmpty<int>(h, base::List<int>::fromVector(t));
}

base::Tree<int> tree(const std::vector<int>& labels) {
  // A tree whose node i has children 2i+1 and 2i+2 where they exist.
  struct Grow {
    const std::vector<int>* ls;
    base::Tree<int> at(std::size_t i) const {
      std::vector<base::Tree<int>> kids;
      for (std::size_t k : {2 * i + 1, 2 * i + 2})
        if (k < ls->size()) kids.push_back(at(k));
      return base::Tree<int>((*ls)[i], base::List<base::Tree<int>>::fromVector(kids));
    }
  };
  return Grow{&labels}.at(0);
}

}  // namespace

RC_GTEST_PROP(ComonadLaws, NonEmpty, (int h, const std::vector<int>& t)) {
  checkLaws(nonEmpty(h, t));
}

RC_GTEST_PROP(ComonadLaws, Tree, (int h, const std::vector<int>& t)) {
  std::vector<int> labels{h};
  labels.insert(labels.end(), t.begin(), t.end());
  checkLaws(tree(labels));
}

RC_GTEST_PROP(ComonadLaws, PairArgIdentityTagged, (const std::string& e, int a)) {
  checkLaws(std::pair<std::string, int>(e, a));
  checkLaws(base::Arg<std::string, int>{e, a});
  checkLaws(base::Identity<int>{a});
  checkLaws(base::Tagged<struct Tag, int>{a});
}

RC_GTEST_PROP(ComonadLaws, FunctionFromMonoid, (unsigned k)) {
  checkLaws(base::Fn<unsigned(std::string)>([k](std::string s) {
    unsigned h = k;
    for (char c : s) h = h * 31u + static_cast<unsigned char>(c);
    return h;
  }));
}

RC_GTEST_PROP(ComonadLaws, IdentityTAndSum, (int h, const std::vector<int>& t, bool left)) {
  checkLaws(base::IdentityT<base::NonEmpty<Hole>, int>{nonEmpty(h, t)});
  checkLaws(base::IdentityT<base::Identity<Hole>, int>{base::Identity<int>{h}});
  using S = base::Sum<base::Identity<Hole>, base::NonEmpty<Hole>, int>;
  checkLaws(left ? S(base::InL(base::Identity<int>{h})) : S(base::InR(nonEmpty(h, t))));
}
