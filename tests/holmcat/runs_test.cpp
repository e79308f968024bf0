// snoc and append of a single element write into shared runs of slots in place: every older
// value must keep its contents, whichever value is extended, in whatever order.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Data/Holmcat.hpp"
#include "holmcat/Support.hpp"
#include "support/Property.hpp"

using namespace Data::Holmcat;
using holmcat_test::contents;
using V = std::vector<int>;
using H = Holmcat<int>;

namespace {

V cat(V a, const V& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

base::Lazy<int> deferred(int x) {
  return base::Lazy<int>::defer([x] { return x; });
}

// A value and what it must convert to.
struct Entry {
  H d;
  V model;
};

void expectModel(const std::vector<Entry>& pool, const char* when) {
  for (std::size_t i = 0; i < pool.size(); ++i) {
    ASSERT_EQ(toVector(pool[i].d), pool[i].model) << when << ", value " << i;
    ASSERT_EQ(contents(pool[i].d), pool[i].model) << when << ", value " << i;
  }
}

// Extending one old value twice, at the end of a run, at a full run, and at the end of a
// run holding deferred elements.
TEST(HolmcatRuns, TwoExtensionsOfOneValueKeepTheirOwnElements) {
  const struct {
    const char* name;
    int length;  // elements snoc'ed before the branch (8 fills the first run)
    bool lazy;
  } cases[] = {
      {"inside the first run", 3, false},
      {"at a full run", 8, false},
      {"after a full run", 9, false},
      {"deferred elements", 5, true},
  };
  for (const auto& c : cases) {
    H a;
    V m;
    for (int i = 0; i < c.length; ++i) {
      a = c.lazy ? snoc(a, deferred(i)) : snoc(a, i);
      m.push_back(i);
    }
    const H b = snoc(a, 100);
    const H c1 = snoc(a, 200);
    const H b2 = append(b, singleton(101));
    const H c2 = snoc(H(c1), deferred(201));
    const H a2 = append(a, singleton(deferred(300)));
    const std::vector<Entry> pool{{a, m},
                                  {b, cat(m, {100})},
                                  {c1, cat(m, {200})},
                                  {b2, cat(m, {100, 101})},
                                  {c2, cat(m, {200, 201})},
                                  {a2, cat(m, {300})}};
    expectModel(pool, c.name);
  }
}

// A moved-from value is empty, and the value it was moved into continues it.
TEST(HolmcatRuns, MovedValueHandsItsRunOn) {
  H d = snoc(snoc(empty<int>(), 1), 2);
  const H keep = d;
  H moved = std::move(d);
  H next = snoc(std::move(moved), 3);
  EXPECT_TRUE(d.isEmptyPiece());      // NOLINT(bugprone-use-after-move): checked on purpose
  EXPECT_TRUE(moved.isEmptyPiece());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(toVector(next), (V{1, 2, 3}));
  EXPECT_EQ(toVector(keep), (V{1, 2}));
  // A value shared with another holder hands its reference on too; the holder keeps its own.
  H shared = keep;
  H longer = append(std::move(shared), singleton(4));
  EXPECT_EQ(toVector(longer), (V{1, 2, 4}));
  EXPECT_EQ(toVector(keep), (V{1, 2}));
  EXPECT_EQ(toVector(next), (V{1, 2, 3}));
}

// Runs keep their elements unevaluated until read, and a failing element fails only the
// reading of it.
TEST(HolmcatRuns, DeferredElementsStayDeferred) {
  H d = snoc(singleton(1), 2);
  d = snoc(d, base::Lazy<int>::defer([]() -> int { throw std::runtime_error("read"); }));
  d = snoc(d, 4);
  const base::List<int> l = toList(d);
  EXPECT_EQ(l.take(2).toVector(), (V{1, 2}));
  EXPECT_EQ(l.length(), 4u);
  EXPECT_THROW(toVector(d), std::runtime_error);
}

// Long chains of runs, extended at the newest value and branched from older ones, with every
// value checked at the end.
TEST(HolmcatRuns, LongBuildsWithBranchesMatchTheModel) {
  std::vector<Entry> pool{{empty<int>(), {}}};
  for (int i = 0; i < 40000; ++i) {
    Entry& last = pool.back();
    last.d = snoc(last.d, i);
    last.model.push_back(i);
    if (i % 4099 == 0) pool.push_back(last);  // an old value, extended below as well
    if (i % 9001 == 0) {
      Entry& old = pool[pool.size() / 2];
      pool.push_back({snoc(old.d, -i), cat(old.model, {-i})});
    }
  }
  expectModel(pool, "after the build");
}

// Random builds over a pool of values: snoc (kept or moved, evaluated or deferred), append of
// a single element or of two values, cons, and fromList, on the newest value most of the
// time and on any older one otherwise. Every value, old and new, must convert to its model.
QX_PROPERTY(HolmcatRuns, PersistentBuildsMatchTheVectorModel) {
  const auto steps = *rc::gen::container<std::vector<std::tuple<int, int, int>>>(
      rc::gen::tuple(rc::gen::inRange(0, 9), rc::gen::inRange(0, 1000), rc::gen::arbitrary<int>()));
  std::vector<Entry> pool{{empty<int>(), {}}};
  for (const auto& [op, pick, x] : steps) {
    // Half the time the newest value, so runs fill up and continue.
    const std::size_t i = pick % 2 ? pool.size() - 1 : std::size_t(pick / 2) % pool.size();
    const Entry e = pool[i];
    switch (op) {
      case 0:
        pool.push_back({snoc(e.d, x), cat(e.model, {x})});
        break;
      case 1:
        pool.push_back({snoc(e.d, deferred(x)), cat(e.model, {x})});
        break;
      case 2: {
        H copy = e.d;
        pool.push_back({snoc(std::move(copy), x), cat(e.model, {x})});
        break;
      }
      case 3:
        pool.push_back({append(e.d, singleton(x)), cat(e.model, {x})});
        break;
      case 4:
        pool.push_back({append(e.d, singleton(deferred(x))), cat(e.model, {x})});
        break;
      case 5: {
        const Entry& o = pool[std::size_t(x & 0xffff) % pool.size()];
        pool.push_back({append(e.d, o.d), cat(e.model, o.model)});
        break;
      }
      case 6:
        pool.push_back({cons(x, e.d), cat({x}, e.model)});
        break;
      case 7:
        pool.push_back({fromList({x, x + 1}), {x, x + 1}});
        break;
      default: {
        // Many snocs at once on the chosen value, through a full run or two.
        H d = e.d;
        V m = e.model;
        for (int k = 0; k < 20; ++k) {
          d = snoc(d, x + k);
          m.push_back(x + k);
        }
        pool.push_back({d, m});
        break;
      }
    }
  }
  for (const Entry& e : pool) {
    RC_ASSERT(toVector(e.d) == e.model);
    RC_ASSERT(contents(e.d) == e.model);
    RC_ASSERT(apply(e.d, base::List<int>{7}).toVector() == cat(e.model, {7}));
  }
}

// An element whose copy, for the original that names them, extends `from` with an element of
// its own into `out`: caller code that snoc runs while it copies the element into its slot.
struct ExtendsWhenCopied {
  int v;
  const Holmcat<ExtendsWhenCopied>* from = nullptr;
  Holmcat<ExtendsWhenCopied>* out = nullptr;
  ExtendsWhenCopied(int x, const Holmcat<ExtendsWhenCopied>* f, Holmcat<ExtendsWhenCopied>* o)
      : v(x), from(f), out(o) {}
  ExtendsWhenCopied(const ExtendsWhenCopied& o) : v(o.v) {
    if (o.from) *o.out = snoc(*o.from, ExtendsWhenCopied(-o.v, nullptr, nullptr));
  }
  ExtendsWhenCopied& operator=(const ExtendsWhenCopied&) = default;
};

V numbers(const Holmcat<ExtendsWhenCopied>& d) {
  V out;
  for (const auto& x : toVector(d)) out.push_back(x.v);
  return out;
}

// The slot a snoc writes in place is taken before the element's copy runs: a value the copy
// makes from the same run extends it elsewhere, and each keeps its own element.
TEST(HolmcatRuns, AnElementsCopyExtendingTheSameValueGetsASlotOfItsOwn) {
  using E = ExtendsWhenCopied;
  for (const bool lazy : {false, true}) {  // a run of values, and one of deferred elements
    Holmcat<E> a;
    for (int i = 0; i < 3; ++i)
      a = lazy ? snoc(a, base::Lazy<E>::defer([i] { return E(i, nullptr, nullptr); }))
               : snoc(a, E(i, nullptr, nullptr));
    Holmcat<E> made;
    const E x(10, &a, &made);
    const Holmcat<E> b = snoc(a, x);
    EXPECT_EQ(numbers(b), (V{0, 1, 2, 10})) << lazy;
    EXPECT_EQ(numbers(made), (V{0, 1, 2, -10})) << lazy;
    EXPECT_EQ(numbers(a), (V{0, 1, 2})) << lazy;
  }
}

}  // namespace
