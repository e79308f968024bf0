// What the strict list's operations leave behind when an element's copy or move throws, a
// caller's function throws, a comparison throws or an allocation fails, at every point in
// turn (the shared failure fixture, tests/support/Faults.hpp). A persistent operation leaves
// its inputs as they were and frees what it made; an operation handed a list as an rvalue to
// build on (Cons, List::cons, prependReversed and the accumulating loops) leaves that list
// holding all it held until every new cell is made. Each table runs over lists of int (a
// caller's function and allocation points) and of faults::Val (every kind of point).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Rigget.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Apply.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "support/Faults.hpp"

namespace rigget_failure {

using faults::Point;
using faults::Val;
using Model = std::vector<std::int64_t>;
template <class E>
using L = Rigget::List<E>;

// These overloads let one templated case read either kind of element as a plain integer, so a
// single expected Model serves both element types.
std::int64_t num(std::int64_t x) { return x; }
std::int64_t num(const Val& x) { return x.value(); }

// Walks the model backwards, because Cons adds at the front: for {1, 2, 3} it adds 3, then 2, then
// 1. An empty model gives the list l starts as.
template <class E>
L<E> listOf(const Model& m) {
  L<E> l;
  for (auto it = m.rbegin(); it != m.rend(); ++it) l = Rigget::Cons(E(*it), std::move(l));
  return l;
}
template <class E>
Model modelOf(const L<E>& l) {
  Model out;
  for (const E& x : l) out.push_back(num(x));
  return out;
}
// The same reading for the lazy list, needed for Inputs::seq and for the results of toList and
// toListReversed.
template <class E>
Model modelOf(const base::List<E>& l) {
  Model out;
  for (const E& x : l) out.push_back(num(x));
  return out;
}
// Two results as one model: the first, a separator, the second.
Model pairOf(const Model& x, const Model& y) {
  // The separator keeps the place of the split visible. A span after two elements reads {1, 2, -1,
  // 3, 4, 5}, while one after three would read {1, 2, 3, -1, 4, 5}. The inputs hold positive
  // numbers only, so -1 cannot be mistaken for an element.
  Model out = x;
  out.push_back(-1);
  out.insert(out.end(), y.begin(), y.end());
  return out;
}
template <class E>
Model pairOf(const std::pair<L<E>, L<E>>& p) {
  return pairOf(modelOf(p.first), modelOf(p.second));
}
Model rev(Model m) { return Model(m.rbegin(), m.rend()); }
// Takes x by value and extends that copy, so the shared constants such as inA can be passed in and
// stay as they are.
Model cat(Model x, const Model& y) {
  x.insert(x.end(), y.begin(), y.end());
  return x;
}

// A caller's function adding k, each call a Call point.
template <class E>
struct Adder {
  std::int64_t k;
  E operator()(const E& x) const {
    // The tick comes before the new element is made, so a failure at this point happens with no
    // result element in existence yet.
    faults::tick(Point::Call);
    return E(num(x) + k);
  }
};

using faults::testName;
using faults::withoutLeaks;

// ---- Persistent operations -------------------------------------------------------------

const Model inA = {1, 2, 3, 4, 5};
// Shares no value with inA, so an expected result shows which input each element came from.
const Model inB = {6, 7, 8};

// The starting state of one attempt. It is built anew by the factory passed to atEveryPoint, so no
// attempt sees what an earlier one did.
template <class E>
struct Inputs {
  L<E> a = listOf<E>(inA);
  L<E> b = listOf<E>(inB);
  L<E> same = listOf<E>(inA);  // equal to a, in cells of its own
  // Reads a, so it must stay declared after it: members are initialised in the order of their
  // declaration.
  base::List<E> seq = base::List<E>::fromVector(std::vector<E>(a.begin(), a.end()));
};

template <class E>
struct Persistent {
  const char* name;
  // Returns plain integers rather than a list, so a result list local to the case is already
  // destroyed when run returns.
  std::function<Model(const Inputs<E>&)> run;
  Model expected;
};

// Builds the whole table on each call. The cases capture the functions below by value, since the
// std::function objects returned outlive this call's locals. A case is known by its index, so the
// order must not depend on anything that changes between calls. The hash and show cases compare
// with a list of std::int64_t, so they also require E to hash like its number and to print at the
// same length.
template <class E>
std::vector<Persistent<E>> persistentCases() {
  using In = const Inputs<E>&;
  const auto even = faults::failing([](const E& x) { return num(x) % 2 == 0; });
  // On inA this holds for 1 and 2, and above2 for exactly the others. That is why span with below3
  // and break_ with above2 expect the same split.
  const auto below3 = faults::failing([](const E& x) { return num(x) < 3; });
  const auto above2 = faults::failing([](const E& x) { return num(x) > 2; });
  const auto times10 = faults::failing([](const E& x) { return E(num(x) * 10); });
  // Returns the element itself or nothing, so mapMaybeReversed both filters and reverses: 1, 3 and
  // 5 are kept and come out as {5, 3, 1}.
  const auto odd = faults::failing([](const E& x) -> std::optional<E> {
    if (num(x) % 2 != 0) return x;
    return std::nullopt;
  });
  // Makes a new two-cell list on each call, so bind and explodeReversed must also cope with a
  // failure inside the caller's function after it has begun to allocate.
  const auto twice =
      faults::failing([](const E& x) { return Rigget::Cons(x, Rigget::Cons(x, Rigget::Nil)); });
  // Not symmetric, so swapped arguments would show: 6 with 7 gives 67, and 7 with 6 gives 76.
  const auto pairUp =
      faults::failing([](const E& x, const E& y) { return E(num(x) * 10 + num(y)); });
  // A function rather than a ready list, so that the adders' cells are made inside the run and
  // their making can fail too. apZipping pairs from the ends: the three adders meet 3, 4 and 5 of
  // inA, giving 103, 204 and 305.
  const auto fs = [] { return L<Adder<E>>{Adder<E>{100}, Adder<E>{200}, Adder<E>{300}}; };
  return {
      {"literal",
       [](In) {
         return modelOf(L<E>{E(1), E(2), E(3)});
       },
       {1, 2, 3}},
      {"fromList", [](In s) { return modelOf(Rigget::fromList(s.seq)); }, inA},
      {"fromListReversed", [](In s) { return modelOf(Rigget::fromListReversed(s.seq)); }, rev(inA)},
      {"toList", [](In s) { return modelOf(Rigget::toList(s.a)); }, inA},
      {"toListReversed", [](In s) { return modelOf(Rigget::toListReversed(s.a)); }, rev(inA)},
      {"reverse", [](In s) { return modelOf(Rigget::reverse(s.a)); }, rev(inA)},
      {"init", [](In s) { return modelOf(Rigget::init(s.a)); }, {1, 2, 3, 4}},
      {"initReversed", [](In s) { return modelOf(Rigget::initReversed(s.a)); }, {4, 3, 2, 1}},
      {"take", [](In s) { return modelOf(Rigget::take(3, s.a)); }, {1, 2, 3}},
      {"takeReversed", [](In s) { return modelOf(Rigget::takeReversed(3, s.a)); }, {3, 2, 1}},
      {"filter", [=](In s) { return modelOf(Rigget::filter(even, s.a)); }, {2, 4}},
      {"filterReversed", [=](In s) { return modelOf(Rigget::filterReversed(even, s.a)); }, {4, 2}},
      {"fmap", [=](In s) { return modelOf(base::fmap(times10, s.a)); }, {10, 20, 30, 40, 50}},
      {"mapReversed",
       [=](In s) { return modelOf(Rigget::mapReversed(times10, s.a)); },
       {50, 40, 30, 20, 10}},
      {"mapMaybeReversed",
       [=](In s) { return modelOf(Rigget::mapMaybeReversed(odd, s.a)); },
       {5, 3, 1}},
      {"takeWhile", [=](In s) { return modelOf(Rigget::takeWhile(below3, s.a)); }, {1, 2}},
      {"takeWhileReversed",
       [=](In s) { return modelOf(Rigget::takeWhileReversed(below3, s.a)); },
       {2, 1}},
      {"dropWhile", [=](In s) { return modelOf(Rigget::dropWhile(below3, s.a)); }, {3, 4, 5}},
      {"span", [=](In s) { return pairOf(Rigget::span(below3, s.a)); }, {1, 2, -1, 3, 4, 5}},
      {"spanReversed",
       [=](In s) { return pairOf(Rigget::spanReversed(below3, s.a)); },
       {2, 1, -1, 3, 4, 5}},
      {"break_", [=](In s) { return pairOf(Rigget::break_(above2, s.a)); }, {1, 2, -1, 3, 4, 5}},
      {"breakReversed",
       [=](In s) { return pairOf(Rigget::breakReversed(above2, s.a)); },
       {2, 1, -1, 3, 4, 5}},
      {"takeWhileFromEnding",
       [=](In s) { return modelOf(Rigget::takeWhileFromEnding(above2, s.a)); },
       {5, 4, 3}},
      {"dropWhileFromEnding",
       [=](In s) { return modelOf(Rigget::dropWhileFromEnding(above2, s.a)); },
       {2, 1}},
      {"spanFromEnding",
       [=](In s) { return pairOf(Rigget::spanFromEnding(above2, s.a)); },
       {5, 4, 3, -1, 2, 1}},
      {"sappend", [](In s) { return modelOf(base::sappend(s.a, s.b)); }, cat(inA, inB)},
      {"mplus", [](In s) { return modelOf(Rigget::mplus(s.a, s.b)); }, cat(inA, inB)},
      {"prependReversed", [](In s) { return modelOf(Rigget::prependReversed(s.a, s.b)); },
       cat(rev(inA), inB)},
      {"Cons", [](In s) { return modelOf(Rigget::Cons(E(9), s.a)); }, cat({9}, inA)},
      {"apZipping", [=](In s) { return modelOf(Rigget::apZipping(fs(), s.a)); }, {103, 204, 305}},
      {"apZippingReversed",
       [=](In s) { return modelOf(Rigget::apZippingReversed(fs(), s.b)); },
       {308, 207, 106}},
      {"apReversed",
       [=](In s) { return modelOf(Rigget::apReversed(fs(), s.b)); },
       {308, 307, 306, 208, 207, 206, 108, 107, 106}},
      {"ap",
       [=](In s) { return modelOf(base::ap(fs(), s.b)); },
       {106, 107, 108, 206, 207, 208, 306, 307, 308}},
      {"liftA2",
       [=](In s) { return modelOf(base::liftA2(pairUp, s.b, s.b)); },
       {66, 67, 68, 76, 77, 78, 86, 87, 88}},
      {"apRight", [](In s) { return modelOf(base::apRight(s.b, s.a)); }, cat(cat(inA, inA), inA)},
      {"apLeft",
       [](In s) { return modelOf(base::apLeft(s.b, s.a)); },
       {6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8}},
      {"joinReversed",
       [](In s) {
         // The whole concatenation is reversed, not each inner list in its place, so the result
         // runs from 8 down to 1.
         return modelOf(Rigget::joinReversed(L<L<E>>{s.a, s.b}));
       },
       rev(cat(inA, inB))},
      {"join",
       [](In s) {
         return modelOf(base::join(L<L<E>>{s.a, s.b}));
       },
       cat(inA, inB)},
      {"explodeReversed",
       [=](In s) { return modelOf(Rigget::explodeReversed(twice, s.b)); },
       {8, 8, 7, 7, 6, 6}},
      {"bind", [=](In s) { return modelOf(base::bind(s.b, twice)); }, {6, 6, 7, 7, 8, 8}},
      {"traverse",
       [=](In s) {
         // The function always yields a value, so the traversal should too. An empty optional
         // becomes an empty Model, which fails the comparison instead of being dereferenced.
         auto r = base::traverse([&](const E& x) { return std::optional<E>(times10(x)); }, s.a);
         return r ? modelOf(*r) : Model{};
       },
       {10, 20, 30, 40, 50}},
      {"foldl_",
       [](In s) {
         // 0 + 1 + 2 + 3 + 4 + 5 = 15. The number is wrapped in a one-element Model because all
         // cases share one result type.
         return Model{num(base::foldl_(
             faults::failing([](const E& acc, const E& x) { return E(num(acc) + num(x)); }), E(0),
             s.a))};
       },
       {15}},
      {"head", [](In s) { return Model{num(*Rigget::head(s.a))}; }, {1}},
      {"last", [](In s) { return Model{num(*Rigget::last(s.a))}; }, {5}},
      {"uncons",
       [](In s) {
         // Dereferenced unchecked on the next line, which relies on inA being non-empty. Putting
         // the head 1 back before the tail {2, 3, 4, 5} must give inA again.
         auto u = Rigget::uncons(s.a);
         return cat({num(u->first)}, modelOf(u->second));
       },
       inA},
      {"equal", [](In s) { return Model{s.a == s.same}; }, {1}},
      {"compare", [](In s) { return Model{(s.a <=> s.same) == 0}; }, {1}},
      {"elem", [](In s) { return Model{base::elem(E(5), s.a)}; }, {1}},
      {"hash",
       [](In s) { return Model{base::hash(s.a) == base::hash(listOf<std::int64_t>(inA))}; },
       {1}},
      {"show",
       [](In s) { return Model{static_cast<std::int64_t>(base::show(s.a).size())}; },
       {static_cast<std::int64_t>(base::show(listOf<std::int64_t>(inA)).size())}},
  };
}

template <class E>
void checkPersistent(std::size_t i) {
  // The case is fetched before atEveryPoint starts, so building the table is not part of the
  // operation under test.
  const Persistent<E> c = persistentCases<E>()[i];
  // The callables are, in order: make the inputs, run the case, check the inputs after a failure,
  // and check the result after a run that completes.
  faults::atEveryPoint<E>([] { return Inputs<E>(); }, [&](Inputs<E>& s) { return c.run(s); },
                          [](const Inputs<E>& s) {
                            // Reads every input, including those the case did not use, so damage
                            // to cells shared with a result would show here.
                            EXPECT_EQ(modelOf(s.a), inA);
                            EXPECT_EQ(modelOf(s.b), inB);
                            EXPECT_EQ(modelOf(s.same), inA);
                            EXPECT_EQ(modelOf(s.seq), inA);
                          },
                          [&](const Inputs<E>&, const Model& r) { EXPECT_EQ(r, c.expected); });
}

// The parameter is an index into the case table. Each element type needs a suite of its own
// because its table has a different type.
class RiggetFailurePersistentInt : public ::testing::TestWithParam<std::size_t> {};
class RiggetFailurePersistentVal : public ::testing::TestWithParam<std::size_t> {};
TEST_P(RiggetFailurePersistentInt, InputsUnchanged) { checkPersistent<std::int64_t>(GetParam()); }
TEST_P(RiggetFailurePersistentVal, InputsUnchanged) { checkPersistent<Val>(GetParam()); }
// Range excludes its end, so each index is valid in checkPersistent, and a case added to the table
// becomes a test without any change here.
INSTANTIATE_TEST_SUITE_P(Operations, RiggetFailurePersistentInt,
                         ::testing::Range<std::size_t>(0, persistentCases<std::int64_t>().size()),
                         [](const auto& i) {
                           return testName(persistentCases<std::int64_t>()[i.param].name);
                         });
INSTANTIATE_TEST_SUITE_P(Operations, RiggetFailurePersistentVal,
                         ::testing::Range<std::size_t>(0, persistentCases<Val>().size()),
                         [](const auto& i) {
                           return testName(persistentCases<Val>()[i.param].name);
                         });

// Reading builds its list from the parses, each a list of its own: a failed allocation leaves
// nothing behind.
TEST(RiggetFailure, Reading) {
  const std::string text = "Cons 1 (Cons 2 (Cons 3 Nil))";
  // Wraps the complete series of attempts, those that fail and the one that succeeds.
  withoutLeaks([&] {
    // The text is only read, so there is no input to restore: the state is a dummy int and the
    // check after a failure is empty.
    faults::forEachFailure(
        Point::Allocation, [] { return 0; },
        [&](int&) { return base::readMaybe<L<std::int64_t>>(text); }, [](int&) {},
        [](int&, const std::optional<L<std::int64_t>>& r) {
          // Leaves the lambda when nothing was parsed, so the next line never dereferences an
          // empty optional.
          ASSERT_TRUE(r);
          EXPECT_EQ(modelOf(*r), (Model{1, 2, 3}));
        });
  });
}

// ---- Building on a list given as an rvalue ---------------------------------------------

const Model inT = {1, 2, 3};
const Model inO = {4, 5, 6, 7};

// t is the list handed over as an rvalue to build on; o is only read.
template <class E>
struct Target {
  L<E> t = listOf<E>(inT);
  L<E> o = listOf<E>(inO);
};

template <class E>
struct InPlace {
  const char* name;
  // Moves t into the operation and assigns the result back to it. If the operation throws, the
  // assignment does not happen, so t then shows what the operation did to the list it was handed.
  std::function<void(L<E>& t, const L<E>& o)> act;
  Model expected;  // t afterwards
};

template <class E>
std::vector<InPlace<E>> inPlaceCases() {
  using T = L<E>&;
  using O = const L<E>&;
  // The loops put elements of o in front of t one by one, so these come out reversed: take_loop
  // with 2 takes 4 and 5 and gives {5, 4, 1, 2, 3}. init_loop builds on its second argument and
  // leaves out the last element, 7. Its first argument does not appear in the result for a
  // non-empty o, yet it too must keep its elements if the call fails.
  return {
      {"Cons", [](T t, O) { t = Rigget::Cons(E(9), std::move(t)); }, cat({9}, inT)},
      {"List::cons", [](T t, O) { t = L<E>::cons(E(9), std::move(t)); }, cat({9}, inT)},
      {"prependReversed", [](T t, O o) { t = Rigget::prependReversed(o, std::move(t)); },
       cat(rev(inO), inT)},
      {"take_loop", [](T t, O o) { t = Rigget::take_loop(std::move(t), 2, o); }, cat({5, 4}, inT)},
      {"init_loop onto", [](T t, O o) { t = Rigget::init_loop(L<E>(), std::move(t), o); },
       cat({6, 5, 4}, inT)},
      {"init_loop dropped",
       [](T t, O o) { t = Rigget::init_loop(std::move(t), L<E>(), o); },
       {6, 5, 4}},
      {"apZipping_loop",
       [](T t, O o) {
         // Two adders against four elements, so the loop ends with the adders: 4 + 100 = 104 goes
         // in front of t, then 5 + 200 = 205 in front of that. 6 and 7 are not used.
         const L<Adder<E>> fs{Adder<E>{100}, Adder<E>{200}};
         t = Rigget::apZipping_loop(std::move(t), fs, o);
       },
       cat({205, 104}, inT)},
      {"catMaybesReversed_go",
       [](T t, O o) {
         // Holds 4, nothing, 7. The empty entry is skipped and the others are put in front in
         // turn, giving {7, 4, 1, 2, 3}. Both dereferences need o to be non-empty.
         const L<std::optional<E>> xs{std::optional<E>(*o.begin()), std::nullopt,
                                      std::optional<E>(*Rigget::last(o))};
         t = Rigget::catMaybesReversed_go(std::move(t), xs);
       },
       cat({7, 4}, inT)},
  };
}

template <class E>
void checkInPlace(std::size_t i) {
  const InPlace<E> c = inPlaceCases<E>()[i];
  // The action returns nothing, so the last check gets only the state and reads the result from t.
  faults::atEveryPoint<E>([] { return Target<E>(); }, [&](Target<E>& s) { c.act(s.t, s.o); },
                          [](const Target<E>& s) {
                            // The assignment in act did not run, so t must still hold its elements
                            // although it was passed as an rvalue.
                            EXPECT_EQ(modelOf(s.t), inT) << "the list built on lost what it held";
                            EXPECT_EQ(modelOf(s.o), inO);
                          },
                          [&](const Target<E>& s) {
                            EXPECT_EQ(modelOf(s.t), c.expected);
                            EXPECT_EQ(modelOf(s.o), inO);
                          });
}

class RiggetFailureInPlaceInt : public ::testing::TestWithParam<std::size_t> {};
class RiggetFailureInPlaceVal : public ::testing::TestWithParam<std::size_t> {};
TEST_P(RiggetFailureInPlaceInt, KeepsWhatItHeld) { checkInPlace<std::int64_t>(GetParam()); }
TEST_P(RiggetFailureInPlaceVal, KeepsWhatItHeld) { checkInPlace<Val>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, RiggetFailureInPlaceInt,
                         ::testing::Range<std::size_t>(0, inPlaceCases<std::int64_t>().size()),
                         [](const auto& i) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and wants them unique within a suite. Table names such as
                           // "List::cons" therefore go through testName, and must remain distinct
                           // after it.
                           return testName(inPlaceCases<std::int64_t>()[i.param].name);
                         });
INSTANTIATE_TEST_SUITE_P(Operations, RiggetFailureInPlaceVal,
                         ::testing::Range<std::size_t>(0, inPlaceCases<Val>().size()),
                         [](const auto& i) { return testName(inPlaceCases<Val>()[i.param].name); });

// The accumulator of toListReversed_go is a lazy list; given as an rvalue it keeps its cells
// when a copy or an allocation fails.
TEST(RiggetFailure, BuildingOnASequence) {
  for (Point p : {Point::Copy, Point::Allocation}) {
    SCOPED_TRACE(faults::name(p));
    // Made afresh for each attempt, so a failure in one cannot shorten the accumulator of the
    // next.
    struct State {
      base::List<Val> acc = base::List<Val>::fromVector({Val(1), Val(2)});
      L<Val> o = listOf<Val>(inO);
    };
    withoutLeaks([&] {
      faults::forEachFailure(
          p, [] { return State(); },
          [](State& s) { s.acc = Rigget::toListReversed_go(std::move(s.acc), s.o); },
          [](const State& s) {
            // As with the tables above, a throw skips the assignment, so acc is the very list that
            // was passed as an rvalue.
            EXPECT_EQ(modelOf(s.acc), (Model{1, 2}));
          },
          [](const State& s) {
            // 4, 5, 6 and 7 are put in front of {1, 2} in turn, so they come out reversed while
            // the accumulator keeps its order.
            EXPECT_EQ(modelOf(s.acc), (Model{7, 6, 5, 4, 1, 2}));
          });
    });
  }
}

}  // namespace rigget_failure
