// The store transformer: positions and lookups, the laziness of its fields, extend and
// duplicate, how positions combine, lower and cohoist; a store mapped or extended many times
// over dropped with constant stack.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "qxbase/Monoids.hpp"
#include "support/SmallStack.hpp"

namespace C = Control::Comonad;
namespace St = Control::Comonad::Trans::Store;
using base::Hole;

namespace {

using Add = base::Additive<int>;
using StoreI = St::StoreT<int, base::Identity<Hole>, int>;

// f(q) = 100 + q, logging every call.
StoreI hundred(int p, std::vector<int>* log = nullptr) {
  return St::store(
      [log](int q) {
        if (log) log->push_back(q);
        return 100 + q;
      },
      p);
}

template <class X>
base::Lazy<X> failingField() {
  return base::Lazy<X>::defer([]() -> X { throw std::runtime_error("store field"); });
}

}  // namespace

TEST(StoreT, ReadsThroughTheIdentityWrapper) {
  std::vector<int> log;
  StoreI t = hundred(10, &log);
  EXPECT_EQ(C::extract(t), 110);
  EXPECT_EQ(St::pos(t), 10);
  EXPECT_EQ(St::peek(3, t), 103);
  EXPECT_EQ(St::peeks([](int p) { return p * 2; }, t), 120);
  log.clear();
  auto around = St::experiment([](int q) { return std::vector<int>{q - 1, q, q + 1}; }, t);
  EXPECT_EQ(around, (std::vector<int>{109, 110, 111}));
  EXPECT_EQ(log, (std::vector<int>{9, 10, 11}));
  auto [f, p] = St::runStore(t);
  EXPECT_EQ(f.force()(5), 105);
  EXPECT_EQ(p.force(), 10);
  auto [x, p2] = St::runStoreT(t);
  EXPECT_EQ(x.force().value(1), 101);
  EXPECT_EQ(p2.force(), 10);
  base::Identity<int> low = Control::Comonad::Trans::Class::lower(t);
  EXPECT_EQ(low.value, 110);
}

TEST(StoreT, SeekNeverReadsTheStore) {
  StoreI broken{failingField<StoreI::Inner>(), failingField<int>()};
  EXPECT_EQ(St::pos(St::seek(4, broken)), 4);
  EXPECT_THROW((void)C::extract(St::seek(4, broken)), std::runtime_error);
  int calls = 0;
  StoreI t = hundred(7);
  auto moved = St::seeks(
      [&calls](int p) {
        ++calls;
        return p + 1;
      },
      t);
  auto movedBroken = St::seeks([](int p) { return p; }, broken);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(St::pos(moved), 8);
  EXPECT_EQ(C::extract(moved), 108);
  EXPECT_EQ(calls, 1);
  EXPECT_THROW((void)St::pos(movedBroken), std::runtime_error);
  // seek shares the inner field.
  EXPECT_TRUE(base::identical(St::seek(1, broken).inner, broken.inner));
}

TEST(StoreT, MappingComposesAndKeepsThePosition) {
  StoreI t = hundred(2);
  auto m = base::fmap([](int v) { return std::to_string(v); }, t);
  EXPECT_EQ(C::extract(m), "102");
  EXPECT_EQ(St::peek(-1, m), "99");
  EXPECT_EQ(St::pos(m), 2);
  StoreI broken{failingField<StoreI::Inner>(), base::Lazy<int>(3)};
  auto c = base::as(std::string("k"), broken);
  EXPECT_EQ(St::pos(c), 3);
  EXPECT_THROW((void)C::extract(c), std::runtime_error);
  // as never calls the stored function.
  std::vector<int> log;
  EXPECT_EQ(C::extract(base::as('z', hundred(1, &log))), 'z');
  EXPECT_TRUE(log.empty());
}

TEST(StoreT, ExtendReadsTheStoreMovedToEachPosition) {
  StoreI t = hundred(5);
  auto sumAround = [](const StoreI& w) { return St::peek(St::pos(w) - 1, w) + C::extract(w); };
  auto e = C::extend(sumAround, t);
  EXPECT_EQ(C::extract(e), sumAround(t));
  for (int q : {-3, 0, 5, 9}) EXPECT_EQ(St::peek(q, e), sumAround(St::seek(q, t)));
  EXPECT_EQ(St::pos(e), 5);
  // extract (duplicate t) is t; reading the duplicate at q is t moved to q.
  auto d = C::duplicate(t);
  EXPECT_EQ(St::pos(C::extract(d)), 5);
  EXPECT_EQ(C::extract(C::extract(d)), 105);
  StoreI at8 = St::peek(8, d);
  EXPECT_EQ(St::pos(at8), 8);
  EXPECT_EQ(C::extract(at8), 108);
  EXPECT_EQ(C::extract(St::seek(8, t)), C::extract(at8));
}

TEST(StoreT, ExtendRecomputesWithoutMemoising) {
  int calls = 0;
  auto base0 = St::store(
      [&calls](int q) {
        ++calls;
        return q;
      },
      0);
  using S0 = decltype(base0);
  // Each step reads two neighbours: k steps reach the original function 2^k times.
  auto step = [](const S0& w) { return St::peek(St::pos(w) - 1, w) + St::peek(St::pos(w) + 1, w); };
  S0 w = base0;
  for (int k = 0; k < 6; ++k) w = C::extend(step, w);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(C::extract(w), 0);
  EXPECT_EQ(calls, 64);
  EXPECT_EQ(C::extract(w), 0);
  EXPECT_EQ(calls, 128);
}

TEST(StoreT, PositionsCombineUnderApAndCoApply) {
  using SA = St::StoreT<Add, base::Identity<Hole>, int>;
  using SF = St::StoreT<Add, base::Identity<Hole>, base::Fn<int(int)>>;
  SF f = St::store([](Add q) { return base::Fn<int(int)>([q](int x) { return x * q.value; }); },
                   Add{1});
  SA g = St::store([](Add q) { return q.value + 100; }, Add{2});
  auto r = base::ap(f, g);
  EXPECT_EQ(St::pos(r).value, 3);
  EXPECT_EQ(C::extract(r), 3 * 103);
  EXPECT_EQ(St::peek(Add{10}, r), 10 * 110);
  auto c = C::coApply(f, g);
  EXPECT_EQ(St::pos(c).value, 3);
  EXPECT_EQ(C::extract(c), 3 * 103);
  auto p = base::pure<St::StoreT<Add, base::Identity<Hole>, Hole>>(std::string("v"));
  EXPECT_EQ(St::pos(p).value, 0);
  EXPECT_EQ(St::peek(Add{42}, p), "v");
  auto lifted = base::liftA2([](int a, int b) { return a - b; }, g, g);
  EXPECT_EQ(St::pos(lifted).value, 4);
  EXPECT_EQ(C::extract(lifted), 0);
}

TEST(StoreT, TextPositionsPutTheFirstArgumentFirst) {
  using SS = St::StoreT<std::string, base::Identity<Hole>, std::size_t>;
  SS a = St::store([](const std::string& q) { return q.size(); }, std::string("ab"));
  SS b = St::store([](const std::string& q) { return q.size() * 10; }, std::string("c"));
  EXPECT_EQ(St::pos(base::apRight(a, b)), "abc");
  EXPECT_EQ(St::pos(base::apLeft(b, a)), "cab");
  EXPECT_EQ(St::pos(C::coApplyRight(a, b)), "abc");
  EXPECT_EQ(St::pos(C::coApplyLeft(b, a)), "cab");
  // @> and *> keep the second side's function, <@ and <* the first's.
  EXPECT_EQ(C::extract(C::coApplyRight(a, b)), 30u);
  EXPECT_EQ(C::extract(C::coApplyLeft(a, b)), 3u);
  EXPECT_EQ(C::extract(base::apRight(a, b)), 30u);
  EXPECT_EQ(C::extract(base::apLeft(a, b)), 3u);
}

TEST(StoreT, SequencingNeverCallsTheDroppedSide) {
  using SS = St::StoreT<std::string, base::Identity<Hole>, int>;
  SS good =
      St::store([](const std::string& q) { return static_cast<int>(q.size()); }, std::string("x"));
  SS bad = St::store([](const std::string&) -> int { throw std::runtime_error("dropped side"); },
                     std::string("y"));
  EXPECT_EQ(C::extract(C::coApplyRight(bad, good)), 2);
  EXPECT_EQ(C::extract(C::coApplyLeft(good, bad)), 2);
  EXPECT_EQ(C::extract(base::apRight(bad, good)), 2);
  EXPECT_EQ(C::extract(base::apLeft(good, bad)), 2);
  // Combining defers both fields.
  SS broken{failingField<SS::Inner>(), failingField<std::string>()};
  auto r = C::coApply(
      base::fmap([](int) { return base::Fn<int(int)>([](int x) { return x; }); }, broken), good);
  EXPECT_THROW((void)St::pos(r), std::runtime_error);
}

TEST(StoreT, OverANonEmptyInnerComonad) {
  using SN = St::StoreT<int, base::NonEmpty<Hole>, int>;
  using F = base::Fn<int(int)>;
  base::NonEmpty<F> fs(F([](int q) { return q; }),
                       base::List<F>::fromVector({F([](int q) { return q * 10; })}));
  SN t{fs, 4};
  EXPECT_EQ(C::extract(t), 4);
  auto low = Control::Comonad::Trans::Class::lower(t);
  EXPECT_EQ(low.toList().toVector(), (std::vector<int>{4, 40}));
  // extend refocuses the inner list too: its second position reads the second function.
  auto e = C::extend([](const SN& w) { return C::extract(w) + 1; }, t);
  auto inner = e.inner.force().toList().toVector();
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(inner[0](2), 3);
  EXPECT_EQ(inner[1](2), 21);
  auto h = Control::Comonad::Hoist::Class::cohoist(
      [](const base::NonEmpty<F>& n) { return base::Identity<F>{n.toList().toVector()[1]}; }, t);
  static_assert(std::is_same_v<decltype(h), StoreI>);
  EXPECT_EQ(C::extract(h), 40);
  EXPECT_EQ(St::pos(h), 4);
}

// A store mapped, or extended with a rule, a hundred thousand times over and dropped unread:
// its function is a chain of deferred compositions, each link holding the one before and its
// own copy of the caller's function, and dropping it keeps those copies pending while the
// rest of the chain is freed. The release uses constant stack: on a marked 256 KiB stack it
// touches less than 16 KiB.
TEST(StoreT, AStoreMappedOrExtendedAHundredThousandTimesDropsWithConstantStack) {
  constexpr int times = 100'000;
  testsupport::expectStackBelow(std::size_t(16) << 10, std::size_t(256) << 10,
                                {
                                    {"w = fmap(f, w)",
                                     [] {
                                       StoreI w = hundred(0);
                                       for (int i = 0; i < times; ++i)
                                         w = base::fmap([i](int x) { return x + i; }, w);
                                     }},
                                    {"w = extend(rule, w)",
                                     [] {
                                       StoreI w = hundred(0);
                                       for (int i = 0; i < times; ++i)
                                         w = C::extend(
                                             [i](const StoreI& v) { return C::extract(v) + i; }, w);
                                     }},
                                });
}
