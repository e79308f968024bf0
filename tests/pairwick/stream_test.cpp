// Streams over a sequencing context: the alignment and zip machines over a recording context
// (which input's step action ran, step by step), over a context that can stop, and over
// Identity agreeing with the pure machine; skips, inputs ending first, nil.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <any>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Data/Pairwick.hpp"
#include "pairwick/Model.hpp"
#include "support/TestTypes.hpp"
#include "pairwick/Generators.hpp"
#include "support/Property.hpp"

namespace {

namespace P = Data::Pairwick;
namespace PI = Data::Pairwick::Internal;
using base::Hole;
using base::That;
using base::These;
using base::This;
using PI::Step;
using PI::StepKind;
using PI::StreamM;
using T = These<int, int>;
using IP = std::pair<int, int>;
using pairwick_test::modelAlign;

// The recording context: every step action appends the name of the stream that ran it.
using Rec = std::pair<std::string, Hole>;
using Ident = base::Identity<Hole>;
using Maybe = std::optional<Hole>;

static_assert(P::AlignType<StreamM<Rec, int>> && P::ZipType<StreamM<Rec, int>>);
static_assert(P::AlignType<StreamM<Ident, int>> && P::AlignType<StreamM<Maybe, int>>);
static_assert(!P::UnzipType<StreamM<Rec, int>> && !P::UnalignType<StreamM<Rec, int>>);

// How a test makes and runs the actions of each context.
template <class M>
struct Ctx;
template <>
struct Ctx<Rec> {
  template <class X>
  static std::pair<std::string, X> act(char name, X x) {
    return {std::string(1, name), std::move(x)};
  }
  template <class X>
  static std::optional<std::pair<std::string, X>> run(const std::pair<std::string, X>& m) {
    return m;
  }
};
template <>
struct Ctx<Ident> {
  template <class X>
  static base::Identity<X> act(char, X x) {
    return {std::move(x)};
  }
  template <class X>
  static std::optional<std::pair<std::string, X>> run(const base::Identity<X>& m) {
    return std::pair<std::string, X>("", m.value);
  }
};
template <>
struct Ctx<Maybe> {
  template <class X>
  static std::optional<X> act(char, X x) {
    return std::optional<X>(std::move(x));
  }
  template <class X>
  static std::optional<std::pair<std::string, X>> run(const std::optional<X>& m) {
    if (!m) return std::nullopt;
    return std::pair<std::string, X>("", *m);
  }
};

struct Source {
  std::vector<int> xs;
  std::vector<bool> skips = {};  // skip once before the element at a marked position
  int* afterEnd = nullptr;       // counts the steps after the end
  int* failAt = nullptr;         // a step action with this number fails (context Maybe only)
};

// The stream of src.xs over M, its step actions named `name`.
template <class M>
StreamM<M, int> source(char name, Source src) {
  struct S {
    std::size_t i;
    bool skipped;
    int steps;
  };
  return StreamM<M, int>::make(S{0, false, 0}, [name, src](const S& s) {
    using St = Step<int, S>;
    if constexpr (std::is_same_v<M, Maybe>) {
      if (src.failAt && *src.failAt == s.steps) return std::optional<St>();
    }
    if (s.i >= src.xs.size()) {
      if (src.afterEnd) ++*src.afterEnd;
      return base::Rebind<M, St>(Ctx<M>::act(name, St::done()));
    }
    if (s.i < src.skips.size() && src.skips[s.i] && !s.skipped)
      return base::Rebind<M, St>(Ctx<M>::act(name, St::skip(S{s.i, true, s.steps + 1})));
    return base::Rebind<M, St>(
        Ctx<M>::act(name, St::yield(base::Lazy<int>(src.xs[s.i]), S{s.i + 1, false, s.steps + 1})));
  });
}

// Everything one run of a stream over M shows: the step kinds, the elements, the record of
// the actions that ran, and whether an action failed.
template <class C>
struct Trace {
  std::vector<StepKind> kinds;
  std::vector<C> out;
  std::string log;
  bool failed = false;
};
template <class M, class C>
Trace<C> drain(const StreamM<M, C>& s) {
  Trace<C> r;
  std::any st = s.initial();
  for (int guard = 0; guard < 10000; ++guard) {
    auto step = Ctx<M>::run(s.step(st));
    if (!step) {
      r.failed = true;
      return r;
    }
    r.log += step->first;
    r.kinds.push_back(step->second.kind);
    if (step->second.kind == StepKind::Done) return r;
    if (step->second.value) r.out.push_back(step->second.value->force());
    st = *step->second.next;
  }
  ADD_FAILURE() << "the stream did not end";
  return r;
}

constexpr auto K = StepKind::Skip;
constexpr auto Y = StepKind::Yield;
constexpr auto D = StepKind::Done;

TEST(PairwickStreamM, EachStepRunsOneInputAction) {
  struct Case {
    const char* name;
    Source a, b;
    std::vector<T> want;
    std::string log;
    std::vector<StepKind> kinds;
  };
  const std::vector<Case> cases = {
      {"both empty", {{}}, {{}}, {}, "ab", {K, D}},
      {"equal lengths", {{1, 2}}, {{3, 4}}, {T(1, 3), T(2, 4)}, "ababab", {K, Y, K, Y, K, D}},
      // The second ends first: This for the rest, the ended second stepped again each time.
      {"right ends first",
       {{1, 2, 3}},
       {{9}},
       {T(1, 9), T(This(2)), T(This(3))},
       "abababab",
       {K, Y, K, Y, K, Y, K, D}},
      // The first ends first: That for the rest, the first never stepped again.
      {"left ends first",
       {{1}},
       {{7, 8, 9}},
       {T(1, 7), T(That(8)), T(That(9))},
       "ababbb",
       {K, Y, K, Y, Y, D}},
      // Skips of either input come out as skips; the elements are the same.
      {"skips",
       {{1, 2}, {false, true}},
       {{5}, {true}},
       {T(1, 5), T(This(2))},
       "abbaabab",
       {K, K, Y, K, K, Y, K, D}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = drain(P::align(source<Rec>('a', c.a), source<Rec>('b', c.b)));
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.log, c.log);  // one input action per combined step, in order
    EXPECT_EQ(r.kinds, c.kinds);
  }
}

TEST(PairwickStreamM, EndedInputsAreSteppedAgainAndReportDone) {
  int rightAfterEnd = 0;
  const auto r = drain(
      P::align(source<Rec>('a', {{1, 2, 3, 4}}), source<Rec>('b', {{9}, {}, &rightAfterEnd})));
  EXPECT_EQ(r.out, (std::vector<T>{T(1, 9), T(This(2)), T(This(3)), T(This(4))}));
  EXPECT_EQ(rightAfterEnd, 4);  // once for each of 2, 3, 4 and once after the left ended
  // The combined stream, stepped again from a state it produced, gives the same outcome.
  const auto s = P::align(source<Rec>('a', {{1}}), source<Rec>('b', {{}}));
  const auto first = s.step(s.initial());
  const auto again = s.step(*first.second.next);
  const auto twice = s.step(*first.second.next);
  EXPECT_EQ(again.first, "b");
  EXPECT_EQ(again.second.kind, StepKind::Yield);
  EXPECT_EQ(twice.second.value->force(), T(This(1)));
}

TEST(PairwickStreamM, ZipDropsAPendingLeftElement) {
  const auto r = drain(P::zip(source<Rec>('a', {{1, 2, 3}}), source<Rec>('b', {{5}})));
  EXPECT_EQ(r.out, (std::vector<IP>{{1, 5}}));
  // 2 is taken and pending when the right ends; 3 is never stepped.
  EXPECT_EQ(r.log, "abab");
  EXPECT_EQ(r.kinds, (std::vector<StepKind>{K, Y, K, D}));
  const auto w =
      drain(P::zipWith([](int x, int y) { return x * y; }, source<Rec>('a', {{2, 3}, {true}}),
                       source<Rec>('b', {{5, 7, 11}})));
  EXPECT_EQ(w.out, (std::vector<int>{10, 21}));
  EXPECT_EQ(w.log, "aababa");  // the left's end stops the zip without stepping the right
}

TEST(PairwickStreamM, NilIsDoneAtOnce) {
  const auto none = P::nil<StreamM<Rec, int>>();
  const auto r = drain(none);
  EXPECT_EQ(r.kinds, (std::vector<StepKind>{D}));
  EXPECT_EQ(r.log, "");                                       // a pure action: nothing recorded
  EXPECT_EQ(none.step(std::any(42)).second.kind, D);          // the state is ignored
  EXPECT_FALSE(drain(P::nil<StreamM<Maybe, int>>()).failed);  // and never fails
  struct Case {
    const char* name;
    Trace<IP> got;
    std::string log;
  };
  const Case zips[] = {
      {"nil left", drain(P::zip(none, source<Rec>('b', {{1, 2}}))), ""},
      {"nil right", drain(P::zip(source<Rec>('a', {{1, 2}}), none)), "a"},
  };
  for (const auto& c : zips) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.got.out.empty());
    EXPECT_EQ(c.got.log, c.log);
  }
  const auto l = drain(P::align(none, source<Rec>('b', {{1, 2}})));
  EXPECT_EQ(l.out, (std::vector<T>{T(That(1)), T(That(2))}));
  EXPECT_EQ(l.log, "bbb");
  EXPECT_EQ(drain(P::align(source<Rec>('a', {{1}}), none)).out, (std::vector<T>{T(This(1))}));
}

TEST(PairwickStreamM, AFailingActionFailsTheStepThatRunsIt) {
  // The right's second action fails: the steps before it came through.
  int second = 1;
  const auto r = drain(P::align(source<Maybe>('a', {{1, 2, 3}}),
                                source<Maybe>('b', {{7, 8}, {}, nullptr, &second})));
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.out, (std::vector<T>{T(1, 7)}));
  EXPECT_EQ(r.kinds, (std::vector<StepKind>{K, Y, K}));
  // The left's first action fails: the first combined step fails.
  int first = 0;
  const auto z =
      drain(P::zip(source<Maybe>('a', {{1}, {}, nullptr, &first}), source<Maybe>('b', {{1}})));
  EXPECT_TRUE(z.failed);
  EXPECT_TRUE(z.kinds.empty());
}

TEST(PairwickStreamM, MappingAndAligningDeferTheFunction) {
  int calls = 0;
  const auto m = base::fmap(
      [&calls](int x) {
        ++calls;
        return x * 10;
      },
      source<Rec>('a', {{1, 2}, {true}}));
  const auto w = P::alignWith(
      [&calls](const T& t) {
        ++calls;
        return t.isThese();
      },
      m, source<Rec>('b', {{5}}));
  // Stepped to the end without reading an element: neither function ran.
  std::string log;
  for (auto st = w.step(w.initial()); st.second.kind != D; st = w.step(*st.second.next))
    log += st.first;
  EXPECT_EQ(calls, 0);
  // The mapped stream keeps its actions: skip, 1, then 5, 2, the right's end, the left's end.
  EXPECT_EQ(log, "aababa");
  const auto r = drain(w);
  EXPECT_EQ(r.out, (std::vector<bool>{true, false}));
  EXPECT_EQ(calls, 4);  // each function once per element read
  EXPECT_EQ(drain(m).out, (std::vector<int>{10, 20}));
}

QX_PROPERTY(PairwickStreamMProps, IdentityAgreesWithThePureMachine) {
  const std::vector<int> xs = pairwick_test::anyInts();
  const std::vector<int> ys = pairwick_test::anyInts();
  const std::vector<bool> skipA = pairwick_test::anyFlags();
  const std::vector<bool> skipB = pairwick_test::anyFlags();
  // The same inputs as pure streams.
  const auto pure = [](const std::vector<int>& v, const std::vector<bool>& sk) {
    struct S {
      std::size_t i;
      bool skipped;
    };
    return PI::Stream<int>::make(S{0, false}, [v, sk](const S& s) {
      if (s.i >= v.size()) return Step<int, S>::done();
      if (s.i < sk.size() && sk[s.i] && !s.skipped) return Step<int, S>::skip(S{s.i, true});
      return Step<int, S>::yield(base::Lazy<int>(v[s.i]), S{s.i + 1, false});
    });
  };
  const auto p = P::align(pure(xs, skipA), pure(ys, skipB));
  std::vector<StepKind> pureKinds;
  std::vector<T> pureOut;
  for (auto st = p.step(p.initial());; st = p.step(*st.next)) {
    pureKinds.push_back(st.kind);
    if (st.kind == StepKind::Done) break;
    if (st.value) pureOut.push_back(st.value->force());
  }
  const auto r = drain(P::align(source<Ident>('a', {xs, skipA}), source<Ident>('b', {ys, skipB})));
  RC_ASSERT(r.kinds == pureKinds);
  RC_ASSERT(r.out == pureOut);
  RC_ASSERT(r.out == modelAlign(xs, ys));
  // Over the recording context: the same outcomes, one action per step.
  const auto w = drain(P::align(source<Rec>('a', {xs, skipA}), source<Rec>('b', {ys, skipB})));
  RC_ASSERT(w.kinds == pureKinds);
  RC_ASSERT(w.out == pureOut);
  RC_ASSERT(w.log.size() == w.kinds.size());
  // zip: the pairs of the shorter length.
  std::vector<IP> wz;
  for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) wz.emplace_back(xs[i], ys[i]);
  const auto z = drain(P::zip(source<Rec>('a', {xs, skipA}), source<Rec>('b', {ys, skipB})));
  RC_ASSERT(z.out == wz);
  RC_ASSERT(z.log.size() == z.kinds.size());
}

}  // namespace
