// What the folds, unfoldings and value tables of the fixed points leave behind when an
// element's copy or move throws, a caller's algebra, coalgebra or conversion throws, a
// comparison throws or an allocation fails, at every point in turn (the shared failure
// fixture, tests/support/Faults.hpp). Every operation here is persistent: the structures it
// reads (built by the constructor, so never deferred) are unchanged, what it made is freed
// and the failure reaches the caller. Structures deeper than the recursion limit go through
// the walks with a stack on the heap, which set aside a failure of a run that had stand-in
// answers and run it again: there a failure may also end in the right result.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/Faults.hpp"
#include "tarnel/Layers.hpp"

namespace tarnel_failure {

using faults::Point;
using faults::Val;
using Model = std::vector<std::int64_t>;
using tarnel_test::ListF;

std::int64_t num(std::int64_t x) { return x; }
std::int64_t num(const Val& x) { return x.value(); }

template <class E>
using ListK = ListF<E, base::Hole>;
template <class E>
using FixList = Tarnel::Fix<ListK<E>>;
template <class E>
using TreeK = base::Compose<std::pair<E, base::Hole>, std::vector<base::Hole>, base::Hole>;
template <class E>
using FixTree = Tarnel::Fix<TreeK<E>>;

template <class E>
FixList<E> fixOf(const Model& m) {
  FixList<E> l{ListF<E, FixList<E>>{}};
  for (auto it = m.rbegin(); it != m.rend(); ++it)
    l = FixList<E>(tarnel_test::Cons<E, FixList<E>>(E(*it), l));
  return l;
}
template <class E>
Model modelOf(const FixList<E>& l) {
  Model out;
  for (const FixList<E>* c = &l; c->unFix().cell; c = &c->unFix().cell->second)
    out.push_back(num(c->unFix().cell->first));
  return out;
}
template <class E>
FixTree<E> node(std::int64_t label, std::vector<FixTree<E>> kids) {
  return FixTree<E>(
      Tarnel::LayerOf<TreeK<E>>{std::pair<E, std::vector<FixTree<E>>>(E(label), std::move(kids))});
}
// The labels in preorder.
template <class E>
void labels(const FixTree<E>& t, Model& out) {
  out.push_back(num(t.unFix().value.first));
  for (const FixTree<E>& c : t.unFix().value.second) labels(c, out);
}

using faults::pointsOf;
using faults::testName;
using faults::withoutLeaks;

// ---- The caller's functions, each call a Call point.

// The sum of a list layer whose tail is already folded.
template <class E>
struct SumAlg {
  E operator()(const ListF<E, E>& l) const {
    faults::tick(Point::Call);
    return l.cell ? E(num(l.cell->first) + num(l.cell->second)) : E(0);
  }
};
// The same with the tail's fold deferred.
template <class E>
struct LazySumAlg {
  E operator()(const ListF<E, base::Lazy<E>>& l) const {
    faults::tick(Point::Call);
    return l.cell ? E(num(l.cell->first) + num(l.cell->second.force())) : E(0);
  }
};
// In the optional context, failing at no element.
template <class E>
struct SumAlgM {
  std::optional<E> operator()(const ListF<E, E>& l) const { return SumAlg<E>{}(l); }
};
// n, n-1, ..., 1.
template <class E>
struct Countdown {
  ListF<E, std::int64_t> operator()(const std::int64_t& n) const {
    faults::tick(Point::Call);
    if (n == 0) return {};
    return tarnel_test::Cons<E, std::int64_t>(E(n), n - 1);
  }
};
template <class E>
struct CountdownM {
  std::optional<ListF<E, std::int64_t>> operator()(const std::int64_t& n) const {
    return Countdown<E>{}(n);
  }
};
// Every value plus 10, for any slot type.
template <class E>
struct Plus10 {
  template <class X>
  ListF<E, X> operator()(const ListF<E, X>& l) const {
    faults::tick(Point::Call);
    if (!l.cell) return {};
    return tarnel_test::Cons<E, X>(E(num(l.cell->first) + 10), l.cell->second);
  }
};
// The sum of a tree's labels.
template <class E>
struct TreeSum {
  E operator()(const base::Rebind<TreeK<E>, E>& l) const {
    faults::tick(Point::Call);
    std::int64_t s = num(l.value.first);
    for (const E& k : l.value.second) s += num(k);
    return E(s);
  }
};

// ---- Operations on shallow structures ------------------------------------------------------

const Model inList = {1, 2, 3, 4, 5};

template <class E>
struct Inputs {
  FixList<E> xs = fixOf<E>(inList);
  FixList<E> same = fixOf<E>(inList);  // equal to xs, in cells of its own
  FixTree<E> tree = node<E>(1, {node<E>(2, {node<E>(4, {})}), node<E>(3, {})});
  Tarnel::Mu<ListK<E>> mu =
      Tarnel::wrapMu(ListF<E, Tarnel::Mu<ListK<E>>>(tarnel_test::Cons<E, Tarnel::Mu<ListK<E>>>(
          E(7), Tarnel::wrapMu(ListF<E, Tarnel::Mu<ListK<E>>>{}))));
  Tarnel::Nu<ListK<E>> nu = Tarnel::unfoldNu(Countdown<E>{}, std::int64_t{4});
};
const Model inTree = {1, 2, 4, 3};

template <class E>
void expectIntact(const Inputs<E>& s) {
  EXPECT_EQ(modelOf(s.xs), inList);
  EXPECT_EQ(modelOf(s.same), inList);
  Model t;
  labels(s.tree, t);
  EXPECT_EQ(t, inTree);
}

template <class E>
struct Persistent {
  const char* name;
  std::function<Model(const Inputs<E>&)> run;
  Model expected;
};

template <class E>
std::vector<Persistent<E>> persistentCases() {
  using In = const Inputs<E>&;
  return {
      {"foldFix", [](In s) { return Model{num(Tarnel::foldFix(SumAlg<E>{}, s.xs))}; }, {15}},
      {"foldFix lazy",
       [](In s) { return Model{num(Tarnel::foldFix(LazySumAlg<E>{}, s.xs))}; },
       {15}},
      {"foldFix tree",
       [](In s) { return Model{num(Tarnel::foldFix(TreeSum<E>{}, s.tree))}; },
       {10}},
      {"refold",
       [](In) { return Model{num(Tarnel::refold(SumAlg<E>{}, Countdown<E>{}, std::int64_t{5}))}; },
       {15}},
      {"refold lazy",
       [](In) {
         return Model{num(Tarnel::refold(LazySumAlg<E>{}, Countdown<E>{}, std::int64_t{5}))};
       },
       {15}},
      {"unfoldFix",
       [](In) { return modelOf(Tarnel::unfoldFix(Countdown<E>{}, std::int64_t{4})); },
       {4, 3, 2, 1}},
      {"hoistFix",
       [](In s) { return modelOf(Tarnel::hoistFix(Plus10<E>{}, s.xs)); },
       {11, 12, 13, 14, 15}},
      {"hoistFix_ (n first)",
       [](In s) { return modelOf(Tarnel::hoistFix_(Plus10<E>{}, s.xs)); },
       {11, 12, 13, 14, 15}},
      {"foldFixM",
       [](In s) {
         auto r = Tarnel::foldFixM(SumAlgM<E>{}, s.xs);
         return r ? Model{num(*r)} : Model{};
       },
       {15}},
      {"unfoldFixM",
       [](In) {
         auto r = Tarnel::unfoldFixM(CountdownM<E>{}, std::int64_t{4});
         return r ? modelOf(*r) : Model{};
       },
       {4, 3, 2, 1}},
      {"refoldM",
       [](In) {
         auto r = Tarnel::refoldM(SumAlgM<E>{}, CountdownM<E>{}, std::int64_t{4});
         return r ? Model{num(*r)} : Model{};
       },
       {10}},
      {"foldMu", [](In s) { return Model{num(Tarnel::foldMu(SumAlg<E>{}, s.mu))}; }, {7}},
      {"unfoldMu",
       [](In) {
         return Model{
             num(Tarnel::foldMu(SumAlg<E>{}, Tarnel::unfoldMu(Countdown<E>{}, std::int64_t{4})))};
       },
       {10}},
      {"toFix of Mu", [](In s) { return modelOf(Tarnel::toFix(s.mu)); }, {7}},
      {"foldNu", [](In s) { return Model{num(Tarnel::foldNu(SumAlg<E>{}, s.nu))}; }, {10}},
      {"toFix of Nu", [](In s) { return modelOf(Tarnel::toFix(s.nu)); }, {4, 3, 2, 1}},
      {"unwrapNu", [](In s) { return Model{num(Tarnel::unwrapNu(s.nu).cell->first)}; }, {4}},
      {"equal", [](In s) { return Model{s.xs == s.same}; }, {1}},
      {"compare", [](In s) { return Model{(s.xs <=> s.same) == 0}; }, {1}},
      {"hash",
       [](In s) { return Model{base::hash(s.xs) == base::hash(fixOf<std::int64_t>(inList))}; },
       {1}},
      {"show",
       [](In s) { return Model{base::show(s.xs) == base::show(fixOf<std::int64_t>(inList))}; },
       {1}},
      {"rnf",
       [](In s) {
         base::rnf(s.xs);
         return Model{};
       },
       {}},
  };
}

template <class E>
void checkPersistent(std::size_t i) {
  const Persistent<E> c = persistentCases<E>()[i];
  faults::atEveryPoint<E>([] { return Inputs<E>(); }, [&](Inputs<E>& s) { return c.run(s); },
                          [](const Inputs<E>& s) { expectIntact(s); },
                          [&](const Inputs<E>& s, const Model& r) {
                            EXPECT_EQ(r, c.expected);
                            expectIntact(s);
                          });
}

class TarnelFailureInt : public ::testing::TestWithParam<std::size_t> {};
class TarnelFailureVal : public ::testing::TestWithParam<std::size_t> {};
TEST_P(TarnelFailureInt, InputsUnchanged) { checkPersistent<std::int64_t>(GetParam()); }
TEST_P(TarnelFailureVal, InputsUnchanged) { checkPersistent<Val>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, TarnelFailureInt,
                         ::testing::Range<std::size_t>(0, persistentCases<std::int64_t>().size()),
                         [](const auto& i) {
                           return testName(persistentCases<std::int64_t>()[i.param].name);
                         });
INSTANTIATE_TEST_SUITE_P(Operations, TarnelFailureVal,
                         ::testing::Range<std::size_t>(0, persistentCases<Val>().size()),
                         [](const auto& i) {
                           return testName(persistentCases<Val>()[i.param].name);
                         });

// ---- Structures deeper than the recursion limit --------------------------------------------

// Each point of kind p failing in turn: an operation that throws throws the injected failure
// and leaves the inputs as they were and no Val behind; one that returns (a failure of a
// speculative run set aside, or none injected) returns the right result. Ends when a run
// passes every point.
template <class S, class Run, class Intact>
void eachFailureOfAWalk(Point p, const S& s, Run run, Intact intact, const Model& expected) {
  for (int n = 0; n < 100000; ++n) {
    SCOPED_TRACE(faults::name(p) + " failing at opportunity " + std::to_string(n));
    const std::int64_t live = Val::live();
    std::optional<Model> r;
    std::exception_ptr error;
    faults::arm(p, n);
    try {
      r = run(s);
    } catch (...) {
      error = std::current_exception();
    }
    const bool pending = faults::disarm(p);
    EXPECT_EQ(Val::live(), live);
    if (error) {
      if (!faults::detail::isInjected(p, error)) return;
      intact(s);
    } else {
      EXPECT_EQ(*r, expected);
      if (pending) return;
    }
    if (::testing::Test::HasFailure()) return;
  }
  ADD_FAILURE() << "the operation never ran through";
}

constexpr int deep = 300;  // more than Tarnel::detail::maxRecursion

template <class E>
void checkDeep() {
  Model m;
  for (int i = 0; i < deep; ++i) m.push_back(i % 7);
  const std::pair<FixList<E>, FixList<E>> s(fixOf<E>(m), fixOf<E>(m));
  const auto intact = [&](const auto& in) {
    EXPECT_EQ(modelOf(in.first), m);
    EXPECT_EQ(modelOf(in.second), m);
  };
  const FixList<std::int64_t> model = fixOf<std::int64_t>(m);
  const std::int64_t hash = base::hash(model);
  const std::string text = base::show(model);
  using In = const std::pair<FixList<E>, FixList<E>>&;
  const std::vector<std::pair<const char*, std::function<Model(In)>>> ops = {
      {"equal", [](In in) { return Model{in.first == in.second}; }},
      {"compare", [](In in) { return Model{(in.first <=> in.second) == 0}; }},
      {"hash", [&](In in) { return Model{base::hash(in.first) == hash}; }},
      {"show", [&](In in) { return Model{base::show(in.first) == text}; }},
  };
  for (const auto& [name, run] : ops) {
    for (Point p : pointsOf<E>()) {
      SCOPED_TRACE(std::string(name) + " over " + faults::name(p));
      withoutLeaks([&] { eachFailureOfAWalk(p, s, run, intact, Model{1}); });
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(TarnelFailure, DeepIntStructures) { checkDeep<std::int64_t>(); }
TEST(TarnelFailure, DeepValStructures) { checkDeep<Val>(); }

}  // namespace tarnel_failure
