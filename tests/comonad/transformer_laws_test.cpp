// The comonad laws for the environment transformer over Identity and over non-empty lists, on
// small random values (see Observe.hpp for the laws and how values are compared). The store
// and traced transformers have theirs in store_laws_test.cpp and traced_laws_test.cpp.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "comonad/Observe.hpp"
#include "comonad/TransformerSamples.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace E = Control::Comonad::Trans::Env;
using base::Hole;
using comonadtest::checkLaws;
using comonadtest::nonEmpty;
using comonadtest::withOne;

QX_PROPERTY(TransformerLaws, EnvT) {
  const std::string e = testsupport::anyString();
  const int h = testsupport::anyInt();
  const std::vector<int> t = testsupport::anyIntVector();
  checkLaws(E::env(e, h));
  using EN = E::EnvT<std::string, base::NonEmpty<Hole>, int>;
  checkLaws(EN{e, nonEmpty<int>(withOne(h, t), [](int x) { return x; })});
}
