// The comonad laws for the three transformers over Identity and over non-empty lists, on
// small random values (see Observe.hpp for the laws and how values are compared), and the
// traced law trace q1 (extend (trace q2) t) == trace (q1 <> q2) t.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "Observe.hpp"

namespace C = Control::Comonad;
namespace E = Control::Comonad::Trans::Env;
namespace St = Control::Comonad::Trans::Store;
namespace Tr = Control::Comonad::Trans::Traced;
using base::Hole;
using comonadtest::checkLaws;

namespace {

// At most four elements: the laws nest duplicate three levels deep.
template <class T, class F>
base::NonEmpty<T> nonEmpty(const std::vector<int>& seeds, F make) {
  std::vector<T> xs;
  for (std::size_t i = 0; i < seeds.size() && i < 4; ++i) xs.push_back(make(seeds[i]));
  T h = xs.front();
  return base::NonEmpty<T>(h, base::List<T>::fromVector(std::vector<T>(xs.begin() + 1, xs.end())));
}

base::Fn<int(int)> linear(int k) {
  // Wrapping arithmetic: k and q are arbitrary.
  return base::Fn<int(int)>([k](int q) {
    return static_cast<int>(static_cast<unsigned>(k) * static_cast<unsigned>(q) +
                            static_cast<unsigned>(k % 7));
  });
}
base::Fn<int(std::string)> hashing(int k) {
  return base::Fn<int(std::string)>([k](std::string s) {
    unsigned h = static_cast<unsigned>(k);
    for (char c : s) h = h * 31u + static_cast<unsigned char>(c);
    return static_cast<int>(h % 100000u);
  });
}

std::vector<int> withOne(int h, const std::vector<int>& t) {
  std::vector<int> v{h};
  v.insert(v.end(), t.begin(), t.end());
  return v;
}

}  // namespace

RC_GTEST_PROP(TransformerLaws, EnvT, (const std::string& e, int h, const std::vector<int>& t)) {
  checkLaws(E::env(e, h));
  using EN = E::EnvT<std::string, base::NonEmpty<Hole>, int>;
  checkLaws(EN{e, nonEmpty<int>(withOne(h, t), [](int x) { return x; })});
}

RC_GTEST_PROP(TransformerLaws, StoreT, (int p, int h, const std::vector<int>& t)) {
  checkLaws(St::store(linear(h), p));
  using SN = St::StoreT<int, base::NonEmpty<Hole>, int>;
  checkLaws(SN{nonEmpty<base::Fn<int(int)>>(withOne(h, t), linear), p});
}

RC_GTEST_PROP(TransformerLaws, TracedT, (int h, const std::vector<int>& t)) {
  checkLaws(Tr::traced(hashing(h)));
  using TN = Tr::TracedT<std::string, base::NonEmpty<Hole>, int>;
  checkLaws(TN{nonEmpty<base::Fn<int(std::string)>>(withOne(h, t), hashing)});
}

RC_GTEST_PROP(TransformerLaws, TraceOfExtendCombinesArguments,
              (int k, const std::string& q1, const std::string& q2)) {
  auto t = Tr::traced(hashing(k));
  auto e = C::extend([q2](const decltype(t)& w) { return Tr::trace(q2, w); }, t);
  RC_ASSERT(Tr::trace(q1, e) == Tr::trace(q1 + q2, t));
  RC_ASSERT(Tr::trace(q2, Tr::trace(q1, C::duplicate(t))) == Tr::trace(q1 + q2, t));
}

RC_GTEST_PROP(TransformerLaws, StoreExtendReadsTheMovedStore, (int k, int p, int q)) {
  p %= 1000000;
  q %= 1000000;
  auto t = St::store(linear(k), p);
  auto f = [](const decltype(t)& w) {
    return static_cast<long long>(St::peek(St::pos(w) + 1, w)) - C::extract(w);
  };
  auto e = C::extend(f, t);
  RC_ASSERT(C::extract(e) == f(t));
  RC_ASSERT(St::peek(q, e) == f(St::seek(q, t)));
}
