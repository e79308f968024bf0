// What extend, duplicate, extract and the combinations of the comonads leave behind when an
// element's copy or move throws, a caller's function throws or an allocation fails, at every
// point in turn (the shared failure fixture, tests/support/Faults.hpp). Each case builds its
// result and reads all of it, so the functions the comonad defers run too. Every operation
// is persistent: its inputs (non-empty lists, trees, stores, environments, traces, pairs)
// read as they did before, what it made is freed and the failure reaches the caller.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Tree.hpp"
#include "support/Faults.hpp"

namespace comonad_failure {

namespace C = Control::Comonad;
namespace St = Control::Comonad::Trans::Store;
namespace Ev = Control::Comonad::Trans::Env;
namespace Tr = Control::Comonad::Trans::Traced;
using faults::Point;
using faults::Val;
using Model = std::vector<std::int64_t>;

// These two overloads let the same cases run over plain integers and over Val, since results are
// compared as integers either way.
std::int64_t num(std::int64_t x) { return x; }
std::int64_t num(const Val& x) { return x.value(); }

Model cat(Model x, const Model& y) {
  x.insert(x.end(), y.begin(), y.end());
  return x;
}

template <class E>
base::NonEmpty<E> nonEmptyOf(const Model& m) {
  std::vector<E> xs;
  for (std::int64_t x : m) xs.push_back(E(x));
  return *base::NonEmpty<E>::fromList(base::List<E>::fromVector(xs));
}
template <class E>
Model modelOf(const base::NonEmpty<E>& w) {
  Model out;
  for (const E& x : w) out.push_back(num(x));
  return out;
}
// The labels in preorder.
template <class E>
void labels(const base::Tree<E>& t, Model& out) {
  // The label goes in before the children, which gives preorder; the recursion goes as deep as the
  // tree.
  out.push_back(num(t.rootLabel()));
  for (const base::Tree<E>& c : t.subForest()) labels(c, out);
}
template <class E>
Model modelOf(const base::Tree<E>& t) {
  Model out;
  labels(t, out);
  return out;
}
template <class E>
base::Tree<E> node(std::int64_t label, std::vector<base::Tree<E>> kids) {
  return base::Tree<E>(E(label), base::List<base::Tree<E>>::fromVector(kids));
}

using faults::testName;

// ---- Inputs ---------------------------------------------------------------------------------

const Model inList = {1, 2, 3, 4};
const Model inTree = {1, 2, 4, 3};

// A store's function: 100 + q, each call a Call point.
template <class E>
struct Lookup {
  E operator()(const std::int64_t& q) const {
    // The tick comes first, so a failure here strikes before the result exists.
    faults::tick(Point::Call);
    return E(100 + q);
  }
};
// A trace's function: 10 times the length of the trace.
template <class E>
struct TraceLength {
  E operator()(const std::string& m) const {
    faults::tick(Point::Call);
    return E(10 * static_cast<std::int64_t>(m.size()));
  }
};

template <class E>
struct Inputs {
  base::NonEmpty<E> list = nonEmptyOf<E>(inList);
  // The root 1 has children 2 and 3, and 2 has the child 4, so preorder reads 1, 2, 4, 3 as in
  // inTree.
  base::Tree<E> tree = node<E>(1, {node<E>(2, {node<E>(4, {})}), node<E>(3, {})});
  St::StoreT<std::int64_t, base::Identity<base::Hole>, E> store =
      St::store(Lookup<E>{}, std::int64_t{2});
  // env is initialised from list, so list has to stay declared before it: members are initialised
  // in declaration order.
  Ev::EnvT<std::int64_t, base::NonEmpty<base::Hole>, E> env{base::Lazy<std::int64_t>(7),
                                                            base::Lazy<base::NonEmpty<E>>(list)};
  Tr::TracedT<std::string, base::Identity<base::Hole>, E> traced =
      Tr::traced<std::string>(TraceLength<E>{});
  std::pair<std::int64_t, E> pair{5, E(6)};
  base::Identity<E> identity{E(8)};
};

template <class E>
void expectIntact(const Inputs<E>& s) {
  EXPECT_EQ(modelOf(s.list), inList);
  EXPECT_EQ(modelOf(s.tree), inTree);
  EXPECT_EQ(num(St::peek(5, s.store)), 105);
  EXPECT_EQ(St::pos(s.store), 2);
  EXPECT_EQ(Ev::ask(s.env), 7);
  EXPECT_EQ(modelOf(Ev::lowerEnvT(s.env)), inList);
  EXPECT_EQ(num(Tr::trace("ab", s.traced)), 20);
  EXPECT_EQ(num(s.pair.second), 6);
  EXPECT_EQ(num(s.identity.value), 8);
}

// ---- The caller's functions, each call a Call point ------------------------------------------

// The sum of the values from the focus on.
template <class E>
struct SuffixSum {
  E operator()(const base::NonEmpty<E>& w) const {
    faults::tick(Point::Call);
    std::int64_t s = 0;
    for (const E& x : w) s += num(x);
    return E(s);
  }
};
template <class E>
struct SubtreeSum {
  E operator()(const base::Tree<E>& t) const {
    faults::tick(Point::Call);
    Model m;
    // On the input tree this gives 10 at the root, 2 + 4 = 6 below it, then 4 and 3 for the
    // leaves.
    labels(t, m);
    std::int64_t s = 0;
    for (std::int64_t x : m) s += x;
    return E(s);
  }
};
// A store's value here and one position on.
template <class E>
struct Neighbours {
  E operator()(const St::StoreT<std::int64_t, base::Identity<base::Hole>, E>& t) const {
    faults::tick(Point::Call);
    // The factor 1000 keeps the two readings apart in one number: at position 2 the values are 102
    // and 103, giving 102103.
    return E(num(C::extract(t)) * 1000 + num(St::peek(St::pos(t) + 1, t)));
  }
};
template <class E>
struct EnvPlusFocus {
  E operator()(const Ev::EnvT<std::int64_t, base::NonEmpty<base::Hole>, E>& t) const {
    faults::tick(Point::Call);
    // With environment 7 and focus 1 this is 701, so a wrong environment and a wrong focus show up
    // in different digits.
    return E(Ev::ask(t) * 100 + num(C::extract(t)));
  }
};
template <class E>
struct TraceAhead {
  E operator()(const Tr::TracedT<std::string, base::Identity<base::Hole>, E>& t) const {
    faults::tick(Point::Call);
    // The trace x is added to the one the value stands at: read at ab, that is three characters,
    // so 30 + 1 = 31; under extract it is x alone, so 10 + 1 = 11.
    return E(num(Tr::trace("x", t)) + 1);
  }
};
template <class W, class E>
struct Doubled {
  E operator()(const W& w) const {
    faults::tick(Point::Call);
    return E(2 * num(C::extract(w)));
  }
};

// ---- Cases ----------------------------------------------------------------------------------

template <class E>
struct Case {
  // The name also becomes the test's name through testName, so names must stay distinct within the
  // table.
  const char* name;
  // run has to read its whole result into the Model: a value left unread would keep its deferred
  // functions from running under the fixture.
  std::function<Model(const Inputs<E>&)> run;
  Model expected;
};

template <class E>
std::vector<Case<E>> cases() {
  using In = const Inputs<E>&;
  using StoreE = St::StoreT<std::int64_t, base::Identity<base::Hole>, E>;
  return {
      {"NonEmpty extend",
       [](In s) { return modelOf(C::extend(SuffixSum<E>{}, s.list)); },
       {10, 9, 7, 4}},
      {"NonEmpty duplicate",
       [](In s) {
         Model out;
         // The four suffixes are written one after another, 4 + 3 + 2 + 1 = 10 numbers in all.
         for (const base::NonEmpty<E>& w : C::duplicate(s.list)) {
           const Model m = modelOf(w);
           out.insert(out.end(), m.begin(), m.end());
         }
         return out;
       },
       {1, 2, 3, 4, 2, 3, 4, 3, 4, 4}},
      {"NonEmpty extract", [](In s) { return Model{num(C::extract(s.list))}; }, {1}},
      {"NonEmpty coApply",
       [](In s) {
         // Both functions need the one type std::function to sit in the same list. The first goes
         // over the whole input before the second, so 11 to 14 come before 21 to 24.
         const auto fs = base::NonEmpty<std::function<E(const E&)>>(
             std::function<E(const E&)>(faults::failing([](const E& x) { return E(num(x) + 10); })),
             base::List<std::function<E(const E&)>>::fromVector({std::function<E(const E&)>(
                 faults::failing([](const E& x) { return E(num(x) + 20); }))}));
         return modelOf(C::coApply(fs, s.list));
       },
       {11, 12, 13, 14, 21, 22, 23, 24}},
      {"Tree extend",
       [](In s) { return modelOf(C::extend(SubtreeSum<E>{}, s.tree)); },
       {10, 6, 4, 3}},
      {"Tree duplicate",
       [](In s) {
         Model out;
         std::vector<base::Tree<base::Tree<E>>> todo{C::duplicate(s.tree)};
         while (!todo.empty()) {
           // t is a copy, because pop_back destroys the element that a reference would point to.
           const base::Tree<base::Tree<E>> t = todo.back();
           todo.pop_back();
           out.push_back(static_cast<std::int64_t>(modelOf(t.rootLabel()).size()));
           std::vector<base::Tree<base::Tree<E>>> kids;
           for (const auto& k : t.subForest()) kids.push_back(k);
           // Children are pushed in reverse so that the first child is on top and is popped next,
           // which keeps preorder.
           todo.insert(todo.end(), kids.rbegin(), kids.rend());
         }
         return out;
       },
       {4, 2, 1, 1}},
      {"Store extend",
       [](In s) {
         const auto e = C::extend(Neighbours<E>{}, s.store);
         return Model{num(C::extract(e)), num(St::peek(0, e))};
       },
       {102103, 100101}},
      {"Store duplicate",
       [](In s) {
         const auto d = C::duplicate(s.store);
         // Each position of the duplicate holds a store focused there, so the one at 4 extracts to
         // 104 and reports position 4, while d still extracts to 102.
         const StoreE inner = St::peek(4, d);
         return Model{num(C::extract(C::extract(d))), num(C::extract(inner)), St::pos(inner)};
       },
       {102, 104, 4}},
      {"Store extend twice",
       [](In s) {
         // The outer extend reads the inner result at 2 and at 3, that is 102103 and 103104, and
         // joins them with the same factor 1000.
         const auto e = C::extend(Neighbours<E>{}, C::extend(Neighbours<E>{}, s.store));
         return Model{num(C::extract(e))};
       },
       {102103 * 1000 + 103104}},
      {"Env extend",
       [](In s) {
         const auto e = C::extend(EnvPlusFocus<E>{}, s.env);
         return cat(Model{Ev::ask(e)}, modelOf(Ev::lowerEnvT(e)));
       },
       {7, 701, 702, 703, 704}},
      {"Env duplicate",
       [](In s) {
         const auto d = C::duplicate(s.env);
         return modelOf(Ev::lowerEnvT(C::extract(d)));
       },
       inList},
      {"Traced extend",
       [](In s) {
         const auto e = C::extend(TraceAhead<E>{}, s.traced);
         return Model{num(Tr::trace("ab", e)), num(C::extract(e))};
       },
       {31, 11}},
      {"pair extend",
       [](In s) {
         const auto e = C::extend(Doubled<std::pair<std::int64_t, E>, E>{}, s.pair);
         return Model{e.first, num(e.second)};
       },
       {5, 12}},
      {"Identity extend",
       [](In s) {
         return Model{num(C::extend(Doubled<base::Identity<E>, E>{}, s.identity).value)};
       },
       {16}},
  };
}

template <class E>
void check(std::size_t i) {
  const Case<E> c = cases<E>()[i];
  // The fixture takes four functions: one making fresh inputs, the case itself, a check of the
  // inputs without a result, and a check after success that also compares the result.
  faults::atEveryPoint<E>([] { return Inputs<E>(); }, [&](Inputs<E>& s) { return c.run(s); },
                          [](const Inputs<E>& s) { expectIntact(s); },
                          [&](const Inputs<E>& s, const Model& r) {
                            EXPECT_EQ(r, c.expected);
                            expectIntact(s);
                          });
}

// Copying an integer cannot fail, so this suite meets failing calls and allocations, while the Val
// one adds failing copies and moves of the element.
class ComonadFailureInt : public ::testing::TestWithParam<std::size_t> {};
class ComonadFailureVal : public ::testing::TestWithParam<std::size_t> {};
TEST_P(ComonadFailureInt, InputsUnchanged) { check<std::int64_t>(GetParam()); }
TEST_P(ComonadFailureVal, InputsUnchanged) { check<Val>(GetParam()); }
// The range is taken from the table's size, so a case added to cases gets its row without a change
// here.
INSTANTIATE_TEST_SUITE_P(Operations, ComonadFailureInt,
                         ::testing::Range<std::size_t>(0, cases<std::int64_t>().size()),
                         [](const auto& i) {
                           return testName(cases<std::int64_t>()[i.param].name);
                         });
INSTANTIATE_TEST_SUITE_P(Operations, ComonadFailureVal,
                         ::testing::Range<std::size_t>(0, cases<Val>().size()),
                         [](const auto& i) { return testName(cases<Val>()[i.param].name); });

}  // namespace comonad_failure
