// The environment transformer: its own operations, the laziness of its fields, how
// environments combine, folds over long inner lists, traversal and reflection.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "qxbase/GenericInstances.hpp"
#include "qxbase/Monoids.hpp"
#include "support/Failures.hpp"

namespace C = Control::Comonad;
namespace E = Control::Comonad::Trans::Env;
using base::Hole;

namespace {

using EnvI = E::EnvT<std::string, base::Identity<Hole>, int>;
using EnvL = E::EnvT<std::string, base::List<Hole>, int>;
using EnvN = E::EnvT<std::string, base::NonEmpty<Hole>, int>;

// An environment whose computation fails when it is run, counting the runs.
base::Lazy<std::string> failingEnv(int* runs = nullptr) {
  // The count goes up before the throw, so a failed run is counted too. The pointer is captured as
  // it is, so the caller's counter has to outlive the cell; null means no counting.
  return base::Lazy<std::string>::defer([runs]() -> std::string {
    if (runs) ++*runs;
    throw std::runtime_error("environment");
  });
}

base::NonEmpty<int> nonEmpty(std::initializer_list<int> xs) {
  std::vector<int> v(xs);
  // The result of fromList is dereferenced unchecked, so xs must hold at least one element.
  return *base::NonEmpty<int>::fromList(base::List<int>::fromVector(v));
}

// A deferred environment: a cell that identity checks can compare.
base::Lazy<std::string> deferred(std::string s) {
  // The cell keeps its own copy of s, since the parameter is gone by the time the cell is read.
  return base::Lazy<std::string>::defer([s] { return s; });
}

using testsupport::contractText;

}  // namespace

TEST(EnvT, BuildAndTakeApart) {
  EnvI t = E::env(std::string("cfg"), 7);
  auto [e, v] = E::runEnv(t);
  EXPECT_EQ(e.force(), "cfg");
  EXPECT_EQ(v.force(), 7);
  EXPECT_EQ(E::ask(t), "cfg");
  EXPECT_EQ(E::asks([](const std::string& s) { return s.size(); }, t), 3u);
  EXPECT_EQ(C::extract(t), 7);
  EXPECT_EQ(E::lowerEnvT(t).value, 7);
  EXPECT_EQ(Control::Comonad::Trans::Class::lower(t).value, 7);
  auto [e2, x2] = E::runEnvT(EnvI{deferred("d"), base::Identity<int>{7}});
  EXPECT_EQ(e2.force(), "d");
  EXPECT_EQ(x2.force().value, 7);
}

TEST(EnvT, AFailingEnvironmentFailsOnlyAsk) {
  // Both values below count into this one variable, so a single check at zero covers the
  // operations tried on either.
  int runs = 0;
  EnvL t{failingEnv(&runs), base::List<int>::fromVector({1, 2, 3})};
  EnvN n{failingEnv(&runs), nonEmpty({4, 5})};
  EXPECT_EQ(C::extract(n), 4);
  EXPECT_EQ(E::lowerEnvT(t).length(), 3u);
  EXPECT_EQ(Control::Comonad::Trans::Class::lower(n).head(), 4);
  EXPECT_EQ(base::foldMap([](int x) { return std::to_string(x); }, t), "123");
  EXPECT_EQ(base::length(t), 3u);
  EXPECT_EQ(C::extract(C::extend([](const EnvN& w) { return C::extract(w) * 2; }, n)), 8);
  EXPECT_EQ(base::fmap([](int x) { return x + 1; }, n).inner.force().head(), 5);
  // This check has to come before the asks below, which run the failing environment and raise the
  // count.
  EXPECT_EQ(runs, 0);
  EXPECT_THROW((void)E::ask(t), std::runtime_error);
  // duplicate itself succeeds on the failing environment; the error comes when the result is
  // asked, because the outer layer carries that same environment.
  EXPECT_THROW((void)E::ask(C::duplicate(n)), std::runtime_error);
}

TEST(EnvT, DuplicateSharesTheVeryEnvironment) {
  int runs = 0;
  base::Lazy<std::string> e = base::Lazy<std::string>::defer([&runs] {
    ++runs;
    return std::string("shared");
  });
  EnvN t{e, nonEmpty({1, 2, 3})};
  auto d = C::duplicate(t);
  EXPECT_TRUE(base::identical(d.environment, e));
  // Every refocused value carries the same cell.
  for (const EnvN& w : d.inner.force().toList()) EXPECT_TRUE(base::identical(w.environment, e));
  EXPECT_TRUE(base::identical(C::extract(d).environment, e));
  EXPECT_EQ(E::ask(C::extract(d)), "shared");
  EXPECT_EQ(E::ask(d), "shared");
  // Two asks through different layers have read the environment by now, yet its function ran once:
  // the layers share a cell that remembers its result.
  EXPECT_EQ(runs, 1);
  // The suffixes of the inner list, each with the environment.
  std::vector<std::vector<int>> suffixes;
  for (const EnvN& w : d.inner.force().toList())
    suffixes.push_back(w.inner.force().toList().toVector());
  EXPECT_EQ(suffixes, (std::vector<std::vector<int>>{{1, 2, 3}, {2, 3}, {3}}));
}

TEST(EnvT, ExtendSeesEnvTValuesWithTheEnvironment) {
  EnvN t{std::string("k"), nonEmpty({1, 2, 3})};
  // The function sees the suffixes of the list in turn, of lengths 3, 2 and 1, each with
  // environment k, which gives k3, k2 and k1.
  auto r = C::extend(
      [](const EnvN& w) { return E::ask(w) + std::to_string(base::length(w.inner.force())); }, t);
  EXPECT_EQ(r.inner.force().toList().toVector(), (std::vector<std::string>{"k3", "k2", "k1"}));
  EXPECT_EQ(E::ask(r), "k");
}

TEST(EnvT, EnvironmentsCombineFirstArgumentLeft) {
  using F = base::Fn<int(int)>;
  // Naming the function type through base::Fn lets the type of tf be written out; a bare lambda
  // has no name to put there.
  E::EnvT<std::string, base::Identity<Hole>, F> tf =
      E::env(std::string("a"), F([](int x) { return x * 10; }));
  EnvI tx = E::env(std::string("b"), 4);
  auto viaCoApply = C::coApply(tf, tx);
  EXPECT_EQ(E::ask(viaCoApply), "ab");
  EXPECT_EQ(C::extract(viaCoApply), 40);
  auto viaAp = base::ap(tf, tx);
  EXPECT_EQ(E::ask(viaAp), "ab");
  EXPECT_EQ(C::extract(viaAp), 40);
  EnvI ta = E::env(std::string("a"), 1);
  // Dropping the left value does not drop its environment: the kept value is 4 from tx, while the
  // environments still join to ab.
  EXPECT_EQ(E::ask(C::coApplyRight(ta, tx)), "ab");
  EXPECT_EQ(C::extract(C::coApplyRight(ta, tx)), 4);
  EXPECT_EQ(C::extract(C::coApplyLeft(ta, tx)), 1);
  EXPECT_EQ(E::ask(base::apRight(ta, tx)), "ab");
  EXPECT_EQ(C::extract(base::apLeft(ta, tx)), 1);
  // Subtraction tells the argument order apart: 1 - 4 is -3, while swapped arguments would give 3.
  auto lifted = base::liftA2([](int a, int b) { return a - b; }, ta, tx);
  EXPECT_EQ(E::ask(lifted), "ab");
  EXPECT_EQ(C::extract(lifted), -3);
  // Over a non-empty list the inner values combine as the list's <@> does.
  EnvN n1{std::string("x"), nonEmpty({1, 2})};
  EnvN n2{std::string("y"), nonEmpty({10, 20})};
  auto both = C::coApplyRight(n1, n2);
  EXPECT_EQ(E::ask(both), "xy");
  // Each of the two elements on the left brings the whole right list once, so 10, 20 appears
  // twice.
  EXPECT_EQ(both.inner.force().toList().toVector(), (std::vector<int>{10, 20, 10, 20}));
}

TEST(EnvT, CombiningDefersTheEnvironments) {
  int runs = 0;
  // The failing environment is on the left, the side whose value coApplyLeft keeps and apRight
  // drops, so both roles are tried.
  EnvI t1{failingEnv(&runs), base::Identity<int>{1}};
  EnvI t2 = E::env(std::string("b"), 2);
  auto r = C::coApplyLeft(t1, t2);
  auto s = base::apRight(t1, t2);
  EXPECT_EQ(C::extract(r), 1);
  EXPECT_EQ(C::extract(s), 2);
  EXPECT_EQ(runs, 0);
  // Reading the combined environment needs both parts, so the failure of the left one surfaces
  // here and not while combining.
  EXPECT_THROW((void)E::ask(r), std::runtime_error);
}

TEST(EnvT, PureHasTheIdentityEnvironment) {
  auto p = base::pure<E::EnvT<std::string, base::Identity<Hole>, Hole>>(5);
  static_assert(std::is_same_v<decltype(p), EnvI>);
  EXPECT_EQ(E::ask(p), "");
  EXPECT_EQ(C::extract(p), 5);
  auto l = base::pure<E::EnvT<std::string, base::List<Hole>, Hole>>(5);
  EXPECT_EQ(l.inner.force().toVector(), std::vector<int>{5});
}

TEST(EnvT, LocalAppliesItsFunctionOnlyWhenTheEnvironmentIsRead) {
  int calls = 0;
  EnvN t{std::string("abc"), nonEmpty({1, 2})};
  auto l = E::local(
      [&calls](const std::string& s) {
        ++calls;
        return s.size();
      },
      t);
  static_assert(std::is_same_v<decltype(l), E::EnvT<std::size_t, base::NonEmpty<Hole>, int>>);
  EXPECT_TRUE(base::identical(l.inner, t.inner));
  EXPECT_EQ(C::extract(l), 1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(E::ask(l), 3u);
  // The second ask finds the size already computed, which is why calls is still 1 afterwards.
  EXPECT_EQ(E::ask(l), 3u);
  EXPECT_EQ(calls, 1);
}

TEST(EnvT, MappingSharesTheEnvironmentAndDefersTheInner) {
  int calls = 0;
  EnvI t{deferred("e"), base::Identity<int>{3}};
  auto m = base::fmap(
      [&calls](int x) {
        ++calls;
        return x * 2;
      },
      t);
  EXPECT_TRUE(base::identical(m.environment, t.environment));
  // Nothing is mapped until extract reads the value, when 3 becomes 6 in a single call.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(C::extract(m), 6);
  EXPECT_EQ(calls, 1);
  auto c = base::as(std::string("v"), t);
  EXPECT_EQ(C::extract(c), "v");
}

TEST(EnvT, HoistConvertsTheInnerStructureOnDemand) {
  int calls = 0;
  EnvN t{deferred("h"), nonEmpty({8, 9})};
  // The function replaces the whole inner structure, here a list by an Identity of its head, so 9
  // is dropped and extract gives 8.
  auto h = Control::Comonad::Hoist::Class::cohoist(
      [&calls](const base::NonEmpty<int>& n) {
        ++calls;
        return base::Identity<int>{n.head()};
      },
      t);
  static_assert(std::is_same_v<decltype(h), EnvI>);
  EXPECT_TRUE(base::identical(h.environment, t.environment));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(C::extract(h), 8);
  EXPECT_EQ(calls, 1);
}

TEST(EnvT, FoldsAreTheInnerStructuresOwn) {
  // The failing environment makes a fold that touched it throw, so the results below come from the
  // list alone.
  EnvL t{failingEnv(), base::List<int>::fromVector({3, 1, 2})};
  EXPECT_EQ(base::length(t), 3u);
  EXPECT_EQ(base::toList(t).toVector(), (std::vector<int>{3, 1, 2}));
  EXPECT_FALSE(base::null(t));
  EXPECT_EQ(base::maximum(t), 3);
  EXPECT_EQ(base::minimum(t), 1);
  EXPECT_EQ(base::sum(t), 6);
  EXPECT_EQ(base::product(t), 6);
  EXPECT_TRUE(base::elem(2, t));
  // Grouping from the right gives 3 - (1 - 2) = 4; grouping from the left would give (3 - 1) - 2 =
  // 0.
  EXPECT_EQ(base::foldr1([](int a, const base::Lazy<int>& b) { return a - b.force(); }, t), 4);
  // The accumulator grows as 3, 31, 312 from the left; the right fold on the next line grows as 2,
  // 21, 213.
  EXPECT_EQ(base::foldl_([](int acc, int x) { return acc * 10 + x; }, 0, t), 312);
  EXPECT_EQ(base::foldr_([](int x, int acc) { return acc * 10 + x; }, 0, t), 213);
  EnvL none{failingEnv(), base::List<int>()};
  EXPECT_TRUE(base::null(none));
  EXPECT_EQ(base::length(none), 0u);
  auto f1 = [](int a, const base::Lazy<int>& b) { return a + b.force(); };
  // foldr1 gets its accumulated result as the lazy second argument, foldl1 as the lazy first, so
  // two functions of mirrored shape are needed.
  auto l1 = [](const base::Lazy<int>& a, int b) { return a.force() + b; };
  EXPECT_EQ(contractText([&] { (void)base::foldr1(f1, none); }), "foldr1: empty structure");
  EXPECT_EQ(contractText([&] { (void)base::foldl1(l1, none); }), "foldl1: empty structure");
  EXPECT_EQ(contractText([&] { (void)base::maximum(none); }), "maximum: empty structure");
  EXPECT_EQ(contractText([&] { (void)base::minimum(none); }), "minimum: empty structure");
}

TEST(EnvT, FoldsOverAMillionElementsUseNoDeepStack) {
  const std::size_t n = 1000000;
  // With every element 1 the sums equal the element count, and a million fits in an int.
  base::List<int> xs = base::List<int>::fromVector(std::vector<int>(n, 1));
  EnvL t{failingEnv(), xs};
  EXPECT_EQ(base::length(t), n);
  EXPECT_EQ(base::toList(t).length(), n);
  EXPECT_EQ(base::sum(t), static_cast<int>(n));
  EXPECT_EQ(base::foldMap([](int x) { return base::Additive<long>{x}; }, t).getAdditive(),
            static_cast<long>(n));
}

TEST(EnvT, TraverseKeepsTheEnvironment) {
  EnvL t{deferred("env"), base::List<int>::fromVector({2, 4, 6})};
  // An odd number gives nullopt, and one such element is enough to make the whole traversal empty,
  // as with the 3 in odd below.
  auto half = [](int x) { return x % 2 == 0 ? std::optional<int>(x / 2) : std::nullopt; };
  auto ok = base::traverse(half, t);
  ASSERT_TRUE(ok.has_value());
  EXPECT_TRUE(base::identical(ok->environment, t.environment));
  EXPECT_EQ(ok->inner.force().toVector(), (std::vector<int>{1, 2, 3}));
  EnvL odd{std::string("env"), base::List<int>::fromVector({2, 3, 6})};
  EXPECT_FALSE(base::traverse(half, odd).has_value());
  E::EnvT<std::string, base::List<Hole>, std::optional<int>> opts{
      std::string("s"), base::List<std::optional<int>>::fromVector({1, 2})};
  auto seq = base::sequenceA(opts);
  ASSERT_TRUE(seq.has_value());
  EXPECT_EQ(E::ask(*seq), "s");
  EXPECT_EQ(seq->inner.force().toVector(), (std::vector<int>{1, 2}));
}

TEST(EnvT, Reflection) {
  EnvI t = E::env(std::string("r"), 4);
  EXPECT_EQ(base::toConstr(t).name(), "EnvT");
  // Constructor indices start at 1, unlike the field indices used by gmapQi below, which start at
  // 0.
  EXPECT_EQ(base::toConstr(t).index(), 1);
  EXPECT_TRUE(base::toConstr(t).fields().empty());
  EXPECT_EQ(base::toConstr(t).fixity(), base::Fixity::prefix());
  EXPECT_EQ(base::dataTypeOf(t).name(), "Control.Comonad.Trans.Env.EnvT");
  ASSERT_EQ(E::envTDataType().constructors().size(), 1u);
  EXPECT_EQ(E::envTDataType().constructors()[0], E::envTConstr());
  EXPECT_EQ(E::envTConstr().dataType(), E::envTDataType());
  // The addresses match, so envTConstr returns a reference to one lasting object rather than
  // building one per call.
  EXPECT_EQ(&E::envTConstr(), &E::envTConstr());
  // Fields: the environment, then the inner structure.
  auto fields = base::fieldValues(t);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].as<std::string>(), "r");
  EXPECT_EQ(fields[1].as<base::Identity<int>>().value, 4);
  EXPECT_EQ(base::gmapQi(
                1, [](const base::AnyData& d) { return d.toConstr().name(); }, t),
            "Identity");
  // The generic maps visit the environment (field 0), then the inner structure (field 1).
  auto typeNames = base::gmapQ([](const base::AnyData& d) { return d.dataTypeOf().name(); }, t);
  ASSERT_EQ(typeNames.size(), 2u);
  EXPECT_EQ(typeNames[1], "base::Identity");
  EXPECT_EQ(contractText([&] {
              (void)base::gmapQi(
                  2, [](const base::AnyData&) { return 0; }, t);
            }),
            "gmapQi: index out of range");
  auto rebuilt = base::fromConstrFields<EnvI>(
      E::envTConstr(), {base::AnyData(std::string("z")), base::AnyData(base::Identity<int>{9})});
  EXPECT_EQ(E::ask(rebuilt), "z");
  EXPECT_EQ(C::extract(rebuilt), 9);
  auto renamed = base::gmapT(
      [](const base::AnyData& d) -> base::AnyData {
        // get gives null when the value is of another type, so the string gains its ! while the
        // Identity passes through unchanged.
        if (const std::string* s = d.get<std::string>()) return *s + "!";
        return d;
      },
      t);
  EXPECT_EQ(E::ask(renamed), "r!");
  auto tr = base::typeRep<EnvI>();
  EXPECT_EQ(tr.tyCon().name, "EnvT");
  EXPECT_EQ(tr.tyCon().module, "Control.Comonad.Trans.Env");
  ASSERT_EQ(tr.args().size(), 3u);
  // The second argument is the bare type constructor, so the test gets one to compare with by
  // dropping the last argument of Identity<Unit>.
  EXPECT_EQ(tr.args()[1], *base::typeRep<base::Identity<base::Unit>>().dropArgs(1));
  // dataCast1 matches a type that still lacks one argument: it accepts EnvT's representation with
  // the last argument dropped and rejects the complete one. dataCast2 refuses even the form
  // lacking two.
  EXPECT_TRUE(base::dataCast1<EnvI>(*tr.dropArgs(1)));
  EXPECT_FALSE(base::dataCast1<EnvI>(tr));
  EXPECT_FALSE(base::dataCast2<EnvI>(*tr.dropArgs(2)));
}

TEST(EnvT, GunfoldWithAnotherIndexFails) {
  // The second constructor of Other has index 2, and EnvT knows only index 1, so rebuilding from
  // it has to fail.
  auto other = base::DataType::algebraic("Other", {{"A"}, {"B"}}).indexConstr(2);
  try {
    (void)base::fromConstrFields<EnvI>(other, {});
    FAIL() << "no failure";
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "gunfold");
    ASSERT_EQ(e.sites().size(), 1u);
    const base::CallSite& s = e.sites()[0];
    EXPECT_EQ(s.package, "comonad");
    EXPECT_EQ(s.module, "Control.Comonad.Trans.Env");
    EXPECT_EQ(s.file, "src/Control/Comonad/Trans/Env");
    EXPECT_EQ(std::vector<int>({s.startLine, s.startCol, s.endLine, s.endCol}),
              std::vector<int>({80, 14, 80, 19}));
  }
  // A constructor of a type that is not algebraic fails in the index lookup itself.
  auto prim = base::Constructor::intConstr(base::dataTypeOf(1), 3);
  EXPECT_THROW((void)base::fromConstrFields<EnvI>(prim, {}), base::ContractError);
}
