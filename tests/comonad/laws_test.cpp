// The comonad laws over every instance, on small random values:
//   extract (duplicate w) == w;  fmap extract (duplicate w) == w;
//   duplicate (duplicate w) == fmap duplicate (duplicate w).
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "comonad/Observe.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace C = Control::Comonad;
using base::Hole;
using comonadtest::checkLaws;
using testsupport::anyBool;
using testsupport::anyInt;
using testsupport::anyIntVector;
using testsupport::anyString;

namespace {

// The head is passed apart from the tail, so an empty t is valid and gives a list of one element.
base::NonEmpty<int> nonEmpty(int h, const std::vector<int>& t) {
  return base::NonEmpty<int>(h, base::List<int>::fromVector(t));
}

// labels must not be empty, since the root reads index 0. For {1, 2, 3, 4} the root 1 has children
// 2 and 3, and 4 hangs under 2, because index 3 is 2 * 1 + 1. The recursion ends because child
// indices only grow.
base::Tree<int> tree(const std::vector<int>& labels) {
  // A tree whose node i has children 2i+1 and 2i+2 where they exist.
  struct Grow {
    // Borrowed from the caller's vector; it is used only while tree runs, so the pointer stays
    // valid.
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

QX_PROPERTY(ComonadLaws, NonEmpty) {
  const int h = anyInt();
  const std::vector<int> t = anyIntVector();
  checkLaws(nonEmpty(h, t));
}

QX_PROPERTY(ComonadLaws, Tree) {
  const int h = anyInt();
  const std::vector<int> t = anyIntVector();
  // Putting h in front keeps labels non-empty even when the drawn vector is empty.
  std::vector<int> labels{h};
  labels.insert(labels.end(), t.begin(), t.end());
  checkLaws(tree(labels));
}

QX_PROPERTY(ComonadLaws, PairArgIdentityTagged) {
  const std::string e = anyString();
  const int a = anyInt();
  checkLaws(std::pair<std::string, int>(e, a));
  checkLaws(base::Arg<std::string, int>{e, a});
  checkLaws(base::Identity<int>{a});
  checkLaws(base::Tagged<struct Tag, int>{a});
}

QX_PROPERTY(ComonadLaws, FunctionFromMonoid) {
  const unsigned k = testsupport::anyUnsigned();
  // The result depends on the order of the characters, so pieces joined the wrong way round would
  // show: with k = 0, "ab" gives 97 * 31 + 98 = 3105 and "ba" gives 3135. Unsigned arithmetic
  // wraps on overflow, so long strings stay well defined.
  checkLaws(base::Fn<unsigned(std::string)>([k](std::string s) {
    unsigned h = k;
    for (char c : s) h = h * 31u + static_cast<unsigned char>(c);
    return h;
  }));
}

QX_PROPERTY(ComonadLaws, IdentityTAndSum) {
  const int h = anyInt();
  const std::vector<int> t = anyIntVector();
  const bool left = anyBool();
  // The wrapper is checked over a list, where there are several positions, and over Identity,
  // where there is one.
  checkLaws(base::IdentityT<base::NonEmpty<Hole>, int>{nonEmpty(h, t)});
  checkLaws(base::IdentityT<base::Identity<Hole>, int>{base::Identity<int>{h}});
  using S = base::Sum<base::Identity<Hole>, base::NonEmpty<Hole>, int>;
  // One run checks one side only, picked by the drawn bool; t goes unused when the left side is
  // taken.
  checkLaws(left ? S(base::InL(base::Identity<int>{h})) : S(base::InR(nonEmpty(h, t))));
}
