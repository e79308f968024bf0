// The comonad laws for the traced transformer over Identity and over non-empty lists, on small
// random values (see Observe.hpp for the laws and how values are compared), and the traced law
// trace q1 (extend (trace q2) t) == trace (q1 <> q2) t.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "comonad/Observe.hpp"
#include "comonad/TransformerSamples.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace C = Control::Comonad;
namespace Tr = Control::Comonad::Trans::Traced;
using base::Hole;
using comonadtest::checkLaws;
using comonadtest::hashing;
using comonadtest::nonEmpty;
using comonadtest::withOne;
using testsupport::anyInt;
using testsupport::anyString;

QX_PROPERTY(TransformerLaws, TracedT) {
  const int h = anyInt();
  const std::vector<int> t = testsupport::anyIntVector();
  checkLaws(Tr::traced(hashing(h)));
  using TN = Tr::TracedT<std::string, base::NonEmpty<Hole>, int>;
  checkLaws(TN{nonEmpty<base::Fn<int(std::string)>>(withOne(h, t), hashing)});
}

QX_PROPERTY(TransformerLaws, TraceOfExtendCombinesArguments) {
  const int k = anyInt();
  const std::string q1 = anyString();
  const std::string q2 = anyString();
  auto t = Tr::traced(hashing(k));
  auto e = C::extend([q2](const decltype(t)& w) { return Tr::trace(q2, w); }, t);
  RC_ASSERT(Tr::trace(q1, e) == Tr::trace(q1 + q2, t));
  RC_ASSERT(Tr::trace(q2, Tr::trace(q1, C::duplicate(t))) == Tr::trace(q1 + q2, t));
}
