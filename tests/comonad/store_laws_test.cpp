// The comonad laws for the store transformer over Identity and over non-empty lists, on small
// random values (see Observe.hpp for the laws and how values are compared), and extend reading
// the moved store.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "comonad/Observe.hpp"
#include "comonad/TransformerSamples.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace C = Control::Comonad;
namespace St = Control::Comonad::Trans::Store;
using base::Hole;
using comonadtest::checkLaws;
using comonadtest::linear;
using comonadtest::nonEmpty;
using comonadtest::withOne;
using testsupport::anyInt;

QX_PROPERTY(TransformerLaws, StoreT) {
  const int p = anyInt();
  const int h = anyInt();
  const std::vector<int> t = testsupport::anyIntVector();
  checkLaws(St::store(linear(h), p));
  using SN = St::StoreT<int, base::NonEmpty<Hole>, int>;
  checkLaws(SN{nonEmpty<base::Fn<int(int)>>(withOne(h, t), linear), p});
}

QX_PROPERTY(TransformerLaws, StoreExtendReadsTheMovedStore) {
  const int k = anyInt();
  const int p = anyInt() % 1000000;
  const int q = anyInt() % 1000000;
  auto t = St::store(linear(k), p);
  auto f = [](const decltype(t)& w) {
    return static_cast<long long>(St::peek(St::pos(w) + 1, w)) - C::extract(w);
  };
  auto e = C::extend(f, t);
  RC_ASSERT(C::extract(e) == f(t));
  RC_ASSERT(St::peek(q, e) == f(St::seek(q, t)));
}
