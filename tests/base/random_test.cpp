#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "qxbase/List.hpp"
#include "qxbase/Random.hpp"
#include "support/Faults.hpp"
#include "support/Property.hpp"

namespace {

// A pure generator that replays a fixed list of words; pos counts the draws made.
struct Script {
  std::shared_ptr<const std::vector<std::uint64_t>> words;
  std::size_t pos = 0;
  static Script of(std::vector<std::uint64_t> ws) {
    return {std::make_shared<const std::vector<std::uint64_t>>(std::move(ws)), 0};
  }
};

// Like Script, but its native draw is 32 bits wide and a 64-bit draw takes two of them.
struct Script32 {
  std::shared_ptr<const std::vector<std::uint32_t>> words;
  std::size_t pos = 0;
};

// Counts up: each draw is the state, the next generator its successor.
struct Counter {
  std::uint64_t n = 0;
};

// Counts up like Counter, but its state is a faults::Val: every copy and move of the
// generator is a Copy point of the failure fixture, and none of them is noexcept.
struct ThrowingMoveGen {
  faults::Val n;
};

// A value whose range draw ignores the range.
struct Token {
  std::uint64_t w;
  bool operator==(const Token&) const = default;
};

}  // namespace

template <>
struct base::RandomGen<Script> {
  static std::pair<std::uint64_t, Script> genWord64(const Script& g) {
    return {g.words->at(g.pos), Script{g.words, g.pos + 1}};
  }
  static std::pair<Script, Script> splitGen(const Script& g) {
    return {Script{g.words, g.pos + 1}, Script{g.words, g.pos + 2}};
  }
};

template <>
struct base::RandomGen<Counter> {
  static std::pair<std::uint64_t, Counter> genWord64(const Counter& g) {
    return {g.n, Counter{g.n + 1}};
  }
  static std::pair<Counter, Counter> splitGen(const Counter& g) { return {g, g}; }
};

template <>
struct base::RandomGen<ThrowingMoveGen> {
  static std::pair<std::uint64_t, ThrowingMoveGen> genWord64(const ThrowingMoveGen& g) {
    return {static_cast<std::uint64_t>(g.n.value()), ThrowingMoveGen{faults::Val(g.n.value() + 1)}};
  }
  static std::pair<ThrowingMoveGen, ThrowingMoveGen> splitGen(const ThrowingMoveGen& g) {
    return {g, g};
  }
};

template <>
struct base::RandomGen<Script32> {
  static std::pair<std::uint32_t, Script32> genWord32(const Script32& g) {
    return {g.words->at(g.pos), Script32{g.words, g.pos + 1}};
  }
  static std::pair<std::uint64_t, Script32> genWord64(const Script32& g) {
    auto [a, g1] = genWord32(g);
    auto [b, g2] = genWord32(g1);
    return {(std::uint64_t{a} << 32) | b, g2};
  }
  static std::pair<Script32, Script32> splitGen(const Script32& g) { return {g, g}; }
};

template <>
struct base::Uniform<Token> {
  template <base::StatefulGenType S>
  static Token uniformM(S& s) {
    return Token{base::uniformWord64(s)};
  }
};
template <>
struct base::Random<Token> : base::RandomDefaults<Token> {
  template <base::RandomGenType G>
  static std::pair<Token, G> randomR(const std::pair<Token, Token>&, G g) {
    return random(std::move(g));
  }
};

namespace {

static_assert(base::StatefulGenType<std::mt19937_64>);
static_assert(base::StatefulGenType<base::StateGen<Script>>);
static_assert(std::uniform_random_bit_generator<base::StateGen<Script>>);
static_assert(!base::StatefulGenType<std::mt19937>);  // 32-bit results do not qualify
static_assert(base::RandomGenType<Script>);
static_assert(!base::RandomGenType<int>);

constexpr std::uint64_t ones = ~std::uint64_t{0};

TEST(Random, EngineServesAsStatefulGenerator) {
  std::mt19937_64 a(42), b(42);
  EXPECT_EQ(base::uniformWord64(a), b());
  EXPECT_EQ(base::uniformWord32(a), static_cast<std::uint32_t>(b()));
  EXPECT_EQ(base::uniformM<std::uint64_t>(a), b());
  EXPECT_EQ(a, b);
}

TEST(Random, StateGenThreadsThePureGenerator) {
  auto [ws, g] = base::runStateGen(Script::of({10, 20, 30}), [](auto& s) {
    std::vector<std::uint64_t> out;
    out.push_back(base::uniformWord64(s));
    out.push_back(base::uniformWord64(s));
    return out;
  });
  EXPECT_EQ(ws, (std::vector<std::uint64_t>{10, 20}));
  EXPECT_EQ(g.pos, 2u);

  // A 32-bit draw uses the generator's own 32-bit draw when it has one.
  auto words =
      std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{1, 2, 3});
  base::StateGen<Script32> s(Script32{words, 0});
  EXPECT_EQ(base::uniformWord32(s), 1u);
  EXPECT_EQ(s.generator().pos, 1u);
  EXPECT_EQ(base::uniformWord64(s), (std::uint64_t{2} << 32) | 3);
  EXPECT_EQ(s.generator().pos, 3u);

  // Without one, it is the low half of a 64-bit draw.
  base::StateGen<Script> t(Script::of({0x1234567887654321ULL}));
  EXPECT_EQ(base::uniformWord32(t), 0x87654321u);
}

// A generator whose copy or move throws is handed back as safely as it moves: the failure
// reaches the caller, who keeps the generator given; nothing is left behind.
TEST(Random, AGeneratorWhoseMoveThrowsFailsCleanly) {
  const ThrowingMoveGen g{faults::Val(5)};
  const int injected = faults::forEachFailure(
      faults::Point::Copy, [] { return 0; },
      [&](int) {
        return base::runStateGen(g, [](auto& s) {
          const std::uint64_t a = base::uniformWord64(s);
          return a + base::uniformWord64(s);
        });
      },
      [&](int) { EXPECT_EQ(g.n.value(), 5); },
      [&](int, const std::pair<std::uint64_t, ThrowingMoveGen>& r) {
        EXPECT_EQ(r.first, 11u);
        EXPECT_EQ(r.second.n.value(), 7);
        EXPECT_EQ(g.n.value(), 5);
      });
  EXPECT_GT(injected, 0);
  // Handing out the generator is noexcept exactly when its move is.
  EXPECT_FALSE(noexcept(std::declval<base::StateGen<ThrowingMoveGen>>().generator()));
  EXPECT_TRUE(noexcept(std::declval<base::StateGen<Counter>>().generator()));
}

TEST(Random, StateGenSplitKeepsOneHalf) {
  base::StateGen<Script> s(Script::of({}));
  Script out = s.split();
  EXPECT_EQ(out.pos, 2u);
  EXPECT_EQ(s.generator().pos, 1u);
}

TEST(Random, StdDistributionsDrawThroughStateGen) {
  base::StateGen<Script> s(Script::of({0, ones, 0x8000000000000000ULL}));
  std::uniform_int_distribution<std::uint64_t> full(0, ones);
  EXPECT_EQ(full(s), 0u);
  EXPECT_EQ(full(s), ones);
  EXPECT_EQ(full(s), 0x8000000000000000ULL);
}

struct RangeCase {
  std::int64_t lo, hi;
  std::vector<std::uint64_t> words;
  std::int64_t expected;
  std::size_t draws;
};

TEST(Random, IntegerRangesByMaskAndRejection) {
  const std::int64_t mn = std::numeric_limits<std::int64_t>::min();
  const std::int64_t mx = std::numeric_limits<std::int64_t>::max();
  const std::vector<RangeCase> cases = {
      {0, 5, {7, 13, 2}, 5, 2},   // mask 7: 7 is rejected, 13 & 7 = 5 kept
      {5, 0, {7, 13, 2}, 5, 2},   // bounds in either order
      {-3, 3, {0xff, 6}, 3, 2},   // r = 6, mask 7
      {4, 4, {1, 3, 2}, 4, 3},    // r = 0, mask 1: draws until an even word
      {mn, mx, {5}, mn + 5, 1},   // the full range takes the draw itself
      {-1, mx, {ones, 5}, 4, 2},  // r = 2^63, mask all ones: all ones is rejected
  };
  for (const auto& c : cases) {
    auto [x, g] = base::randomR<std::int64_t>({c.lo, c.hi}, Script::of(c.words));
    EXPECT_EQ(x, c.expected) << c.lo << ".." << c.hi;
    EXPECT_EQ(g.pos, c.draws) << c.lo << ".." << c.hi;
  }
}

TEST(Random, NarrowIntegersTakeOne32BitDraw) {
  auto words = std::make_shared<const std::vector<std::uint32_t>>(
      std::vector<std::uint32_t>{0xfffffff9u, 0x80000001u});
  auto [x, g] = base::randomR<std::int8_t>({-128, 127}, Script32{words, 0});
  EXPECT_EQ(x, -128 + 0xf9);
  EXPECT_EQ(g.pos, 1u);
  auto [y, g2] = base::random<std::uint16_t>(g);
  EXPECT_EQ(y, 1u);
  EXPECT_EQ(g2.pos, 2u);
}

QX_PROPERTY(Random, IntegerRangeStaysWithinBounds) {
  const auto a = *rc::gen::arbitrary<std::int64_t>();
  const auto b = *rc::gen::arbitrary<std::int64_t>();
  const auto seed = *rc::gen::arbitrary<std::uint64_t>();
  std::mt19937_64 e(seed);
  for (int i = 0; i < 20; ++i) {
    const auto x = base::uniformRM<std::int64_t>({a, b}, e);
    RC_ASSERT(x >= std::min(a, b));
    RC_ASSERT(x <= std::max(a, b));
  }
  const auto u = base::uniformRM<std::uint8_t>(
      {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)}, e);
  RC_ASSERT(u >= std::min(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)));
  RC_ASSERT(u <= std::max(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)));
}

TEST(Random, SmallRangeHitsEveryValueEvenly) {
  std::mt19937_64 e(7);
  std::vector<int> counts(6);
  for (int i = 0; i < 60000; ++i)
    ++counts.at(static_cast<std::size_t>(base::uniformRM<int>({1, 6}, e) - 1));
  for (int c : counts) {
    EXPECT_GT(c, 9500);
    EXPECT_LT(c, 10500);
  }
}

TEST(Random, FloatingDraws) {
  EXPECT_EQ(base::random<double>(Script::of({ones})).first, 1.0 - 0x1.0p-53);
  EXPECT_EQ(base::random<double>(Script::of({0x7ff})).first, 0.0);
  EXPECT_EQ(base::random<double>(Script::of({0x800})).first, 0x1.0p-53);
  EXPECT_EQ(base::random<float>(Script::of({0xffffffffULL})).first, 1.0f - 0x1.0p-24f);
  EXPECT_EQ(base::random<float>(Script::of({0xffffffff000000ffULL})).first, 0.0f);

  EXPECT_EQ(base::randomR<double>({2.0, 4.0}, Script::of({0})).first, 2.0);
  EXPECT_EQ(base::randomR<double>({4.0, 2.0}, Script::of({0})).first, 4.0);
  const double top = base::randomR<double>({2.0, 4.0}, Script::of({ones})).first;
  EXPECT_LE(top, 4.0);  // the range is closed
  EXPECT_GT(top, 3.9999999);
  // The extreme finite range does not overflow.
  const double big = std::numeric_limits<double>::max();
  const double mid = base::randomR<double>({-big, big}, Script::of({ones >> 1})).first;
  EXPECT_TRUE(std::isfinite(mid));
  // Equal bounds: no draw.
  auto [same, g] = base::randomR<double>({1.5, 1.5}, Script::of({}));
  EXPECT_EQ(same, 1.5);
  EXPECT_EQ(g.pos, 0u);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(base::randomR<double>({0.0, inf}, Script::of({3})).first, inf);
  EXPECT_TRUE(std::isnan(base::randomR<double>({-inf, inf}, Script::of({3})).first));
}

QX_PROPERTY(Random, DoubleRangeStaysWithinBounds) {
  const auto a = *rc::gen::arbitrary<double>();
  const auto b = *rc::gen::arbitrary<double>();
  const auto w = *rc::gen::arbitrary<std::uint64_t>();
  RC_PRE(std::isfinite(a) && std::isfinite(b));
  const double x = base::randomR<double>({a, b}, Script::of({w})).first;
  RC_ASSERT(x >= std::min(a, b));
  RC_ASSERT(x <= std::max(a, b));
}

TEST(Random, TypeMayReplaceItsRangeDraw) {
  const Script g = Script::of({11, 22});
  auto [a, ga] = base::random<Token>(g);
  auto [b, gb] = base::randomR<Token>({Token{1}, Token{2}}, g);
  EXPECT_EQ(a, Token{11});
  EXPECT_EQ(b, a);
  EXPECT_EQ(ga.pos, gb.pos);
}

TEST(Random, RandomsAreDrawnAsTheyAreRead) {
  // Nothing is drawn before the sequence is read: the script holds only three words, and
  // reading a fourth would fail.
  const base::List<std::uint64_t> xs = base::randoms<std::uint64_t>(Script::of({7, 8, 9}));
  EXPECT_EQ(xs.take(3).toVector(), (std::vector<std::uint64_t>{7, 8, 9}));
  EXPECT_THROW((void)xs.drop(3).head(), std::out_of_range);

  const auto rs = base::randomRs<std::uint64_t>({0, 5}, Script::of({7, 13, 2, 6, 1}));
  EXPECT_EQ(rs.take(3).toVector(), (std::vector<std::uint64_t>{5, 2, 1}));  // 7 and 6 rejected

  // A type's own range draw is what randomRs repeats.
  const auto ts = base::randomRs<Token>({Token{1}, Token{2}}, Script::of({4, 5}));
  EXPECT_EQ(ts.take(2).toVector(), (std::vector<Token>{Token{4}, Token{5}}));
}

TEST(Random, LongRandomsWalkAndDropInConstantStack) {
  std::uint64_t expected = 0, sum = 0;
  const auto xs = base::randoms<std::uint64_t>(Counter{}).take(1000000);
  for (std::uint64_t x : xs) {
    EXPECT_EQ(x, expected++);
    sum += x;
  }
  EXPECT_EQ(sum, 999999ULL * 1000000ULL / 2);
}

}  // namespace
