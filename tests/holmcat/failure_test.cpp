// What a throwing copy or move of an element, a throwing caller's function and a failed
// allocation leave behind, driven through every point in turn (tests/support/Faults.hpp): a
// value extended in place (d = snoc(std::move(d), x) and the other builders assigned back)
// holds all it held, a value read or extended persistently is unchanged, every older version
// sharing its runs keeps its contents, no element is left alive, and the next snoc works.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "Data/Holmcat/Unsafe.hpp"
#include "support/Faults.hpp"

namespace {
namespace holmcat_failure {

namespace DL = Data::Holmcat;
namespace NE = Data::Holmcat::HolmcatNonEmpty;
using faults::Point;
using faults::Val;
using Numbers = std::vector<std::int64_t>;

std::int64_t numberOf(int x) { return x; }
std::int64_t numberOf(const Val& x) { return x.value(); }

template <class T>
T element(std::int64_t k) {
  return T(static_cast<int>(k));
}

// The contents by both walks (the eager one and the lazy conversion), which must agree; reads
// without copying an element.
template <class T>
Numbers numbersOf(const DL::Holmcat<T>& d) {
  Numbers eager, lazy;
  DL::forEach(d, [&eager](const T& x) { eager.push_back(numberOf(x)); });
  for (const T& x : DL::toList(d)) lazy.push_back(numberOf(x));
  EXPECT_EQ(eager, lazy) << "forEach and toList disagree";
  return eager;
}
template <class T>
Numbers numbersOf(const NE::HolmcatNonEmpty<T>& n) {
  Numbers r;
  for (const T& x : NE::toList(n)) r.push_back(numberOf(x));
  return r;
}

// ---- Steps: one in place on a value, with its effect on the model ----

enum class Step {
  Snoc,          // d = snoc(std::move(d), x)
  SnocKept,      // d = snoc(d, x)
  SnocLazy,      // d = snoc(std::move(d), evaluated Lazy)
  SnocDeferred,  // d = snoc(std::move(d), deferred Lazy)
  Cons,          // d = cons(x, std::move(d))
  AppendOne,     // d = append(std::move(d), singleton(x))
  AppendTwo,     // d = append(std::move(d), fromList({x, x + 1}))
  AppendKept,    // d = append(d, singleton(x))
  Replicate,     // d = append(std::move(d), replicate(2, x))
  Concat,        // d = concat([d, singleton(x)])
  Raw,           // d = append(std::move(d), UnsafeHolmcat(x :))
};

std::string stepName(Step s) {
  static const char* const names[] = {"snoc",      "snoc kept",  "snoc lazy",  "snoc deferred",
                                      "cons",      "append one", "append two", "append kept",
                                      "replicate", "concat",     "raw"};
  return names[static_cast<int>(s)];
}

template <class T>
void applyStep(Step s, DL::Holmcat<T>& d, std::int64_t k) {
  using H = DL::Holmcat<T>;
  switch (s) {
    case Step::Snoc:
      d = DL::snoc(std::move(d), element<T>(k));
      return;
    case Step::SnocKept:
      d = DL::snoc(d, element<T>(k));
      return;
    case Step::SnocLazy:
      d = DL::snoc(std::move(d), base::Lazy<T>(element<T>(k)));
      return;
    case Step::SnocDeferred:
      d = DL::snoc(std::move(d), base::Lazy<T>::defer([k] { return element<T>(k); }));
      return;
    case Step::Cons:
      d = DL::cons(element<T>(k), std::move(d));
      return;
    case Step::AppendOne:
      d = DL::append(std::move(d), DL::singleton(element<T>(k)));
      return;
    case Step::AppendTwo:
      d = DL::append(std::move(d), DL::fromList(base::List<T>{element<T>(k), element<T>(k + 1)}));
      return;
    case Step::AppendKept:
      d = DL::append(d, DL::singleton(element<T>(k)));
      return;
    case Step::Replicate:
      d = DL::append(std::move(d), DL::replicate(2, element<T>(k)));
      return;
    case Step::Concat:
      d = DL::concat(base::List<H>{d, DL::singleton(element<T>(k))});
      return;
    case Step::Raw:
      d = DL::append(std::move(d), DL::Unsafe::UnsafeHolmcat<T>([k](base::List<T> t) {
                       return base::List<T>::cons(element<T>(k), std::move(t));
                     }));
      return;
  }
}

void modelStep(Step s, Numbers& m, std::int64_t k) {
  switch (s) {
    case Step::Cons:
      m.insert(m.begin(), k);
      return;
    case Step::AppendTwo:
      m.push_back(k);
      m.push_back(k + 1);
      return;
    case Step::Replicate:
      m.push_back(k);
      m.push_back(k);
      return;
    default:
      m.push_back(k);
      return;
  }
}

// The number of the first element of step i of a chain.
std::int64_t stepNumber(std::size_t i) { return 100 + 10 * static_cast<std::int64_t>(i); }

// ---- Starting values ----

enum class Start {
  Built,        // L snocs handed on, an older version kept from half-way
  Behind,       // the half-way version, while the full one (newer) shares its run
  FromList,     // fromList of L elements
  Mixed,        // L elements through every kind of step
  OtherThread,  // a copy of L snocs made on another thread (which has ended)
};

std::string startName(Start s) {
  static const char* const names[] = {"built by snoc", "an older version", "fromList",
                                      "mixed pieces", "made on another thread"};
  return names[static_cast<int>(s)];
}

template <class T>
struct Versioned {
  DL::Holmcat<T> d;
  Numbers model;
};

// The value extended in place, and the other versions sharing its pieces, with their models.
template <class T>
struct ChainState {
  Versioned<T> value;
  std::vector<Versioned<T>> others;
  std::size_t stepsDone = 0;
};

template <class T>
void snocN(Versioned<T>& v, std::int64_t from, std::int64_t to) {
  for (std::int64_t k = from; k < to; ++k) {
    v.d = DL::snoc(std::move(v.d), element<T>(k));
    v.model.push_back(k);
  }
}

// L snocs made on a thread of their own, for Start::OtherThread (made once: a thread per
// failure point would make the tests slow).
template <class T>
Versioned<T> madeOnAnotherThread(int length) {
  Versioned<T> v;
  std::thread([&v, length] { snocN(v, 0, length); }).join();
  return v;
}

template <class T>
ChainState<T> makeStart(Start start, int length, const Versioned<T>& foreign) {
  ChainState<T> s;
  switch (start) {
    case Start::Built: {
      snocN(s.value, 0, length / 2);
      s.others.push_back(s.value);
      snocN(s.value, length / 2, length);
      break;
    }
    case Start::Behind: {
      Versioned<T> newer;
      snocN(newer, 0, length / 2);
      s.value = newer;
      snocN(newer, length / 2, length);
      s.others.push_back(std::move(newer));
      break;
    }
    case Start::FromList: {
      std::vector<T> xs;
      for (int k = 0; k < length; ++k) {
        xs.push_back(element<T>(k));
        s.value.model.push_back(k);
      }
      s.value.d = DL::fromList(base::List<T>::fromRange(xs));
      break;
    }
    case Start::Mixed: {
      for (int k = 0; k < length; ++k) {
        const Step step = static_cast<Step>(k % (static_cast<int>(Step::Raw) + 1));
        applyStep(step, s.value.d, k);
        modelStep(step, s.value.model, k);
        if (k == length / 2) s.others.push_back(s.value);
      }
      break;
    }
    case Start::OtherThread: {
      s.value = foreign;
      s.others.push_back(foreign);
      break;
    }
  }
  // Deferred elements evaluated now: one whose evaluation fails stays failed (base::Lazy), and
  // the reading tests would meet that failure again.
  holmcat_failure::numbersOf(s.value.d);
  // Room for the model's steps without allocating while a failure is armed.
  s.value.model.reserve(s.value.model.size() + 64);
  return s;
}

// After a failure or the last step: the value holds its model, every other version its own,
// and a snoc on each works (the value handed on, the others kept).
template <class T>
void expectIntact(ChainState<T>& s, const std::vector<Step>& chain, const std::string& when) {
  Numbers want = s.value.model;
  for (std::size_t i = 0; i < s.stepsDone; ++i) modelStep(chain[i], want, stepNumber(i));
  ASSERT_EQ(numbersOf(s.value.d), want) << when << ": the value lost elements";
  for (std::size_t i = 0; i < s.others.size(); ++i)
    ASSERT_EQ(numbersOf(s.others[i].d), s.others[i].model) << when << ": version " << i;
  s.value.d = DL::snoc(std::move(s.value.d), element<T>(999));
  want.push_back(999);
  ASSERT_EQ(numbersOf(s.value.d), want) << when << ": snoc after the failure";
  for (auto& o : s.others) {
    const DL::Holmcat<T> e = DL::snoc(o.d, element<T>(998));
    Numbers m = o.model;
    m.push_back(998);
    ASSERT_EQ(numbersOf(e), m) << when << ": snoc on an older version";
    ASSERT_EQ(numbersOf(o.d), o.model) << when << ": an older version after its snoc";
  }
  ASSERT_EQ(numbersOf(s.value.d), want) << when << ": after the snocs on older versions";
}

const std::vector<std::vector<Step>> chains = {
    {Step::Snoc, Step::Snoc, Step::Snoc},
    {Step::SnocKept, Step::SnocKept, Step::SnocKept},
    {Step::SnocLazy, Step::Snoc, Step::SnocDeferred, Step::Snoc},
    {Step::SnocDeferred, Step::SnocDeferred, Step::SnocLazy},
    {Step::Cons, Step::Snoc, Step::Cons},
    {Step::AppendOne, Step::AppendOne, Step::AppendTwo, Step::AppendOne},
    {Step::AppendKept, Step::Snoc, Step::AppendKept},
    {Step::Replicate, Step::Snoc, Step::Concat, Step::Snoc},
    {Step::Raw, Step::AppendOne, Step::Snoc},
};
// Lengths around the run boundaries (runs of 8, then 16, 32, ...).
const int lengths[] = {0, 1, 7, 8, 9, 23, 24, 25};
const Start starts[] = {Start::Built, Start::Behind, Start::FromList, Start::Mixed,
                        Start::OtherThread};

// Every chain of steps, from every starting value, with the failure at each point in turn.
template <class T>
void runChains(Point p) {
  int injected = 0;
  for (const Start start : starts) {
    for (const int length : lengths) {
      const Versioned<T> foreign =
          start == Start::OtherThread ? madeOnAnotherThread<T>(length) : Versioned<T>();
      for (const auto& chain : chains) {
        std::string what = startName(start) + ", " + std::to_string(length) + " elements:";
        for (Step s : chain) what += " " + stepName(s);
        SCOPED_TRACE(what);
        // Step i fails, after the steps before it ran through.
        for (std::size_t i = 0; i < chain.size(); ++i) {
          SCOPED_TRACE("step " + std::to_string(i));
          injected += faults::forEachFailure(
              p,
              [&] {
                ChainState<T> s = makeStart<T>(start, length, foreign);
                for (; s.stepsDone < i; ++s.stepsDone)
                  holmcat_failure::applyStep(chain[s.stepsDone], s.value.d,
                                             stepNumber(s.stepsDone));
                return s;
              },
              [&](ChainState<T>& s) {
                holmcat_failure::applyStep(chain[i], s.value.d, stepNumber(i));
                ++s.stepsDone;
              },
              [&](ChainState<T>& s) { expectIntact(s, chain, "after the failure"); },
              [&](ChainState<T>& s) { expectIntact(s, chain, "after the step"); });
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
  EXPECT_GT(injected, 0);
}

TEST(HolmcatFailure, InPlaceChainsKeepEverythingWhenACopyThrows) { runChains<Val>(Point::Copy); }
TEST(HolmcatFailure, InPlaceChainsKeepEverythingWhenAnAllocationFails) {
  runChains<int>(Point::Allocation);
}
TEST(HolmcatFailure, InPlaceChainsOfCountedElementsKeepEverythingWhenAnAllocationFails) {
  runChains<Val>(Point::Allocation);
}

// The two cases as first seen: a snoc handed on onto fromList({1, 2, 3}) with its first
// allocation failing, and onto an 8-element value built by snoc with the second copy of x
// throwing (the element is copied once now, so its only copy throws here).
TEST(HolmcatFailure, SnocHandedOnKeepsTheValue) {
  DL::Holmcat<int> d = DL::fromList({1, 2, 3});
  faults::arm(Point::Allocation, 0);
  EXPECT_THROW(d = DL::snoc(std::move(d), 4), std::bad_alloc);
  faults::disarm(Point::Allocation);
  EXPECT_EQ(DL::toVector(d), (std::vector<int>{1, 2, 3}));

  const std::int64_t live = Val::live();
  {
    DL::Holmcat<Val> v;
    for (int i = 0; i < 8; ++i) v = DL::snoc(std::move(v), Val(i));
    const Val x(8);
    faults::arm(Point::Copy, 0);
    EXPECT_THROW(v = DL::snoc(std::move(v), x), faults::Injected);
    faults::disarm(Point::Copy);
    EXPECT_EQ(numbersOf(v), (Numbers{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Val::live(), live + 9);
  }
  EXPECT_EQ(Val::live(), live);
}

// A full run is continued by one twice its size; a continuation that failed does not take that
// from the one made next.
TEST(HolmcatFailure, AFailedContinuationLeavesTheRunToBeContinued) {
  namespace I = Data::Holmcat::Internal::detail;
  DL::Holmcat<int> d;
  for (int i = 0; i < 8; ++i) d = DL::snoc(std::move(d), i);
  ASSERT_EQ(I::as<I::ValueRun<int>>(*d.piece()).capacity, 8u);
  for (const bool handedOn : {false, true}) {
    SCOPED_TRACE(handedOn ? "handed on" : "kept");
    DL::Holmcat<int> e = d;
    faults::arm(Point::Allocation, 0);
    EXPECT_THROW(e = handedOn ? DL::snoc(std::move(e), 8) : DL::snoc(e, 8), std::bad_alloc);
    faults::disarm(Point::Allocation);
    EXPECT_EQ(DL::toVector(e), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  }
  const DL::Holmcat<int> e = DL::snoc(d, 8);
  EXPECT_EQ(I::as<I::ValueRun<int>>(*e.piece()).capacity, 16u);
  EXPECT_EQ(DL::toVector(e), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// ---- Reading: persistent, on values of every start ----

template <class T>
void runReads(Point p) {
  const std::vector<Step> none;
  for (const Start start : starts) {
    for (const int length : {0, 3, 9, 25}) {
      const Versioned<T> foreign =
          start == Start::OtherThread ? madeOnAnotherThread<T>(length) : Versioned<T>();
      SCOPED_TRACE(startName(start) + ", " + std::to_string(length) + " elements");
      faults::forEachFailure(
          p, [&] { return makeStart<T>(start, length, foreign); },
          [](ChainState<T>& s) { return DL::toVector(s.value.d).size(); },
          [&](ChainState<T>& s) { expectIntact(s, none, "toVector failed"); },
          [&](ChainState<T>& s, std::size_t n) {
            EXPECT_EQ(n, s.value.model.size());
            expectIntact(s, none, "after toVector");
          });
      faults::forEachFailure(
          p, [&] { return makeStart<T>(start, length, foreign); },
          [](ChainState<T>& s) {
            std::int64_t sum = 0;
            for (const T& x : DL::toList(s.value.d)) sum += numberOf(x);
            const std::vector<T> copied = DL::toList(s.value.d).toVector();
            return sum + static_cast<std::int64_t>(copied.size());
          },
          [&](ChainState<T>& s) { expectIntact(s, none, "toList failed"); },
          [&](ChainState<T>& s, std::int64_t) { expectIntact(s, none, "after toList"); });
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(HolmcatFailure, ReadingLeavesTheValueWhenACopyThrows) { runReads<Val>(Point::Copy); }
TEST(HolmcatFailure, ReadingLeavesTheValueWhenAnAllocationFails) {
  runReads<int>(Point::Allocation);
  runReads<Val>(Point::Allocation);
}

// ---- A caller's function run eagerly ----

TEST(HolmcatFailure, CallersFunctionThrowing) {
  const std::vector<Step> none;
  for (const Start start : starts) {
    for (const int length : {1, 9, 25}) {
      const Versioned<Val> foreign =
          start == Start::OtherThread ? madeOnAnotherThread<Val>(length) : Versioned<Val>();
      SCOPED_TRACE(startName(start) + ", " + std::to_string(length) + " elements");
      // forEach calls f on each element in order.
      faults::forEachFailure(
          Point::Call, [&] { return makeStart<Val>(start, length, foreign); },
          [](ChainState<Val>& s) {
            std::int64_t sum = 0;
            DL::forEach(s.value.d, faults::failing([&sum](const Val& x) { sum += x.value(); }));
            return sum;
          },
          [&](ChainState<Val>& s) { expectIntact(s, none, "forEach failed"); },
          [&](ChainState<Val>& s, std::int64_t) { expectIntact(s, none, "after forEach"); });
      // toVector of a mapped value calls the function on every element.
      faults::forEachFailure(
          Point::Call, [&] { return makeStart<Val>(start, length, foreign); },
          [](ChainState<Val>& s) {
            const auto m = DL::map(faults::failing([](const Val& x) { return Val(x.value() + 1); }),
                                   s.value.d);
            return DL::toVector(m).size();
          },
          [&](ChainState<Val>& s) { expectIntact(s, none, "map failed"); },
          [&](ChainState<Val>& s, std::size_t) { expectIntact(s, none, "after map"); });
      if (::testing::Test::HasFailure()) return;
    }
  }
  // unfoldr calls f at once, and on for the rest as it is read.
  using Next = std::optional<std::pair<Val, int>>;
  faults::forEachFailure(
      Point::Call, [] { return 0; },
      [](int&) {
        const auto d = DL::unfoldr<Val>(faults::failing([](int b) {
                                          return b < 5 ? Next({Val(b), b + 1}) : Next();
                                        }),
                                        0);
        return DL::toVector(d).size();
      },
      [](int&) {}, [](int&, std::size_t n) { EXPECT_EQ(n, 5u); });
}

// ---- The non-empty form: persistent builders, older versions kept ----

enum class NeStep { Snoc, Cons, AppendOne, AppendList };

std::string neStepName(NeStep s) {
  static const char* const names[] = {"snoc", "cons", "append one", "append list"};
  return names[static_cast<int>(s)];
}

template <class T>
NE::HolmcatNonEmpty<T> neStep(NeStep s, const NE::HolmcatNonEmpty<T>& n, std::int64_t k) {
  switch (s) {
    case NeStep::Snoc:
      return NE::snoc(n, element<T>(k));
    case NeStep::Cons:
      return NE::cons(element<T>(k), n);
    case NeStep::AppendOne:
      return NE::append(n, NE::singleton(element<T>(k)));
    case NeStep::AppendList:
      break;
  }
  return NE::append(n, NE::fromList(base::List<T>{element<T>(k), element<T>(k + 1)}));
}
void modelNeStep(NeStep s, Numbers& m, std::int64_t k) {
  if (s == NeStep::Cons) {
    m.insert(m.begin(), k);
    return;
  }
  m.push_back(k);
  if (s == NeStep::AppendList) m.push_back(k + 1);
}

template <class T>
struct NeState {
  NE::HolmcatNonEmpty<T> n{element<T>(0), DL::Holmcat<T>()};
  Numbers model{0};
  NE::HolmcatNonEmpty<T> older{element<T>(0), DL::Holmcat<T>()};
  Numbers olderModel{0};
  std::size_t stepsDone = 0;
  // The result of the step under test, made in place: moving a value of the non-empty form
  // moves its head, which may throw, and that failure is not the step's.
  std::unique_ptr<NE::HolmcatNonEmpty<T>> made;
};

template <class T>
void expectNeIntact(NeState<T>& s, const std::vector<NeStep>& chain, const char* when) {
  Numbers want = s.model;
  for (std::size_t i = 0; i < s.stepsDone; ++i) modelNeStep(chain[i], want, stepNumber(i));
  ASSERT_EQ(numbersOf(s.n), want) << when;
  ASSERT_EQ(numbersOf(s.older), s.olderModel) << when << ": the older version";
  s.n = NE::snoc(s.n, element<T>(999));
  want.push_back(999);
  ASSERT_EQ(numbersOf(s.n), want) << when << ": snoc after the failure";
  ASSERT_EQ(numbersOf(s.older), s.olderModel) << when << ": the older version after the snoc";
}

template <class T>
void runNonEmpty(Point p) {
  const std::vector<std::vector<NeStep>> neChains = {
      {NeStep::Snoc, NeStep::Snoc, NeStep::Snoc},
      {NeStep::Cons, NeStep::Snoc, NeStep::AppendOne},
      {NeStep::AppendList, NeStep::Snoc, NeStep::AppendOne},
  };
  for (const int length : {0, 1, 7, 8, 9, 24}) {
    for (const auto& chain : neChains) {
      std::string what = std::to_string(length) + " elements:";
      for (NeStep s : chain) what += " " + neStepName(s);
      SCOPED_TRACE(what);
      auto prepare = [&] {
        NeState<T> s;
        for (int k = 1; k <= length; ++k) {
          s.n = NE::snoc(s.n, element<T>(k));
          s.model.push_back(k);
          if (k == length / 2) {
            s.older = s.n;
            s.olderModel = s.model;
          }
        }
        s.model.reserve(s.model.size() + 64);
        return s;
      };
      for (std::size_t i = 0; i < chain.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        faults::forEachFailure(
            p,
            [&] {
              NeState<T> s = prepare();
              for (; s.stepsDone < i; ++s.stepsDone)
                s.n = neStep(chain[s.stepsDone], s.n, stepNumber(s.stepsDone));
              return s;
            },
            [&](NeState<T>& s) {
              s.made.reset(new NE::HolmcatNonEmpty<T>(neStep(chain[i], s.n, stepNumber(i))));
            },
            [&](NeState<T>& s) { expectNeIntact(s, chain, "after the failure"); },
            [&](NeState<T>& s) {
              s.n = *s.made;
              ++s.stepsDone;
              expectNeIntact(s, chain, "after the step");
            });
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST(HolmcatFailure, NonEmptyWhenACopyThrows) { runNonEmpty<Val>(Point::Copy); }
TEST(HolmcatFailure, NonEmptyWhenAnAllocationFails) {
  runNonEmpty<int>(Point::Allocation);
  runNonEmpty<Val>(Point::Allocation);
}

}  // namespace holmcat_failure
}  // namespace
