// The capability interfaces: environment, store (over a small store fixture), traces, and
// the IdentityT layer's lower and cohoist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Env/Class.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Store/Class.hpp"
#include "Control/Comonad/Traced/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"

namespace C = Control::Comonad;
namespace Env = Control::Comonad::Env::Class;
namespace Store = Control::Comonad::Store::Class;
namespace Traced = Control::Comonad::Traced::Class;
namespace Trans = Control::Comonad::Trans::Class;
namespace Hoist = Control::Comonad::Hoist::Class;
using base::Hole;

namespace comonadtest {
// A store: a function from positions to values and the focused position. It writes only pos
// and peek, so its seek, seeks, peeks and experiment are the defaults.
template <class S, class A>
struct Board {
  // Gives the value at a position. It is called again on each read, which is what lets a test
  // count and order the reads.
  base::Fn<A(S)> at;
  // The focused position. Moving the focus makes a new board over the same function.
  S here;
};
}  // namespace comonadtest

using comonadtest::Board;

template <class S, class A>
struct base::Functor<Board<S, A>> : base::FunctorDefaults<Board<S, A>> {
  // Maps the function's results with f and keeps the focus. The new element type is taken from the
  // mapped function, so f may change the type.
  template <class F>
  static auto fmap(F&& f, const Board<S, A>& b) {
    auto g = base::fmap(std::forward<F>(f), b.at);
    return Board<S, base::ElementOf<decltype(g)>>{g, b.here};
  }
};
template <class S, class A>
struct Control::Comonad::Comonad<Board<S, A>> : Control::Comonad::ComonadDefaults<Board<S, A>> {
  static A extract(const Board<S, A>& b) { return b.at(b.here); }
  // The value at s is this same board focused on s. The outer focus stays, so extracting from the
  // result gives back the original board.
  static Board<S, Board<S, A>> duplicate(const Board<S, A>& b) {
    // Copied so that the lambda owns the function and does not refer to b, which may be gone when
    // the result is read.
    auto at = b.at;
    return {base::Fn<Board<S, A>(S)>([at](S s) { return Board<S, A>{at, s}; }), b.here};
  }
};
template <class S, class A>
struct Control::Comonad::Store::Class::ComonadStore<Board<S, A>>
    : Control::Comonad::Store::Class::ComonadStoreDefaults<Board<S, A>> {
  using Pos = S;
  static S pos(const Board<S, A>& b) { return b.here; }
  // Reads at s without moving the focus; the focused position plays no part.
  static A peek(const S& s, const Board<S, A>& b) { return b.at(s); }
};

namespace {

// A board holding s * s at position s. With a log, each read appends its position. The log is held
// by raw pointer and shared by boards derived from this one, so it must outlive them all.
Board<int, int> squares(int here, std::vector<int>* log = nullptr) {
  return {base::Fn<int(int)>([log](int s) {
            if (log) log->push_back(s);
            return s * s;
          }),
          here};
}

}  // namespace

TEST(ComonadEnv, AskAndAsks) {
  std::pair<std::string, int> p("env", 1);
  EXPECT_EQ(Env::ask(p), "env");
  EXPECT_EQ(Env::asks([](const std::string& e) { return e.size(); }, p), 3u);
  EXPECT_EQ(Env::ask(base::Arg<char, int>{'t', 2}), 't');
  base::IdentityT<std::pair<std::string, Hole>, int> it{p};
  EXPECT_EQ(Env::ask(it), "env");
  // Checked at compile time: a comonad with no environment must not satisfy the concept.
  static_assert(!Env::ComonadEnvType<base::Identity<int>>);
}

TEST(ComonadStore, DefaultsOverAStore) {
  std::vector<int> log;
  Board<int, int> b = squares(3, &log);
  EXPECT_EQ(Store::pos(b), 3);
  EXPECT_EQ(Store::peek(5, b), 25);
  // The function is applied to the focus first: 3 + 1 = 4, and the value there is 16.
  EXPECT_EQ(Store::peeks([](int s) { return s + 1; }, b), 16);
  Board<int, int> moved = Store::seek(7, b);
  EXPECT_EQ(Store::pos(moved), 7);
  EXPECT_EQ(C::extract(moved), 49);
  // Starts from 3, not 7, since the earlier seek returned a new board and left b as it was.
  EXPECT_EQ(Store::pos(Store::seeks([](int s) { return s * 10; }, b)), 30);
  // The reads above were logged too, so the log is emptied to hold only those of experiment.
  log.clear();
  auto around = Store::experiment([](int s) { return std::vector<int>{s + 1, s - 1}; }, b);
  EXPECT_EQ(around, (std::vector<int>{16, 4}));
  // The two positions are each read once, in the order of the vector, and the focus 3 is not read.
  EXPECT_EQ(log, (std::vector<int>{4, 2}));
}

TEST(ComonadStore, IdentityTForwardsToTheInnerStore) {
  using IT = base::IdentityT<Board<int, Hole>, int>;
  IT w{squares(2)};
  EXPECT_EQ(Store::pos(w), 2);
  EXPECT_EQ(Store::peek(6, w), 36);
  // 2 - 5 = -3, whose square is 9.
  EXPECT_EQ(Store::peeks([](int s) { return s - 5; }, w), 9);
  IT moved = Store::seek(4, w);
  EXPECT_EQ(Store::pos(moved.value), 4);
  EXPECT_EQ(C::extract(moved), 16);
  EXPECT_EQ(Store::pos(Store::seeks([](int s) { return -s; }, w)), -2);
  // From focus 2 the positions are 2 and 4, giving 4 and 16 in a container of the same shape.
  EXPECT_EQ(Store::experiment(
                [](int s) {
                  return std::vector<int>{s, s + 2};
                },
                w),
            (std::vector<int>{4, 16}));
  // These reach the inner store's position and values through the layer and agree with pos and
  // peek.
  EXPECT_EQ(Trans::lowerPos(w), 2);
  EXPECT_EQ(Trans::lowerPeek(9, w), 81);
}

TEST(ComonadTraced, TraceAndTraces) {
  std::vector<std::string> seen;
  // Holds seen by reference, so seen must outlive g and the copy of it in the wrapper below.
  base::Fn<std::string(std::string)> g([&seen](std::string m) {
    seen.push_back(m);
    return "<" + m + ">";
  });
  EXPECT_EQ(Traced::trace(std::string("ab"), g), "<ab>");
  seen.clear();
  // extract calls g at mempty, then the derived trace is used.
  EXPECT_EQ(Traced::traces([](const std::string& v) { return v + "!"; }, g), "<<>!>");
  // The order matters: the first trace is empty, and the second is built from its result, "<>"
  // followed by "!".
  EXPECT_EQ(seen, (std::vector<std::string>{"", "<>!"}));
  base::IdentityT<base::Fn<Hole(std::string)>, std::string> it{g};
  EXPECT_EQ(Traced::trace(std::string("q"), it), "<q>");
}

TEST(ComonadTrans, LowerAndCohoist) {
  base::NonEmpty<int> xs(1, base::List<int>::singleton(2));
  base::IdentityT<base::NonEmpty<Hole>, int> w{xs};
  EXPECT_TRUE(base::identical(Trans::lower(w).toList(), xs.toList()));
  // Replaces the comonad inside the layer and keeps the layer itself. The function given turns the
  // whole inner list into an Identity of its head, which is why 1 is extracted below.
  auto hoisted =
      Hoist::cohoist([](const base::NonEmpty<int>& n) { return base::Identity<int>{n.head()}; }, w);
  static_assert(std::is_same_v<decltype(hoisted), base::IdentityT<base::Identity<Hole>, int>>);
  EXPECT_EQ(C::extract(hoisted), 1);
}
