// The traced transformer: reading by trace, how extend shifts the argument, listen, listens,
// censor, the applicative and comonad-apply combinations, lower, cohoist, distribution and
// the indexed mapping.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Traced.hpp"

namespace C = Control::Comonad;
namespace Tr = Control::Comonad::Trans::Traced;
using base::Hole;

namespace {

using TracedS = Tr::TracedT<std::string, base::Identity<Hole>, std::string>;

// f(q) = "<q>", logging every argument it is called with.
TracedS brackets(std::vector<std::string>* log = nullptr) {
  return Tr::traced<std::string>([log](const std::string& q) {
    if (log) log->push_back(q);
    return "<" + q + ">";
  });
}

}  // namespace

TEST(TracedT, ReadsTheFunctionAtItsArgument) {
  std::vector<std::string> log;
  TracedS t = brackets(&log);
  EXPECT_EQ(C::extract(t), "<>");
  EXPECT_EQ(Tr::trace("q", t), "<q>");
  EXPECT_EQ(log, (std::vector<std::string>{"", "q"}));
  base::Fn<int(std::string)> g([](std::string s) { return static_cast<int>(s.size()); });
  auto tg = Tr::traced(g);
  EXPECT_TRUE(base::identical(Tr::runTraced(tg), g));
  EXPECT_TRUE(base::identical(Tr::runTracedT(tg).value, g));
  EXPECT_TRUE(base::identical(tg.runTracedT().value, g));
  base::Identity<int> low = Control::Comonad::Trans::Class::lower(tg);
  EXPECT_EQ(low.value, 0);
  static_assert(sizeof(Tr::TracedT<std::string, base::Identity<Hole>, int>) ==
                sizeof(base::Fn<int(std::string)>));
}

TEST(TracedT, ExtendShiftsTheArgumentCurrentFirst) {
  TracedS t = brackets();
  auto e = C::extend([](const TracedS& w) { return Tr::trace("b", w); }, t);
  EXPECT_EQ(Tr::trace("a", e), "<ab>");
  EXPECT_EQ(C::extract(e), "<b>");
  // trace q1 (extend (trace q2) t) = trace (q1 <> q2) t, over several arguments.
  for (std::string q1 : {"", "x", "yz"})
    for (std::string q2 : {"", "1", "23"}) {
      auto e2 = C::extend([q2](const TracedS& w) { return Tr::trace(q2, w); }, t);
      EXPECT_EQ(Tr::trace(q1, e2), Tr::trace(q1 + q2, t));
    }
  auto d = C::duplicate(t);
  EXPECT_EQ(Tr::trace("n", Tr::trace("m", d)), "<mn>");
  EXPECT_EQ(C::extract(C::extract(d)), "<>");
}

TEST(TracedT, ListenListensAndCensor) {
  TracedS t = brackets();
  auto l = Tr::listen(t);
  EXPECT_EQ(Tr::trace("ab", l), std::make_pair(std::string("<ab>"), std::string("ab")));
  auto ls = Tr::listens([](const std::string& q) { return q.size(); }, t);
  EXPECT_EQ(Tr::trace("abc", ls), std::make_pair(std::string("<abc>"), std::size_t{3}));
  auto c = Tr::censor([](const std::string& q) { return q + q; }, t);
  EXPECT_EQ(Tr::trace("z", c), "<zz>");
  EXPECT_EQ(C::extract(c), "<>");
}

TEST(TracedT, MappingComposesAndAsCallsNothing) {
  std::vector<std::string> log;
  TracedS t = brackets(&log);
  auto m = base::fmap([](const std::string& v) { return v.size(); }, t);
  EXPECT_EQ(Tr::trace("abc", m), 5u);
  log.clear();
  auto k = base::as(7, t);
  EXPECT_EQ(Tr::trace("q", k), 7);
  EXPECT_TRUE(log.empty());
}

TEST(TracedT, ApplicativeReadsBothSidesAtTheSameArgument) {
  auto p = base::pure<Tr::TracedT<std::string, base::Identity<Hole>, Hole>>(9);
  for (std::string q : {"", "a", "bc"}) EXPECT_EQ(Tr::trace(q, p), 9);
  auto tf = Tr::traced<std::string>([](const std::string& q) {
    return base::Fn<std::string(std::string)>([q](std::string v) { return q + "|" + v; });
  });
  TracedS t = brackets();
  EXPECT_EQ(Tr::trace("q", base::ap(tf, t)), "q|<q>");
  EXPECT_EQ(Tr::trace("q", C::coApply(tf, t)), "q|<q>");
  auto lifted =
      base::liftA2([](const std::string& a, const std::string& b) { return a + b; }, t, t);
  EXPECT_EQ(Tr::trace("x", lifted), "<x><x>");
  auto bad = Tr::traced<std::string>(
      [](const std::string&) -> int { throw std::runtime_error("dropped side"); });
  EXPECT_EQ(Tr::trace("r", base::apRight(bad, t)), "<r>");
  EXPECT_EQ(Tr::trace("r", base::apLeft(t, bad)), "<r>");
  EXPECT_EQ(Tr::trace("r", C::coApplyRight(bad, t)), "<r>");
  EXPECT_EQ(Tr::trace("r", C::coApplyLeft(t, bad)), "<r>");
}

TEST(TracedT, OverANonEmptyInnerComonad) {
  using F = base::Fn<int(std::string)>;
  using TN = Tr::TracedT<std::string, base::NonEmpty<Hole>, int>;
  TN t{base::NonEmpty<F>(F([](std::string q) { return static_cast<int>(q.size()); }),
                         base::List<F>::fromVector(
                             {F([](std::string q) { return 100 + static_cast<int>(q.size()); })}))};
  EXPECT_EQ(C::extract(t), 0);
  EXPECT_EQ(Tr::trace("ab", t), 2);
  auto low = Control::Comonad::Trans::Class::lower(t);
  EXPECT_EQ(low.toList().toVector(), (std::vector<int>{0, 100}));
  // extend refocuses the inner list and shifts the argument.
  auto e = C::extend([](const TN& w) { return Tr::trace("x", w); }, t);
  auto fs = e.value.toList().toVector();
  ASSERT_EQ(fs.size(), 2u);
  EXPECT_EQ(fs[0]("ab"), 3);
  EXPECT_EQ(fs[1]("ab"), 103);
  auto h = Control::Comonad::Hoist::Class::cohoist(
      [](const base::NonEmpty<F>& n) { return base::Identity<F>{n.toList().toVector()[1]}; }, t);
  static_assert(std::is_same_v<decltype(h), Tr::TracedT<std::string, base::Identity<Hole>, int>>);
  EXPECT_EQ(Tr::trace("abc", h), 103);
}

TEST(TracedT, DistributeReadsEveryElementAtTheArgument) {
  std::vector<TracedS> ts{brackets(),
                          Tr::censor([](const std::string& q) { return q + "!"; }, brackets())};
  auto d = base::distribute(ts);
  static_assert(
      std::is_same_v<decltype(d),
                     Tr::TracedT<std::string, base::Identity<Hole>, std::vector<std::string>>>);
  EXPECT_EQ(Tr::trace("a", d), (std::vector<std::string>{"<a>", "<a!>"}));
  auto c = base::collect([](int n) { return base::as(n, brackets()); }, std::vector<int>{1, 2});
  EXPECT_EQ(Tr::trace("q", c), (std::vector<int>{1, 2}));
}

// A lazy outer container reads its elements after trace has returned: the argument must still
// be alive then.
TEST(TracedT, DistributeOverALazyListKeepsTheArgument) {
  const std::string q(40, 'q');
  base::List<TracedS> ts = base::List<TracedS>::fromVector(
      {brackets(), Tr::censor([](const std::string& s) { return s + "!"; }, brackets())});
  auto d = base::distribute(ts);
  base::List<std::string> r = Tr::trace(q, d);
  EXPECT_EQ(r.toVector(), (std::vector<std::string>{"<" + q + ">", "<" + q + "!>"}));
}

TEST(TracedT, IndexedMappingPairsTheArgumentWithTheInnerIndex) {
  TracedS t = brackets();
  auto m = base::imap([](const std::pair<std::string, base::Unit>& i,
                         const std::string& v) { return i.first + "=" + v; },
                      t);
  static_assert(std::is_same_v<base::IndexOf<TracedS>, std::pair<std::string, base::Unit>>);
  EXPECT_EQ(Tr::trace("k", m), "k=<k>");
  using F = base::Fn<int(std::string)>;
  using TN = Tr::TracedT<std::string, base::NonEmpty<Hole>, int>;
  TN n{base::NonEmpty<F>(F([](std::string) { return 1; }),
                         base::List<F>::fromVector({F([](std::string) { return 2; })}))};
  auto mi =
      base::imap([](const std::pair<std::string, std::size_t>& i,
                    int v) { return i.first + std::to_string(i.second) + ":" + std::to_string(v); },
                 n);
  auto fs = mi.value.toList().toVector();
  ASSERT_EQ(fs.size(), 2u);
  EXPECT_EQ(fs[0]("q"), "q0:1");
  EXPECT_EQ(fs[1]("r"), "r1:2");
}
