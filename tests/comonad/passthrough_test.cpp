// The three capabilities on the three transformers: each transformer answers its own and
// passes the other two to the comonad it wraps. Reached through the public modules.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Control/Comonad/Env.hpp"
#include "Control/Comonad/Identity.hpp"
#include "Control/Comonad/Store.hpp"
#include "Control/Comonad/Trans/Identity.hpp"
#include "Control/Comonad/Traced.hpp"

namespace Env = Control::Comonad::Env;
namespace Store = Control::Comonad::Store;
namespace Traced = Control::Comonad::Traced;
using base::Hole;

namespace passthroughtest {
// A monoid of text that counts its combinations, to see that trace combines nothing.
struct Tally {
  std::string s;
  // Shared by all Tally values and not reset by anything but the test that reads it, which must
  // zero it first.
  static inline int combined = 0;
  // Compares only the text, since a static member is no part of the value.
  friend bool operator==(const Tally&, const Tally&) = default;
};
}  // namespace passthroughtest

using passthroughtest::Tally;

// Specialisations must be declared before the first use that would instantiate them, so both stand
// ahead of the tests.
template <>
struct base::Semigroup<Tally> : base::SemigroupDefaults<Tally> {
  static Tally sappend(const Tally& a, const Tally& b) {
    ++Tally::combined;
    return {a.s + b.s};
  }
};
template <>
struct base::Monoid<Tally> : base::MonoidDefaults<Tally> {
  static Tally mempty() { return {}; }
  static Tally mappend(const Tally& a, const Tally& b) {
    // Goes through sappend so that a combination made through either interface is counted once.
    return base::Semigroup<Tally>::sappend(a, b);
  }
};

namespace {

template <class X>
base::Lazy<X> failing() {
  // The return type is spelled out because the body only throws; left to deduction it would be
  // void.
  return base::Lazy<X>::defer([]() -> X { throw std::runtime_error("not to be read"); });
}
// The function counterpart of failing: it can be stored and passed around, and throws only when
// called.
template <class X, class S>
base::Fn<X(S)> failingFn() {
  return base::Fn<X(S)>([](S) -> X { throw std::runtime_error("not to be called"); });
}

using Pair = std::pair<std::string, Hole>;
using StoreI = Store::StoreT<int, base::Identity<Hole>, int>;

// A store whose value at any position q is 100 + q, so results show which position was read:
// hundredAt(7) extracts 107.
StoreI hundredAt(int p) {
  return Store::store([](int q) { return 100 + q; }, p);
}

}  // namespace

TEST(PassThrough, AskOfEnvTIsItsOwnEnvironment) {
  using EP = Env::EnvT<std::string, Pair, int>;
  // Both layers carry an environment. The outermost one answers, and the inner one is reached only
  // after lower removes the outer layer.
  EP t{std::string("outer"), std::pair<std::string, int>("inner", 1)};
  EXPECT_EQ(Env::ask(t), "outer");
  EXPECT_EQ(Env::asks([](const std::string& e) { return e.size(); }, t), 5u);
  EXPECT_EQ(Env::ask(Env::lower(t)), "inner");
  // No layer of StoreI holds an environment, so the concept must reject it instead of failing
  // inside ask.
  static_assert(!Env::ComonadEnvType<StoreI>);
}

TEST(PassThrough, AskThroughStoreTAndTracedTReadsNoValue) {
  using SP = Store::StoreT<int, Pair, int>;
  // Both the stored function and the position throw when used, so ask passes only if it touches
  // neither and goes straight to the pair's string.
  SP s{std::pair<std::string, base::Fn<int(int)>>("env", failingFn<int, int>()), failing<int>()};
  EXPECT_EQ(Env::ask(s), "env");
  using TP = Traced::TracedT<std::string, Pair, int>;
  TP t{std::pair<std::string, base::Fn<int(std::string)>>("env2", failingFn<int, std::string>())};
  EXPECT_EQ(Env::ask(t), "env2");
  // Over an inner EnvT: the inner environment.
  using SE = Store::StoreT<int, Env::EnvT<std::string, base::Identity<Hole>, Hole>, int>;
  // The store's function sits inside the inner EnvT as its value. Asking finds "deep" there, and
  // extracting applies the function to position 4.
  SE se{Env::env(std::string("deep"), base::Fn<int(int)>([](int q) { return q; })), 4};
  EXPECT_EQ(Env::ask(se), "deep");
  EXPECT_EQ(Control::Comonad::extract(se), 4);
}

TEST(PassThrough, StoreThroughEnvT) {
  using ES = Env::EnvT<std::string, Store::StoreT<int, base::Identity<Hole>, Hole>, int>;
  // Kept as a named cell so that later checks can tell whether a moved store still holds this very
  // cell or a new one.
  base::Lazy<std::string> e = base::Lazy<std::string>::defer([] { return std::string("e"); });
  ES t{e, hundredAt(7)};
  EXPECT_EQ(Store::pos(t), 7);
  EXPECT_EQ(Store::peek(1, t), 101);
  // The function is applied to the current position: 7 * 2 = 14, read as 114.
  EXPECT_EQ(Store::peeks([](int p) { return p * 2; }, t), 114);
  // Positions 7 and 7 + 3 are read in the order of the returned vector.
  EXPECT_EQ(Store::experiment(
                [](int p) {
                  return std::vector<int>{p, p + 3};
                },
                t),
            (std::vector<int>{107, 110}));
  // Seeking rebuilds only the store below; the environment cell is carried over as it is. The
  // original t stays at 7, as the later checks rely on.
  ES moved = Store::seek(3, t);
  EXPECT_TRUE(base::identical(moved.environment, e));
  EXPECT_EQ(Store::pos(moved), 3);
  EXPECT_EQ(Control::Comonad::extract(moved), 103);
  ES moved2 = Store::seeks([](int p) { return p - 10; }, t);
  EXPECT_TRUE(base::identical(moved2.environment, e));
  EXPECT_EQ(Store::pos(moved2), -3);
  // The lower variants read the store directly under the EnvT, and so agree with pos and peek
  // here.
  EXPECT_EQ(Store::lowerPos(t), 7);
  EXPECT_EQ(Store::lowerPeek(2, t), 102);
}

TEST(PassThrough, StoreThroughTracedTReadsAtMempty) {
  using F = base::Fn<int(std::string)>;
  using TS = Traced::TracedT<std::string, Store::StoreT<int, base::Identity<Hole>, Hole>, int>;
  std::vector<std::string> seen;
  // Each position holds a function of the trace with value q * 10 + length, so the tens show the
  // position and the units the trace length. Both lambdas refer to seen, which must outlive the
  // store.
  auto inner = Store::store(
      [&seen](int q) {
        return F([q, &seen](std::string m) {
          seen.push_back(m);
          return q * 10 + static_cast<int>(m.size());
        });
      },
      5);
  TS t{inner};
  EXPECT_EQ(Store::pos(t), 5);
  // Asking for the position must not call the wrapped function.
  EXPECT_TRUE(seen.empty());
  // The value at position 2 is itself a function; it is read at the empty string, giving 2 * 10 +
  // 0. The record below confirms that one read.
  EXPECT_EQ(Store::peek(2, t), 20);
  EXPECT_EQ(seen, std::vector<std::string>{""});
  // The position 5 becomes 6 and is read at the empty string, giving 60.
  EXPECT_EQ(Store::peeks([](int p) { return p + 1; }, t), 60);
  EXPECT_EQ(Store::experiment(
                [](int p) {
                  return std::vector<int>{p - 1, p};
                },
                t),
            (std::vector<int>{40, 50}));
  TS moved = Store::seek(9, t);
  EXPECT_EQ(Store::pos(moved), 9);
  // Moving the position leaves the trace open: at 9 the string "ab" gives 9 * 10 + 2.
  EXPECT_EQ(Traced::trace(std::string("ab"), moved), 92);
  EXPECT_EQ(Store::pos(Store::seeks([](int p) { return -p; }, t)), -5);
  EXPECT_EQ(Store::lowerPos(t), 5);
  EXPECT_EQ(Store::lowerPeek(3, t), 30);
  // pos reads no value.
  using TB = Traced::TracedT<std::string, Store::StoreT<int, base::Identity<Hole>, Hole>, int>;
  // The store's function throws if called, so pos can succeed only by reading the position alone.
  TB broken{Store::StoreT<int, base::Identity<Hole>, F>{
      base::Identity<base::Fn<F(int)>>{failingFn<F, int>()}, 6}};
  EXPECT_EQ(Store::pos(broken), 6);
}

TEST(PassThrough, StoreTAnswersItsOwn) {
  StoreI t = hundredAt(4);
  EXPECT_EQ(Store::pos(t), 4);
  EXPECT_EQ(Store::peek(0, t), 100);
  EXPECT_EQ(Store::pos(Store::seek(8, t)), 8);
  // The same calls as through the wrappers, now on a bare store: 4 + 1 is read as 105, and the
  // experiment below reads positions 3 and 5.
  EXPECT_EQ(Store::peeks([](int p) { return p + 1; }, t), 105);
  EXPECT_EQ(Store::pos(Store::seeks([](int p) { return p + 2; }, t)), 6);
  EXPECT_EQ(Store::experiment(
                [](int p) {
                  return std::vector<int>{p - 1, p + 1};
                },
                t),
            (std::vector<int>{103, 105}));
}

TEST(PassThrough, TraceOfTracedTAppliesTheFunctionToTheArgumentItself) {
  std::vector<std::string> seen;
  auto t = Traced::traced<Tally>([&seen](const Tally& m) {
    seen.push_back(m.s);
    return m.s.size();
  });
  // The counter is static, so it is cleared right before the call being measured.
  Tally::combined = 0;
  EXPECT_EQ(Traced::trace(Tally{"abc"}, t), 3u);
  EXPECT_EQ(seen, std::vector<std::string>{"abc"});
  // Joining the argument with an empty Tally would give the same text and length, so only this
  // count shows that no combination took place.
  EXPECT_EQ(Tally::combined, 0);
  // traces first reads the value at the empty Tally, which is 0. The function turns that into a
  // Tally of 0 + 2 characters, and tracing there gives 2.
  EXPECT_EQ(Traced::traces([](std::size_t n) { return Tally{std::string(n + 2, 'x')}; }, t), 2u);
}

TEST(PassThrough, TraceThroughEnvTAndStoreT) {
  using F = base::Fn<std::string(std::string)>;
  F angle([](std::string m) { return "<" + m + ">"; });
  // EnvT over a function from a monoid and over a TracedT.
  using EF = Env::EnvT<int, base::Fn<Hole(std::string)>, std::string>;
  // EnvT has no trace of its own and hands the argument to what it wraps: a plain function here, a
  // TracedT in the next case.
  EF ef{1, angle};
  EXPECT_EQ(Traced::trace(std::string("q"), ef), "<q>");
  using ET = Env::EnvT<int, Traced::TracedT<std::string, base::Identity<Hole>, Hole>, std::string>;
  ET et{2, Traced::traced(angle)};
  EXPECT_EQ(Traced::trace(std::string("r"), et), "<r>");
  // StoreT over a function from a monoid: the function at the trace, read at the position.
  using SF = Store::StoreT<int, base::Fn<Hole(std::string)>, std::string>;
  using G = base::Fn<std::string(int)>;
  // The trace is supplied first and yields a function of the position, which is then applied to 3:
  // "s" gives "s@3". Extraction uses the empty string as the trace, which leaves "@3".
  SF sf{base::Fn<G(std::string)>(
            [](std::string m) { return G([m](int q) { return m + "@" + std::to_string(q); }); }),
        3};
  EXPECT_EQ(Traced::trace(std::string("s"), sf), "s@3");
  EXPECT_EQ(Control::Comonad::extract(sf), "@3");
  // Neither StoreT nor Identity takes a trace, so the concept must be false.
  static_assert(!Traced::ComonadTracedType<StoreI>);
}

TEST(PassThrough, IdentityModulesReexport) {
  Control::Comonad::Identity::Identity<int> i{3};
  EXPECT_EQ(Control::Comonad::Identity::extract(i), 3);
  // Passing i, made with the type from the public module, into a wrapper over base::Identity
  // compiles only if the two types fit together.
  Control::Comonad::Trans::Identity::IdentityT<base::Identity<Hole>, int> it{i};
  EXPECT_EQ(Control::Comonad::extract(it), 3);
  EXPECT_EQ(Env::extract(Env::env(1, 2)), 2);
  EXPECT_EQ(Store::extract(hundredAt(1)), 101);
}

// Three layers in each order: every capability is reached whichever layer holds it.
TEST(PassThrough, ThreeLayersReachEveryCapability) {
  using Fi = base::Fn<int(int)>;
  using Fs = base::Fn<int(std::string)>;
  // The cast to int keeps the sums below in int. All three stacks compute q * 100 + size(m), so
  // the hundreds show the position and the rest the trace length.
  auto size = [](const std::string& m) { return static_cast<int>(m.size()); };

  using TI = Traced::TracedT<std::string, base::Identity<Hole>, Hole>;
  using SI = Store::StoreT<int, base::Identity<Hole>, Hole>;
  using EI = Env::EnvT<std::string, base::Identity<Hole>, Hole>;

  // EnvT over StoreT over TracedT.
  auto tracedFns = Traced::traced<std::string>(
      [size](const std::string& m) { return Fi([m, size](int q) { return q * 100 + size(m); }); });
  using EST = Env::EnvT<std::string, Store::StoreT<int, TI, Hole>, int>;
  EST a{std::string("envA"), Store::StoreT<int, TI, int>{tracedFns, 5}};
  EXPECT_EQ(Env::ask(a), "envA");
  EXPECT_EQ(Store::pos(a), 5);
  // Trace "ab" at position 5 gives 5 * 100 + 2. Extraction on the next line uses the empty trace
  // and gives 500.
  EXPECT_EQ(Traced::trace(std::string("ab"), a), 502);
  EXPECT_EQ(Env::extract(a), 500);
  EXPECT_EQ(Store::pos(Store::seek(7, a)), 7);

  // TracedT over EnvT over StoreT.
  auto storeFns = Store::store(
      [size](int q) { return Fs([q, size](std::string m) { return q * 100 + size(m); }); }, 3);
  using TES = Traced::TracedT<std::string, Env::EnvT<std::string, SI, Hole>, int>;
  // With TracedT outermost, the store's values are functions of the trace, so storeFns takes the
  // position first and the string second.
  TES b{Env::EnvT<std::string, SI, Fs>{std::string("envB"), storeFns}};
  EXPECT_EQ(Env::ask(b), "envB");
  EXPECT_EQ(Store::pos(b), 3);
  EXPECT_EQ(Traced::trace(std::string("xyz"), b), 303);
  // Peeking at 4 reads the function found there at the empty string, so nothing is added to 400.
  EXPECT_EQ(Store::peek(4, b), 400);

  // StoreT over TracedT over EnvT.
  auto envFns = Env::env(std::string("envC"), base::Fn<Fi(std::string)>([size](std::string m) {
                           return Fi([m, size](int q) { return q * 100 + size(m); });
                         }));
  using STE = Store::StoreT<int, Traced::TracedT<std::string, EI, Hole>, int>;
  // With StoreT outermost the nesting is reversed: the value under the trace is a function of the
  // position, so envFns takes the string first.
  STE c{Traced::TracedT<std::string, EI, Fi>{envFns}, 2};
  EXPECT_EQ(Env::ask(c), "envC");
  EXPECT_EQ(Store::pos(c), 2);
  EXPECT_EQ(Traced::trace(std::string("q"), c), 201);
  // The empty trace is used again, so position 9 gives exactly 900.
  EXPECT_EQ(Store::peek(9, c), 900);
}
