// Dropping deep values uses constant stack whichever child each node drops last. A node that
// drops its children queues each of them; the queue frees the newest first, so every child
// dropped before the last one stays pending until the whole value under the last one is
// freed, and along a deep spine the pending siblings pile up (one or more per level). Each
// case builds such a value on a marked 256 KiB stack, drops it there and must touch less than
// 16 KiB of it; a release whose stack grew with what it keeps pending overflows instead. Each
// shape is built both ways round, the rest of the value placed first or last among its
// siblings: which of the two keeps the siblings pending depends on the order in which the
// container drops its elements (a mapped tree keeps them pending either way). The deferred
// chains are left unforced and dropped after their inputs are gone, so each link holds the
// previous link and the last reference to one other node.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Foldable.hpp"
#include "qxbase/IORef.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/Text.hpp"
#include "qxbase/Tree.hpp"
#include "qxbase/Vector.hpp"
#include "support/SmallStack.hpp"

namespace {

using base::IntMap;
using base::Lazy;
using base::List;
using base::Map;
using base::Seq;
using base::Text;
using base::Tree;
using base::Vector;
using testsupport::expectStackBelow;
using testsupport::StackCase;

constexpr std::size_t stack = std::size_t(256) << 10;
constexpr std::size_t bound = std::size_t(16) << 10;
constexpr long million = testsupport::deepOfBuild(1'000'000);  // a tenth under ASan

// Each case a test of its own: <group>/ReleaseDeep.DropsWithConstantStack/<the case's name>,
// in the groups below.
class ReleaseDeep : public ::testing::TestWithParam<StackCase> {};
TEST_P(ReleaseDeep, DropsWithConstantStack) { expectStackBelow(bound, stack, {GetParam()}); }

// Where a level of a nested value holds the rest of it: before its siblings or after them.
enum class Rest { first, last };

// A tree `levels` deep whose nodes each have a leaf and the rest as children.
Tree<long> treeOf(long levels, Rest rest) {
  Tree<long> t(0);
  for (long i = 1; i < levels; ++i)
    t = rest == Rest::first ? Tree<long>(i, {t, Tree<long>(1)}) : Tree<long>(i, {Tree<long>(1), t});
  return t;
}

// A tree mapped and walked to its end (mapping makes each node of the result as the walk
// reaches it), then dropped after the tree it came from. A hundred thousand levels: walking a
// mapped tree a million deep takes many seconds.
std::function<void()> mappedTree(Rest rest) {
  return [rest] {
    const long levels = million / 10;
    Tree<long> t = treeOf(levels, rest);
    Tree<long> m = t.map([](long x) { return x + 1; });
    EXPECT_EQ(base::length(m), std::size_t(2 * levels - 1));
    t = Tree<long>(0);  // the mapped tree holds the last references
  };
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ReleaseDeep,
    ::testing::ValuesIn(std::vector<StackCase>{
        {"a tree whose nodes hold the rest last", [] { treeOf(million, Rest::last); }},
        {"a tree whose nodes hold the rest first", [] { treeOf(million, Rest::first); }},
        {"a mapped tree whose nodes hold the rest last", mappedTree(Rest::last)},
        {"a mapped tree whose nodes hold the rest first", mappedTree(Rest::first)}}),
    testsupport::caseName);

// A vector of vectors nested `levels` deep: each level holds `width` one-element vectors
// and the deeper vector.
struct Nested {
  Vector<Nested> kids;
};

Vector<Nested> nestedVectors(long levels, int width, Rest rest) {
  Vector<Nested> v;
  for (long i = 0; i < levels; ++i) {
    std::vector<Nested> level;
    if (rest == Rest::first) level.push_back(Nested{std::move(v)});
    for (int k = 0; k < width; ++k) level.push_back(Nested{Vector<Nested>::singleton(Nested{})});
    if (rest == Rest::last) level.push_back(Nested{std::move(v)});
    v = Vector<Nested>::fromRange(std::move(level));
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    VectorsNestedInVectors, ReleaseDeep,
    ::testing::ValuesIn(std::vector<StackCase>{
        {"300 siblings a level, the rest last", [] { nestedVectors(4'000, 300, Rest::last); }},
        {"300 siblings a level, the rest first", [] { nestedVectors(4'000, 300, Rest::first); }},
        {"10 siblings a level, the rest last",
         [] { nestedVectors(testsupport::deepOfBuild(100'000), 10, Rest::last); }},
        {"10 siblings a level, the rest first",
         [] { nestedVectors(testsupport::deepOfBuild(100'000), 10, Rest::first); }}}),
    testsupport::caseName);

// Maps and sequences nested a million deep, each level holding a one-entry map (or a
// one-element sequence) beside the rest.
struct InMap {
  Map<int, InMap> kids;
};
struct InIntMap {
  IntMap<InIntMap> kids;
};
struct InSeq {
  Seq<InSeq> kids;
};

// Self holds its kids in a map of type Kids (keyed by integers).
template <class Self, class Kids>
Self nestedMaps(Rest rest) {
  Self m;
  const int at = rest == Rest::last ? 1 : 0;  // the key of the rest
  for (long i = 0; i < million; ++i)
    m = Self{Kids::fromList({{1 - at, Self{Kids::singleton(0, Self{})}}, {at, std::move(m)}})};
  return m;
}

InSeq nestedSeqs(Rest rest) {
  InSeq s;
  for (long i = 0; i < million; ++i) {
    InSeq leaf{Seq<InSeq>::singleton(InSeq{})};
    s = InSeq{rest == Rest::last ? Seq<InSeq>::fromVector({leaf, std::move(s)})
                                 : Seq<InSeq>::fromVector({std::move(s), leaf})};
  }
  return s;
}

// A record whose variable holds the next record (in a list of one), beside a list of its own.
struct Linked {
  base::IORef<List<Linked>> next{Lazy<List<Linked>>(List<Linked>())};
  List<long> sib;
};
struct LinkedFirst {
  List<long> sib;
  base::IORef<List<LinkedFirst>> next{Lazy<List<LinkedFirst>>(List<LinkedFirst>())};
};

template <class R>
R linkedRecords() {
  R r;
  for (long i = 0; i < million; ++i) {
    R up;
    up.next.write(Lazy<List<R>>(List<R>{std::move(r)}));
    up.sib = List<long>{i};
    r = std::move(up);
  }
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    NestedMapsSequencesAndRecords, ReleaseDeep,
    ::testing::ValuesIn(std::vector<StackCase>{
        {"maps, the rest last", [] { nestedMaps<InMap, Map<int, InMap>>(Rest::last); }},
        {"maps, the rest first", [] { nestedMaps<InMap, Map<int, InMap>>(Rest::first); }},
        {"int maps, the rest last", [] { nestedMaps<InIntMap, IntMap<InIntMap>>(Rest::last); }},
        {"int maps, the rest first", [] { nestedMaps<InIntMap, IntMap<InIntMap>>(Rest::first); }},
        {"sequences, the rest last", [] { nestedSeqs(Rest::last); }},
        {"sequences, the rest first", [] { nestedSeqs(Rest::first); }},
        {"records, the list declared last", [] { linkedRecords<Linked>(); }},
        {"records, the list declared first", [] { linkedRecords<LinkedFirst>(); }}}),
    testsupport::caseName);

// The lines of a file, each its own text.
List<Text> linesOf(long n) {
  std::vector<Text> lines;
  lines.reserve(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) lines.push_back(Text("line " + std::to_string(i)));
  return List<Text>::fromRange(std::move(lines));
}

// The lines of a file as a C (a std::vector, whose fold is the interface's default one, or
// a List), reversed with base::foldl: each line consed onto the accumulator without reading
// it. Every deferred step holds the one before and the line, the last reference to it once
// the file is gone.
template <class C>
void reversedWithFoldl() {
  List<Text> rev;
  {
    const List<Text> lines = linesOf(million);
    C file;
    if constexpr (std::is_same_v<C, List<Text>>)
      file = lines;
    else
      file = C(lines.begin(), lines.end());
    rev = base::foldl(
        [](const Lazy<List<Text>>& acc, const Text& line) {
          return List<Text>::cons(line, [acc] { return acc.force(); });
        },
        List<Text>(), file);
  }
  EXPECT_EQ(rev.node()->head.force(), Text("line " + std::to_string(million - 1)));
}

// Deferred chains of a million links, each link holding the last reference to a node of its
// own (an element's cell, a text, a per-call copy of a function).
INSTANTIATE_TEST_SUITE_P(
    DeferredChainsLeftUnforced, ReleaseDeep,
    ::testing::ValuesIn(std::vector<StackCase>{
        {"List::foldl reversing mapped lines",
         [] {
           // The lines reversed: each consed onto the accumulator without reading it.
           List<Text> rev;
           {
             const List<Text> same = linesOf(million).map([](const Text& t) { return t; });
             rev = same.foldl(
                 [](const Lazy<List<Text>>& acc, const Text& line) {
                   return List<Text>::cons(line, [acc] { return acc.force(); });
                 },
                 List<Text>());
           }
           EXPECT_EQ(rev.node()->head.force(), Text("line " + std::to_string(million - 1)));
         }},
        {"base::foldl reversing a std::vector of lines",
         [] { reversedWithFoldl<std::vector<Text>>(); }},
        {"base::foldl reversing a List of lines", [] { reversedWithFoldl<List<Text>>(); }},
        {"a running sum of lists with zipWith",
         [] {
           List<long> acc{0, 0, 0};
           for (long i = 0; i < million; ++i)
             acc = acc.zipWith([](long a, long b) { return a + b; }, List<long>{i, 1, 2});
         }},
        {"a running sum of vectors with zipWith",
         [] {
           Vector<long> acc{0, 0, 0};
           for (long i = 0; i < million; ++i)
             acc = acc.zipWith([](long a, long b) { return a + b; }, Vector<long>{i, 1, 2});
         }},
        {"a map mapped again and again",
         [] {
           Map<int, long> m = Map<int, long>::fromList({{0, 0}, {1, 1}, {2, 2}});
           for (long i = 0; i < million; ++i) m = m.map([i](long x) { return x + i; });
         }},
        {"a variable's lines collected with modifyLazy",
         [] {
           base::IORef<List<Text>> lines{Lazy<List<Text>>(List<Text>())};
           for (long i = 0; i < million; ++i)
             lines.modifyLazy([line = Text("line " + std::to_string(i))](const List<Text>& xs) {
               return List<Text>::cons(line, xs);
             });
         }},
        {"a transactional variable's lines collected with modifyIO",
         [] {
           base::TVar<List<Text>> lines{Lazy<List<Text>>(List<Text>())};
           for (long i = 0; i < million; ++i)
             lines.modifyIO([line = Text("line " + std::to_string(i))](const List<Text>& xs) {
               return List<Text>::cons(line, xs);
             });
         }}}),
    testsupport::caseName);

// Values combined over and over and dropped unread: each is a chain of deferred combinations,
// each link holding the last reference to a list of one element.
const auto append = [](const List<long>& a, const List<long>& b) { return a.append(b); };

INSTANTIATE_TEST_SUITE_P(ValuesCombined, ReleaseDeep,
                         ::testing::ValuesIn(std::vector<StackCase>{
                             {"a map grouping a million values under three keys",
                              [] {
                                Map<int, List<long>> groups;
                                for (long i = 0; i < million; ++i)
                                  groups = Map<int, List<long>>::unionWith(
                                      append, groups,
                                      Map<int, List<long>>::singleton(int(i % 3), List<long>{i}));
                              }},
                             {"an int map grouping a million values under three keys",
                              [] {
                                IntMap<List<long>> groups;
                                for (long i = 0; i < million; ++i)
                                  groups = IntMap<List<long>>::unionWith(
                                      append, groups,
                                      IntMap<List<long>>::singleton(i % 3, List<long>{i}));
                              }}}),
                         testsupport::caseName);

}  // namespace
