// Alignment of vectors, streams and bundles: the machines against the positional model, skips
// and ended inputs, size hints, indexed forms and the deferred halves of unzipping.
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
using base::That;
using base::These;
using base::This;
using base::Vector;
using PI::Bundle;
using PI::SizeHint;
using PI::Step;
using PI::StepKind;
using PI::Stream;
using T = These<int, int>;
using pairwick_test::modelAlign;

static_assert(P::ZipWithIndexType<Vector<int>> && P::UnzipType<Vector<int>> &&
              P::AlignType<Vector<int>>);
static_assert(!P::UnalignType<Vector<int>> && !P::RepeatType<Vector<int>>);
static_assert(P::AlignType<Stream<int>> && P::ZipType<Stream<int>> && !P::UnzipType<Stream<int>>);
static_assert(P::AlignType<Bundle<int>> && P::ZipType<Bundle<int>>);

Vector<int> vec(const std::vector<int>& xs) { return Vector<int>::fromRange(xs); }

// A stream of xs that skips before every element whose position is in `skips`, and counts how
// often it is stepped after it has ended.
Stream<int> skipping(std::vector<int> xs, std::vector<bool> skips, int* afterEnd = nullptr) {
  struct S {
    std::size_t i;
    bool skipped;
  };
  return Stream<int>::make(S{0, false}, [xs, skips, afterEnd](const S& s) {
    if (s.i >= xs.size()) {
      if (afterEnd) ++*afterEnd;
      return Step<int, S>::done();
    }
    if (s.i < skips.size() && skips[s.i] && !s.skipped) return Step<int, S>::skip(S{s.i, true});
    return Step<int, S>::yield(base::Lazy<int>(xs[s.i]), S{s.i + 1, false});
  });
}

TEST(PairwickVector, AlignTable) {
  struct Case {
    std::vector<int> xs, ys;
    std::vector<T> want;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{}, {1, 2}, {T(That(1)), T(That(2))}},
      {{1, 2, 3}, {4}, {T(1, 4), T(This(2)), T(This(3))}},
      {{1, 2}, {3, 4}, {T(1, 3), T(2, 4)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(P::align(vec(c.xs), vec(c.ys)).toVector(), c.want);
    EXPECT_EQ(P::align(Stream<int>::fromVector(vec(c.xs)), Stream<int>::fromVector(vec(c.ys)))
                  .toStdVector(),
              c.want);
    EXPECT_EQ(P::align(Bundle<int>::fromVector(vec(c.xs)), Bundle<int>::fromVector(vec(c.ys)))
                  .toVector()
                  .toVector(),
              c.want);
  }
  EXPECT_TRUE(P::nil<Vector<base::Hole>>().null());
}

QX_PROPERTY(PairwickVector, MachinesMatchTheModel) {
  const std::vector<int> xs = pairwick_test::anyInts();
  const std::vector<int> ys = pairwick_test::anyInts();
  const std::vector<bool> skipA = pairwick_test::anyFlags();
  const std::vector<bool> skipB = pairwick_test::anyFlags();
  const auto want = modelAlign(xs, ys);
  const auto got = P::align(vec(xs), vec(ys));
  RC_ASSERT(got.length() == std::max(xs.size(), ys.size()));
  RC_ASSERT(got.toVector() == want);
  // Skips of either input change nothing in the output.
  RC_ASSERT(P::align(skipping(xs, skipA), skipping(ys, skipB)).toStdVector() == want);
  // zip: the shorter length.
  std::vector<std::pair<int, int>> wz;
  for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) wz.emplace_back(xs[i], ys[i]);
  RC_ASSERT(P::zip(skipping(xs, skipA), skipping(ys, skipB)).toStdVector() == wz);
  RC_ASSERT(P::zip(vec(xs), vec(ys)).toVector() == wz);
  const auto iz = P::izipWith([](std::size_t i, int a, int b) { return std::tuple(i, a, b); },
                              vec(xs), vec(ys));
  RC_ASSERT(iz.length() == wz.size());
  for (std::size_t i = 0; i < wz.size(); ++i)
    RC_ASSERT(iz[i] == std::tuple(i, wz[i].first, wz[i].second));
  const auto ia =
      P::ialignWith([](std::size_t i, const T& t) { return std::pair(i, t); }, vec(xs), vec(ys));
  RC_ASSERT(ia.length() == want.size());
  for (std::size_t i = 0; i < want.size(); ++i) RC_ASSERT(ia[i] == std::pair(i, want[i]));
}

TEST(PairwickVector, EndedStreamsAndSkips) {
  // The second ends first: stepped again, from its final state, for each further left element.
  int afterEnd = 0;
  const auto s = P::align(skipping({1, 2, 3, 4}, {}), skipping({9}, {}, &afterEnd));
  EXPECT_EQ(s.toStdVector(), (std::vector<T>{T(1, 9), T(This(2)), T(This(3)), T(This(4))}));
  EXPECT_EQ(afterEnd, 4);  // once for each of 2, 3, 4 and once more after the left ended
  // The raw steps: each element costs a skip (the left element taken) before the yield.
  std::vector<StepKind> kinds;
  for (auto st = s.step(s.initial()); st.kind != StepKind::Done; st = s.step(*st.next))
    kinds.push_back(st.kind);
  EXPECT_EQ(kinds.size(), 4u + 4u + 1u);  // four takes, four yields, the left's end
  // A stream can be stepped again from a state it produced.
  const auto first = s.step(s.initial());
  const auto again = s.step(*first.next);
  const auto twice = s.step(*first.next);
  EXPECT_EQ(again.kind, StepKind::Yield);
  EXPECT_EQ(twice.value->force(), again.value->force());

  // zip drops a pending left element when the right ends; nil on either side yields nothing.
  EXPECT_EQ(P::zip(skipping({1, 2, 3}, {}), skipping({5}, {})).toStdVector(),
            (std::vector<std::pair<int, int>>{{1, 5}}));
  EXPECT_TRUE(P::zip(P::nil<Stream<int>>(), skipping({1}, {})).toStdVector().empty());
  EXPECT_TRUE(P::zip(skipping({1}, {}), P::nil<Stream<int>>()).toStdVector().empty());
  EXPECT_EQ(P::align(P::nil<Stream<int>>(), skipping({1}, {})).toStdVector(),
            (std::vector<T>{T(That(1))}));
}

TEST(PairwickVector, SizeHints) {
  using H = SizeHint;
  struct Case {
    H a, b, larger, smaller;
  };
  const std::vector<Case> cases = {
      {H::exact(2), H::exact(5), H::exact(5), H::exact(2)},
      {H::exact(2), H::atMost(5), H::atMost(5), H::atMost(2)},
      {H::atMost(7), H::exact(5), H::atMost(7), H::atMost(5)},
      {H::atMost(7), H::atMost(3), H::atMost(7), H::atMost(3)},
      {H::unknown(), H::exact(4), H::unknown(), H::atMost(4)},
      {H::atMost(4), H::unknown(), H::unknown(), H::atMost(4)},
      {H::unknown(), H::unknown(), H::unknown(), H::unknown()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PI::larger(c.a, c.b), c.larger);
    EXPECT_EQ(PI::smaller(c.a, c.b), c.smaller);
  }
  const auto a = Bundle<int>::fromVector(vec({1, 2, 3}));
  const auto b = Bundle<int>{skipping({4}, {true}), H::unknown()};
  EXPECT_EQ(P::align(a, Bundle<int>::fromVector(vec({1}))).size, H::exact(3));
  EXPECT_EQ(P::align(a, b).size, H::unknown());
  EXPECT_EQ(P::zip(a, b).size, H::atMost(3));
  EXPECT_EQ(P::zip(a, b).toVector().toVector(), (std::vector<std::pair<int, int>>{{1, 4}}));
  EXPECT_EQ(P::nil<Bundle<int>>().size, H::exact(0));
  // A bundle whose hint is too small still builds all its elements.
  const auto under = Bundle<int>{skipping({1, 2, 3}, {}), H::atMost(1)};
  EXPECT_EQ(under.toVector().toVector(), (std::vector<int>{1, 2, 3}));
}

TEST(PairwickVector, ElementsStayDeferred) {
  int calls = 0;
  const auto bad = Vector<int>::generate(2, [](std::size_t) -> int { throw testsupport::Boom(); });
  const auto w = P::alignWith(
      [&calls](const These<int, int>& t) {
        ++calls;
        return t.isThese();
      },
      bad, vec({1, 2, 3}));
  EXPECT_EQ(w.length(), 3u);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(w[2]);  // That 3: the failing elements are not read
  EXPECT_EQ(calls, 1);
  EXPECT_THROW((void)w[0], testsupport::Boom);
  const auto z = P::izipWith([](std::size_t, int a, int b) { return a + b; }, bad, vec({1}));
  EXPECT_EQ(z.length(), 1u);
  EXPECT_THROW((void)z[0], testsupport::Boom);
}

TEST(PairwickVector, UnzipHalves) {
  int calls = 0;
  auto [a, b] = P::unzipWith(
      [&calls](int x) {
        ++calls;
        return std::pair<int, std::string>(x, std::to_string(x));
      },
      vec({1, 2, 3}));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(b.force().toVector(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(a.force().toVector(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(calls, 3);  // once per element, both halves used
  auto [ea, eb] = P::unzip(Vector<std::pair<int, int>>());
  EXPECT_TRUE(ea.force().null() && eb.force().null());
  // unzip: the second half alone never reads the first components.
  const auto ps = Vector<std::pair<int, int>>::generate(2, [](std::size_t i) {
    return std::pair<int, int>(static_cast<int>(i), 10 * static_cast<int>(i));
  });
  auto [pa, pb] = P::unzip(ps);
  EXPECT_EQ(pb.force().toVector(), (std::vector<int>{0, 10}));
  EXPECT_EQ(pa.force().length(), 2u);
}

TEST(PairwickVector, UnmatchedCaseIsABrokenContract) {
  try {
    PI::alignStreamUnmatched();
    ADD_FAILURE();
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "src/Data/Pairwick/Internal:(684,25)-(686,43)|case");
  }
}

}  // namespace

namespace {

TEST(PairwickVector, StreamAndBundleMapping) {
  int calls = 0;
  const auto s = base::fmap(
      [&calls](int x) {
        ++calls;
        return x * 2;
      },
      skipping({1, 2, 3}, {false, true}));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(s.toStdVector(), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(calls, 3);
  const auto b = base::fmap([](int x) { return x + 1; }, Bundle<int>::fromVector(vec({1, 2})));
  EXPECT_EQ(b.size, SizeHint::exact(2));
  EXPECT_EQ(b.toVector().toVector(), (std::vector<int>{2, 3}));
  // alignWith on bundles: the larger hint, the machine's elements.
  const auto w = P::alignWith([](const T& t) { return t.isThese(); }, b,
                              Bundle<int>::fromVector(vec({7, 8, 9})));
  EXPECT_EQ(w.size, SizeHint::exact(3));
  EXPECT_EQ(w.toVector().toVector(), (std::vector<bool>{true, true, false}));
}

}  // namespace
