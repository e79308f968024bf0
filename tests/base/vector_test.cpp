// base::Vector: indexing, slicing, building, deferred mapping, indexed folds, failures,
// threads, long vectors and text forms.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <ranges>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Identical.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Vector.hpp"
#include "support/Failures.hpp"
#include "support/Racing.hpp"
#include "support/TestTypes.hpp"

namespace {

using base::Lazy;
using base::List;
using base::Vector;
using testsupport::contractText;

// Element i is i, computed when it is first read, because generate defers its calls. n must not be
// negative, since it is cast to std::size_t.
Vector<int> iota(int n) {
  return Vector<int>::generate(static_cast<std::size_t>(n),
                               [](std::size_t i) { return static_cast<int>(i); });
}

TEST(Vector, BuildsFromEveryKindOfSource) {
  const std::vector<int> want{3, 1, 4, 1, 5};
  EXPECT_EQ((Vector<int>{3, 1, 4, 1, 5}).toVector(), want);
  EXPECT_EQ(Vector<int>::fromList(List<int>{3, 1, 4, 1, 5}).toVector(), want);
  EXPECT_EQ(Vector<int>::fromRange(want).toVector(), want);
  EXPECT_EQ(Vector<int>::fromList({3, 1, 4, 1, 5}).toVector(), want);
  EXPECT_EQ(Vector<int>::generate(5, [&](std::size_t i) { return want[i]; }).toVector(), want);
  EXPECT_EQ(Vector<int>::singleton(7).toVector(), std::vector<int>{7});
  EXPECT_TRUE(Vector<int>::empty().null());
  EXPECT_EQ(Vector<int>::fromRange(want).toList(), (List<int>{3, 1, 4, 1, 5}));
  for (const auto& v : {Vector<int>(), Vector<int>{1}, iota(100)})
    EXPECT_EQ(base::brokenInvariant(v), std::nullopt);
}

TEST(Vector, FromListKeepsDeferredElementsDeferred) {
  int calls = 0;
  // The head is a deferred call that counts its runs. Building the vector and asking for its
  // length must leave the count at 0, and the second read must find the stored value.
  const List<int> xs =
      List<int>::cons(Lazy<int>::defer([&] { return ++calls, 10; }), List<int>{20});
  const Vector<int> v = Vector<int>::fromList(xs);
  EXPECT_EQ(v.length(), 2u);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(calls, 1);
}

TEST(Vector, IndexingAndCheckedErrors) {
  const Vector<int> v = iota(10);
  // s covers places 3 to 6 of v, and all its indexes count from its own start, so s.at(1) is 4.
  const Vector<int> s = v.slice(3, 4);
  EXPECT_EQ(s.toVector(), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(s[0], 3);
  EXPECT_EQ(s.unsafeIndex(3), 6);
  EXPECT_EQ(s.at(1), 4);
  EXPECT_EQ(*s.lazyAt(2), 5);
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  // The count of -1 becomes the largest std::size_t, and 2 plus that wraps around to 1, so a check
  // that simply added start and count would accept it. A start of 11 is refused even for no
  // elements.
  const Case cases[] = {
      {[&] { (void)s.at(4); }, "Vector.at: index out of range"},
      {[&] { (void)Vector<int>().at(0); }, "Vector.at: index out of range"},
      {[&] { (void)s.at(static_cast<std::size_t>(-1)); }, "Vector.at: index out of range"},
      {[&] { (void)v.slice(8, 3); }, "Vector.slice: index out of range"},
      {[&] { (void)v.slice(11, 0); }, "Vector.slice: index out of range"},
      {[&] { (void)v.slice(2, static_cast<std::size_t>(-1)); }, "Vector.slice: index out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(contractText(c.call), c.text);
  // A start equal to the length is valid as long as the count is 0.
  EXPECT_EQ(v.slice(10, 0).length(), 0u);
}

TEST(Vector, SlicesShareTheArrayAndClamp) {
  const Vector<int> v = iota(10);
  // The offsets add up, 2 + 1 = 3, while the length goes from 10 to 8, 5 and 4. The same array
  // pointer afterwards shows that nothing was copied.
  const Vector<int> s = v.drop(2).take(5).drop(1);
  EXPECT_EQ(s.array(), v.array());
  EXPECT_EQ(s.offset(), 3u);
  EXPECT_EQ(s.toVector(), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(v.take(100).length(), 10u);
  EXPECT_TRUE(v.drop(100).null());
  // Taking the whole length must give back the same vector, while one element fewer must not count
  // as identical.
  EXPECT_TRUE(base::identical(v.take(10), v));
  EXPECT_FALSE(base::identical(v.take(9), v));
  EXPECT_EQ(base::brokenInvariant(s), std::nullopt);
  // An empty slice at the very end of the array has to satisfy the invariant too.
  EXPECT_EQ(base::brokenInvariant(v.drop(10)), std::nullopt);
}

TEST(Vector, BuilderWritesGrowsAndFreezes) {
  // The two places exist from the start but are unwritten, so they can be filled in any order.
  Vector<std::string>::Builder b(2);
  b.write(1, "b");
  b.write(0, "a");
  b.write(1, "B");  // a place may be written again before freezing
  // The argument is the number of places to add, not the new total: 2 + 2 = 4.
  b.grow(2);
  EXPECT_EQ(b.size(), 4u);
  b.write(2, "c");
  b.write(3, Lazy<std::string>::defer([] { return std::string("d"); }));
  b.push("e");
  // After the push the builder holds five places, so 5 is the first index outside them.
  EXPECT_EQ(contractText([&] { b.write(5, "x"); }), "Vector.write: index out of range");
  const Vector<std::string> v = std::move(b).freeze();
  EXPECT_EQ(v.toVector(), (std::vector<std::string>{"a", "B", "c", "d", "e"}));
  // The builder is used after the move on purpose: freeze hands its array to the vector and leaves
  // the builder empty and ready for use. The later push must not reach the frozen vector.
  EXPECT_EQ(b.size(), 0u);  // the builder is empty again; the vector is unaffected by it
  b.push("z");
  EXPECT_EQ(v.length(), 5u);
  EXPECT_EQ(std::move(b).freeze().toVector(), std::vector<std::string>{"z"});

  Vector<int>::Builder gap(3);
  gap.write(0, 1);
  // Place 1 is skipped, and freeze must refuse instead of giving out a vector with a hole in it.
  gap.write(2, 3);
  EXPECT_EQ(contractText([&] { (void)std::move(gap).freeze(); }),
            "Vector.freeze: unwritten element");
  EXPECT_TRUE(Vector<int>::Builder().freeze().null());
}

// A count of places that cannot be held is refused with std::length_error "vector too large",
// also when adding it to the builder's size would wrap around past the largest std::size_t;
// a refused builder keeps the places it held and goes on.
TEST(Vector, SizesThatCannotBeHeldAreRefused) {
  static constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
  // Added to the small sizes used here this does not wrap around, so it tests refusal because of
  // the amount alone.
  static constexpr std::size_t beyondMemory = std::size_t(1) << 60;
  // Returns the text of the std::length_error. Any other exception passes through and fails the
  // test, so a refusal of another type is not mistaken for the expected one.
  const auto refusal = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const std::length_error& e) {
      return e.what();
    }
    return "no refusal";
  };
  struct Case {
    const char* what;
    std::size_t held;  // elements 0, 1, ... pushed before
    std::function<void(Vector<int>::Builder&)> act;
  };
  // Sums wrap around past the largest count: 3 + (most - 1) is 1, 3 + (most - 2) is 0, 3 + most is
  // 2 and 9 + (most - 1) is 7. Each looks like a size that already fits. 3 + (most - 3) is exactly
  // most and does not wrap.
  const std::vector<Case> builderCases = {
      {"grow wrapping around to one place", 3, [](auto& b) { b.grow(most - 1); }},
      {"grow wrapping around to no place", 3, [](auto& b) { b.grow(most - 2); }},
      {"grow wrapping around to the places held, less one", 3, [](auto& b) { b.grow(most); }},
      {"grow wrapping around past a larger array", 9, [](auto& b) { b.grow(most - 1); }},
      {"grow to the largest count", 3, [](auto& b) { b.grow(most - 3); }},
      {"grow past what memory holds", 3, [](auto& b) { b.grow(beyondMemory); }},
      {"grow of an empty builder", 0, [](auto& b) { b.grow(most); }},
      {"reserve of the largest count", 3, [](auto& b) { b.reserve(most); }},
      {"reserve past what memory holds", 3, [](auto& b) { b.reserve(beyondMemory); }},
  };
  for (const Case& c : builderCases) {
    SCOPED_TRACE(c.what);
    Vector<int>::Builder b;
    std::vector<int> want;
    for (std::size_t i = 0; i < c.held; ++i) {
      b.push(static_cast<int>(i));
      want.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(refusal([&] { c.act(b); }), "vector too large");
    EXPECT_EQ(b.size(), c.held);
    // This push must land right behind the places already held, which would fail if the refused
    // call had changed the size or the storage.
    b.push(99);
    want.push_back(99);
    const Vector<int> v = std::move(b).freeze();
    EXPECT_EQ(base::brokenInvariant(v), std::nullopt);
    EXPECT_EQ(v.toVector(), want);
  }
  // The forms that make a vector of a given count at once.
  const auto first = [](std::size_t i) { return static_cast<int>(i); };
  EXPECT_EQ(refusal([] { Vector<int>::Builder b(most); }), "vector too large");
  EXPECT_EQ(refusal([] { Vector<int>::Builder b(beyondMemory); }), "vector too large");
  EXPECT_EQ(refusal([&] { (void)Vector<int>::generate(most, first); }), "vector too large");
  EXPECT_EQ(refusal([&] { (void)Vector<int>::generate(beyondMemory, first); }), "vector too large");
  // This view knows its size without being walked, so the refusal can come before any element is
  // taken.
  EXPECT_EQ(
      refusal([] { (void)Vector<std::size_t>::fromRange(std::views::iota(std::size_t{0}, most)); }),
      "vector too large");
}

TEST(Vector, MappingDefersEachCallUntilItsElementIsRead) {
  const Vector<int> v = iota(6).drop(1);  // a slice: index 0 is the slice's first element
  std::vector<std::pair<std::size_t, int>> calls;
  // The log records the index within the slice together with the source element, so m[3] gives the
  // pair 3, 4 and the value 4 * 10 + 3 = 43.
  const auto m = v.imap([&](std::size_t i, int x) {
    calls.emplace_back(i, x);
    return x * 10 + static_cast<int>(i);
  });
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(m.offset(), 0u);
  EXPECT_EQ(m.length(), 5u);
  EXPECT_EQ(m[3], 43);
  EXPECT_EQ(m[3], 43);
  EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, int>>{{3, 4}}));
  EXPECT_EQ(m.toVector(), (std::vector<int>{10, 21, 32, 43, 54}));
  // Five calls for five elements: element 3 was computed by the earlier read and is not computed
  // again.
  EXPECT_EQ(calls.size(), 5u);
  // The source elements are not read either until the mapped element is.
  int sourceReads = 0;
  const auto lazySource = Vector<int>::generate(3, [&](std::size_t i) {
    ++sourceReads;
    return static_cast<int>(i);
  });
  // Reading twice[2] goes through both mappings, 2 to 4 to 5, and needs just one element of the
  // source.
  const auto twice = lazySource.map([](int x) { return 2 * x; }).map([](int x) { return x + 1; });
  EXPECT_EQ(sourceReads, 0);
  EXPECT_EQ(twice[2], 5);
  EXPECT_EQ(sourceReads, 1);
  EXPECT_TRUE(iota(0).imap([&](std::size_t, int x) { return x; }).null());
}

TEST(Vector, AVectorMappedManyTimesOverIsReadWithoutNesting) {
  // Each read goes down 200000 layers of pending mappings; they are computed in a loop.
  const int layers = 200'000;
  Vector<int> v = iota(3);
  // Each of the three kinds of layer adds 1, so element i ends as i + 200000. The second operand
  // of the zip has four elements against three, so the length never shrinks.
  for (int k = 0; k < layers; ++k) {
    if (k % 3 == 0)
      v = v.map([](int x) { return x + 1; });
    else if (k % 3 == 1)
      v = v.imap([](std::size_t, int x) { return x + 1; });
    else
      v = v.zipWith([](int x, int y) { return x + y; }, Vector<int>{1, 1, 1, 1});
  }
  EXPECT_EQ(v[1], 1 + layers);
  EXPECT_EQ(v.toVector(), (std::vector<int>{layers, layers + 1, layers + 2}));
  v = Vector<int>();
}

TEST(Vector, MappedVectorLetsGoOfItsSourceOnceEveryElementIsComputed) {
  auto owned = std::make_shared<int>(5);
  std::weak_ptr<int> watch = owned;
  // Once owned is reset, the two copies in src are what keeps the integer alive, and watch tells
  // when they are gone. The mapped vector holds plain ints and so adds no owner itself.
  Vector<std::shared_ptr<int>> src{owned, owned};
  owned.reset();
  const auto m = src.map([](const std::shared_ptr<int>& p) { return *p; });
  // From here the source lives on through the pending elements of m alone.
  src = {};
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(m[0], 5);
  // One element is still pending and needs the source, so it must not be released yet.
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(m[1], 5);
  // m is still in scope here: computing its last element released the source, not the end of m.
  EXPECT_TRUE(watch.expired());
}

TEST(Vector, ZipStopsAtTheShorter) {
  const Vector<int> a{1, 2, 3};
  const Vector<std::string> b{"x", "y"};
  const auto z = a.zip(b);
  EXPECT_EQ(z.toVector(), (std::vector<std::pair<int, std::string>>{{1, "x"}, {2, "y"}}));
  int calls = 0;
  // The longer operand sets neither the length nor the number of calls: 1 * 0, 2 * 1 and 3 * 2 are
  // computed when toVector reads them, and nothing before.
  const auto w = a.zipWith([&](int x, int y) { return ++calls, x * y; }, iota(10));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(w.toVector(), (std::vector<int>{0, 2, 6}));
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(a.zip(Vector<int>()).null());
}

TEST(Vector, IndexedFoldsOrderAndLaziness) {
  using V = std::vector<std::pair<std::size_t, int>>;
  // All four folds run over a slice and must number its elements from 0, whatever the offset in
  // the array.
  const Vector<int> v = Vector<int>{5, 6, 7, 8}.drop(1);
  const V want{{0, 6}, {1, 7}, {2, 8}};
  EXPECT_EQ(v.ifoldr(
                [](std::size_t i, int x, const Lazy<V>& rest) {
                  V out{{i, x}};
                  for (const auto& p : rest.force()) out.push_back(p);
                  return out;
                },
                V{}),
            want);
  // The strict right fold starts at the last element, so inserting each pair at the front brings
  // them back into index order.
  EXPECT_EQ(v.ifoldr_(
                [](std::size_t i, int x, V acc) {
                  acc.insert(acc.begin(), {i, x});
                  return acc;
                },
                V{}),
            want);
  // In the left folds the accumulator comes before the element. Here it arrives as a Lazy, which
  // the function has to force itself.
  EXPECT_EQ(v.ifoldl(
                [](std::size_t i, const Lazy<V>& acc, int x) {
                  V out = acc.force();
                  out.emplace_back(i, x);
                  return out;
                },
                V{}),
            want);
  EXPECT_EQ(v.ifoldl_(
                [](std::size_t i, V acc, int x) {
                  acc.emplace_back(i, x);
                  return acc;
                },
                V{}),
            want);
  // The lazy right fold stops where f does not force the rest: later elements stay unread.
  std::vector<std::size_t> read;
  // Each element logs its index when it is computed, so the log shows exactly how far the fold
  // went.
  const auto probe = Vector<int>::generate(100, [&](std::size_t i) {
    read.push_back(i);
    return static_cast<int>(i);
  });
  // Elements 0 to 2 are not over 2 and force the rest; element 3 answers without forcing it, so
  // elements 4 to 99 are never computed.
  const std::optional<std::size_t> firstOver = probe.ifoldr(
      [](std::size_t i, int x, const Lazy<std::optional<std::size_t>>& rest) {
        return x > 2 ? std::optional<std::size_t>(i) : rest.force();
      },
      std::optional<std::size_t>());
  EXPECT_EQ(firstOver, 3u);
  EXPECT_EQ(read, (std::vector<std::size_t>{0, 1, 2, 3}));
  // The lazy left fold over an empty vector gives z; the strict folds too.
  EXPECT_EQ(Vector<int>().ifoldl([](std::size_t, const Lazy<int>& a, int) { return *a; }, 9), 9);
  EXPECT_EQ(Vector<int>().ifoldr_([](std::size_t, int, int a) { return a; }, 9), 9);
}

TEST(Vector, LazyLeftFoldOfALongVectorIsALoop) {
  const std::size_t n = 300'000;
  const auto v = Vector<std::int64_t>::generate(n, [](std::size_t i) { return std::int64_t(i); });
  // Every step forces the accumulator before it, so forcing by plain recursion would nest 300000
  // calls deep. The sum, 44999850000, does not fit in 32 bits, hence the wider type.
  const std::int64_t total =
      v.ifoldl([](std::size_t, const Lazy<std::int64_t>& acc, std::int64_t x) { return *acc + x; },
               std::int64_t{0});
  EXPECT_EQ(total, std::int64_t(n) * (n - 1) / 2);
}

TEST(Vector, FailuresAreKeptAndThrownOnEveryRead) {
  int calls = 0;
  const auto v = iota(3).map([&](int x) {
    // Counted before the throw, so the failing call is included. The total of 3 after four reads
    // shows that the second read of v[1] rethrew the stored failure without calling again.
    ++calls;
    if (x == 1) throw std::runtime_error("bad element");
    return x;
  });
  EXPECT_EQ(v[0], 0);
  EXPECT_THROW((void)v[1], std::runtime_error);
  EXPECT_THROW((void)v[1], std::runtime_error);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(calls, 3);
  EXPECT_THROW((void)v.toVector(), std::runtime_error);
  // The deferred form of the element carries the same failure and throws when it is dereferenced.
  EXPECT_THROW((void)*v.lazyAt(1), std::runtime_error);
}

// A function that throws in the middle of a chain of mappings: its place keeps the failure,
// every place computed from it keeps the very same exception, places below keep their
// values, none is left claimed, and no function runs twice, read on one thread or racing.
TEST(Vector, AFailureInsideAChainOfMappingsIsKeptWhereItHappenedAndAbove) {
  using State = base::detail::VectorArrayBase::State;
  // Element i of layer k is i + 100 * k, with layer 0 as the source. The function of layer 5
  // throws for place 3, and three more layers lie above it.
  const int depth = 8, failing = 5;
  const std::size_t length = 6, bad = 3;
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    // One counter for each layer, indexed by k, with slot 0 unused. The counters are atomic
    // because racing threads run the functions, and shared because each layer's function keeps its
    // own handle to them.
    auto calls = std::make_shared<std::vector<std::atomic<int>>>(depth + 1);
    std::vector<Vector<int>> layers{iota(int(length))};
    for (int k = 1; k <= depth; ++k)
      layers.push_back(layers.back().map([k, calls](int x) {
        ++(*calls)[std::size_t(k)];
        // The function sees the value from the layer below, so the bad place is recognised by 3 +
        // 100 * 4 = 403.
        if (k == failing && x == int(bad) + 100 * (failing - 1))
          throw std::runtime_error("layer " + std::to_string(k));
        return x + 100;
      }));
    const std::runtime_error* kept = nullptr;
    bool sameFailure = true;
    // Gives true for the expected outcome of a place: i + 800, or for place 3 the failure from
    // layer 5, caught inside the reading thread.
    auto readTop = [&](std::size_t i) {
      try {
        return layers.back()[i] == int(i) + 100 * depth;
      } catch (const std::runtime_error& e) {
        return i == bad && std::string(e.what()) == "layer 5";
      }
    };
    // Only the top layer is read here; the layers below are computed because the top needs them.
    EXPECT_TRUE(testsupport::everyThreadReadsAll(threads, length, readTop));
    for (int k = 0; k <= depth; ++k) {
      for (std::size_t i = 0; i < length; ++i) {
        const Vector<int>& v = layers[std::size_t(k)];
        // stateOf takes a place in the array, so the offset is added. The state is fetched before
        // the element is read, since a read could itself compute the element and hide one left
        // pending.
        const auto st = State(v.array()->stateOf(v.offset() + i));
        if (i == bad && k >= failing) {
          EXPECT_EQ(st, State::Failed) << k;
          try {
            (void)v[i];
            ADD_FAILURE() << "layer " << k << " read";
          } catch (const std::runtime_error& e) {
            // Addresses are compared, not texts, so layers 5 to 8 must all rethrow one and the
            // same exception object.
            if (!kept) kept = &e;
            if (&e != kept) sameFailure = false;
          }
        } else {
          EXPECT_EQ(st, State::Ready) << k << " " << i;
          EXPECT_EQ(v[i], int(i) + 100 * k);
        }
      }
    }
    EXPECT_TRUE(sameFailure);
    // Every function ran once for each place whose input it was given, none again; above the
    // failing layer the input of the bad place was the failure.
    for (int k = 1; k <= depth; ++k)
      EXPECT_EQ((*calls)[std::size_t(k)], int(length) - (k > failing ? 1 : 0)) << k;
  }
}

TEST(Vector, AnElementThatNeedsItselfIsABrokenContract) {
  // The generating function needs a way back to the vector it belongs to. It holds a weak pointer,
  // because a shared one would make the vector own itself and never be released.
  auto self = std::make_shared<Vector<int>>();
  *self = Vector<int>::generate(2, [weak = std::weak_ptr<Vector<int>>(self)](std::size_t i) {
    return i == 0 ? (*weak.lock())[0] : 1;
  });
  EXPECT_EQ(contractText([&] { (void)(*self)[0]; }), "Vector: an element depends on itself");
  // The failure of element 0 must leave its neighbour readable.
  EXPECT_EQ((*self)[1], 1);
  *self = Vector<int>();
}

TEST(Vector, RacingReadersComputeEachElementOnce) {
  std::atomic<int> calls{0};
  const std::size_t n = 2000;
  const auto v = Vector<int>::generate(n, [&](std::size_t i) {
    calls.fetch_add(1);
    return static_cast<int>(i) * 3;
  });
  EXPECT_TRUE(testsupport::everyThreadReadsAll(
      4, n, [&v](std::size_t i) { return v[i] == static_cast<int>(i) * 3; }));
  // Four threads read all 2000 elements, yet the count is 2000 and not up to 8000: a reader that
  // loses the race must take the winner's value.
  EXPECT_EQ(calls.load(), static_cast<int>(n));
}

// A value holding a vector of its own kind, so vectors can nest a million deep.
struct Nest {
  // Nest is still incomplete at this point, so Vector must accept an incomplete element type when
  // declared as a member.
  Vector<Nest> inner;
};

TEST(Vector, AMillionElementsBuildAndDropWithConstantStack) {
  // Dropping the outermost of a million nested vectors releases the rest in a loop.
  Vector<Nest> chain;
  // Each round wraps the previous chain in a new vector of one element and then replaces it, so
  // each level is owned by the one around it and dropping the outermost frees them all.
  for (int i = 0; i < 1'000'000; ++i) chain = Vector<Nest>{Nest{chain}};
  chain = Vector<Nest>();
  const auto big =
      Vector<std::string>::generate(1'000'000, [](std::size_t i) { return std::to_string(i); });
  EXPECT_EQ(big[999'999], "999999");
  // The invariant must also hold while nearly all elements are still pending; only the last one
  // has been read.
  EXPECT_EQ(base::brokenInvariant(big), std::nullopt);
  // A long list turned into a vector, read, and dropped.
  const List<int> xs = List<int>::repeat(4).take(200'000);
  const Vector<int> fromXs = Vector<int>::fromList(xs);
  EXPECT_EQ(fromXs.length(), 200'000u);
  EXPECT_EQ(fromXs[123'456], 4);
}

TEST(Vector, IteratorsAreRandomAccess) {
  static_assert(std::ranges::random_access_range<Vector<int>>);
  static_assert(std::ranges::sized_range<Vector<int>>);
  static_assert(std::random_access_iterator<Vector<int>::iterator>);
  // Stepping past an element must not raise a failure stored in it; that belongs to reading it.
  static_assert(noexcept(++std::declval<Vector<int>::iterator&>()));
  const Vector<int> v = iota(5);
  auto it = v.begin();
  EXPECT_EQ(it[3], 3);
  EXPECT_EQ(*(it + 4), 4);
  EXPECT_EQ(v.end() - v.begin(), 5);
  EXPECT_EQ(*std::ranges::max_element(v), 4);
  int sum = 0;
  // The loop runs over a temporary slice, which range-for keeps alive until the end: 2 + 3 + 4 =
  // 9.
  for (int x : v.drop(2)) sum += x;
  EXPECT_EQ(sum, 9);
}

TEST(Vector, ComparesHashesAndRenders) {
  EXPECT_EQ((Vector<int>{1, 2}), iota(3).drop(1));
  EXPECT_NE((Vector<int>{1, 2}), (Vector<int>{1, 2, 3}));
  EXPECT_LT((Vector<int>{1, 2}), (Vector<int>{1, 2, 3}));
  // The first difference decides before the length does: 2 is less than 3, although the left
  // vector is longer.
  EXPECT_LT((Vector<int>{1, 2, 9}), (Vector<int>{1, 3}));
  // The hash follows from the elements and not from the container, so a list, a vector and a slice
  // with equal contents all agree.
  EXPECT_EQ(base::hash(Vector<int>{1, 2}), base::hash(List<int>{1, 2}));
  EXPECT_EQ(base::hash(iota(3).drop(1)), base::hash(Vector<int>{1, 2}));
  struct Case {
    int prec;
    Vector<int> v;
    const char* text;
  };
  // Parentheses appear once the precedence is above 10, so 10 and 11 are the two sides of that
  // limit.
  const Case cases[] = {
      {0, {}, "fromList []"},
      {0, {1, -2, 3}, "fromList [1,-2,3]"},
      {10, {1}, "fromList [1]"},
      {11, {1}, "(fromList [1])"},
  };
  for (const auto& c : cases) {
    std::string out;
    base::showsPrec(c.prec, c.v, out);
    EXPECT_EQ(out, c.text);
  }
  EXPECT_EQ(base::show(Vector<Vector<int>>{{1}, {}}), "fromList [fromList [1],fromList []]");
  std::ostringstream os;
  os << Vector<int>{1, 2};
  EXPECT_EQ(os.str(), "fromList [1,2]");
  EXPECT_EQ(std::hash<Vector<int>>()(Vector<int>{1, 2}),
            static_cast<std::size_t>(base::hash(Vector<int>{1, 2})));
  // Blanks between tokens and parentheses around the whole value are accepted.
  EXPECT_EQ(base::readMaybe<Vector<int>>(" ( fromList  [ 4 , 5 ] ) "), (Vector<int>{4, 5}));
  EXPECT_EQ(base::readMaybe<Vector<std::optional<int>>>("fromList [Just 1,Nothing]"),
            (Vector<std::optional<int>>{1, std::nullopt}));
  // These lack a bracket or the leading word, spell that word differently, or leave text behind
  // the value; the whole input has to be used up for a result.
  for (const char* bad : {"fromList", "fromList [1,", "fromList [1,2", "fromList 1", "[1,2]",
                          "fromList [1] ]", "fromlist [1]", ""})
    EXPECT_EQ(base::readMaybe<Vector<int>>(bad), std::nullopt) << bad;
  // A parser that called itself for each parenthesis would nest 100000 calls deep here. Cutting
  // off the last character leaves one parenthesis open, which must give no value.
  const std::string deep = std::string(100'000, '(') + "fromList [1]" + std::string(100'000, ')');
  EXPECT_EQ(base::readMaybe<Vector<int>>(deep), (Vector<int>{1}));
  EXPECT_EQ(base::readMaybe<Vector<int>>(deep.substr(0, deep.size() - 1)), std::nullopt);
}

}  // namespace
