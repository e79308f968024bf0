// What alignment, zipping, unzipping and the padded zips leave behind when an element's or a
// key's copy or move throws, a key comparison or hash throws, a caller's function throws or
// an allocation fails, at every point in turn (the shared failure fixture,
// tests/support/Faults.hpp). Each case builds its result and reads all of it, so what the
// container defers (elements, halves, the caller's function) runs too. Every operation is
// persistent: its inputs (lists, vectors, ordered, integer-keyed and hash maps, non-empty
// lists, trees, optionals) read as before, what it made is freed and the failure reaches the
// caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/Pairwick.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Tree.hpp"
#include "qxbase/Vector.hpp"
#include "support/Faults.hpp"

namespace pairwick_failure {

namespace P = Data::Pairwick;
namespace HM = Data::HashMap::Internal;
using base::These;
using faults::Point;
using faults::Val;
using Model = std::vector<std::int64_t>;

// Together with the Val overload this gives the function objects below one spelling for reading an
// element, a key or a position, so the same templates serve plain integers and Val.
std::int64_t num(std::int64_t x) { return x; }
std::int64_t num(const Val& x) { return x.value(); }

// ---- Reading a result into a model: every value in order, -1 for an absent side ----------

void put(Model& out, std::int64_t x);
// The overloads are all declared before the first body because they call each other on nested
// types. For a type such as a pair of integers, argument-dependent lookup searches only std, so an
// overload declared after the calling template would not be found.
void put(Model& out, const Val& x);
template <class A>
void put(Model& out, const base::Lazy<A>& x);
template <class A>
void put(Model& out, const std::optional<A>& x);
template <class A, class B>
void put(Model& out, const std::pair<A, B>& p);
template <class A, class B>
void put(Model& out, const These<A, B>& t);
template <class A>
void put(Model& out, const base::List<A>& xs);
template <class A>
void put(Model& out, const base::NonEmpty<A>& xs);
template <class A>
void put(Model& out, const base::Vector<A>& xs);
template <class A>
void put(Model& out, const base::Tree<A>& t);
template <class K, class V, class C>
void put(Model& out, const base::Map<K, V, C>& m);
template <class V>
void put(Model& out, const base::IntMap<V>& m);
template <class K, class V>
void put(Model& out, const HM::HashMap<K, V>& m);

void put(Model& out, std::int64_t x) { out.push_back(x); }
void put(Model& out, const Val& x) { out.push_back(x.value()); }
template <class A>
void put(Model& out, const base::Lazy<A>& x) {
  // Forcing runs the deferred computation here, so a failure inside it is thrown while the result
  // is being read.
  put(out, x.force());
}
template <class A>
void put(Model& out, const std::optional<A>& x) {
  // The inputs and the expected sums are positive, so -1 cannot be mistaken for a value that is
  // present.
  if (x)
    put(out, *x);
  else
    out.push_back(-1);
}
template <class A, class B>
void put(Model& out, const std::pair<A, B>& p) {
  put(out, p.first);
  put(out, p.second);
}
template <class A, class B>
void put(Model& out, const These<A, B>& t) {
  // Both sides take a slot even when one is missing, which keeps positions fixed: 3 on the left
  // alone reads 3, -1, and 24 on the right alone reads -1, 24.
  if (const A* a = t.here())
    put(out, *a);
  else
    out.push_back(-1);
  if (const B* b = t.there())
    put(out, *b);
  else
    out.push_back(-1);
}
template <class A>
void put(Model& out, const base::List<A>& xs) {
  // No length or separator is written, so the two halves of an unzip run together: the pairs (1,
  // 10) and (2, 20) read 1, 2, 10, 20.
  for (const A& x : xs) put(out, x);
}
template <class A>
void put(Model& out, const base::NonEmpty<A>& xs) {
  for (const A& x : xs) put(out, x);
}
template <class A>
void put(Model& out, const base::Vector<A>& xs) {
  for (std::size_t i = 0; i < xs.length(); ++i) put(out, xs[i]);
}
template <class A>
void put(Model& out, const base::Tree<A>& t) {
  // The label comes before the subtrees, which are read from left to right, so a root 1 with
  // children 2 and 3 reads 1, 2, 3. The shape itself is not recorded.
  put(out, t.rootLabel());
  for (const base::Tree<A>& c : t.subForest()) put(out, c);
}
template <class K, class V, class C>
void put(Model& out, const base::Map<K, V, C>& m) {
  // Goes through the list and pair overloads, so an entry reads as its key followed by whatever
  // its value reads as: key 2 with both sides present gives 2, 12, 22.
  put(out, m.toList());
}
template <class V>
void put(Model& out, const base::IntMap<V>& m) {
  put(out, m.toList());
}
// In key order: the trie's order depends on the hashes.
template <class K, class V>
void put(Model& out, const HM::HashMap<K, V>& m) {
  // Each entry is read into a model of its own so that sorting moves whole entries. The key is the
  // first number and keys are unique within a map, so it alone settles the order. The sort covers
  // one map at a time, so the halves of an unzip stay one after the other.
  std::vector<Model> entries;
  for (const auto& kv : HM::toList(m)) {
    Model e;
    put(e, kv);
    entries.push_back(e);
  }
  std::sort(entries.begin(), entries.end());
  for (const Model& e : entries) out.insert(out.end(), e.begin(), e.end());
}

template <class X>
Model modelOf(const X& x) {
  Model out;
  put(out, x);
  return out;
}

using faults::pointsOf;
using faults::testName;
using faults::withoutLeaks;

// ---- Inputs ---------------------------------------------------------------------------------

const Model inXs = {1, 2, 3};
// Shorter than inXs, so the third position has a left side only and the padded and aligned forms
// have something to pad.
const Model inYs = {10, 20};
// Keys and values: {1: 11, 2: 12, 3: 13} and {2: 22, 4: 24}.
const std::vector<std::pair<std::int64_t, std::int64_t>> inMa = {{1, 11}, {2, 12}, {3, 13}};
// Only key 2 is in both maps; 1 and 3 are on the left alone and 4 is on the right alone, so one
// pair of maps covers the three possible outcomes for a key.
const std::vector<std::pair<std::int64_t, std::int64_t>> inMb = {{2, 22}, {4, 24}};

// Converts explicitly from the integer, so the same literals build elements of either type.
template <class E>
std::vector<E> elems(const Model& m) {
  std::vector<E> out;
  for (std::int64_t x : m) out.push_back(E(x));
  return out;
}
// Key and element types are separate parameters because the integer-keyed maps keep std::int64_t
// keys even when their values are Val.
template <class K, class E>
std::vector<std::pair<K, E>> entriesOf(
    const std::vector<std::pair<std::int64_t, std::int64_t>>& m) {
  std::vector<std::pair<K, E>> out;
  for (const auto& [k, v] : m) out.emplace_back(K(k), E(v));
  return out;
}
// Gives the same layout as put on a map, key then value. The source is written in ascending key
// order, so it compares directly with a map that is read in key order.
Model flat(const std::vector<std::pair<std::int64_t, std::int64_t>>& m) {
  Model out;
  for (const auto& [k, v] : m) {
    out.push_back(k);
    out.push_back(v);
  }
  return out;
}

// One set of every kind of container, built from the same small numbers. Members are initialised
// in the order they are declared, so xs and ys must stay above nx and ny, which are built from
// them.
template <class E>
struct Inputs {
  base::List<E> xs = base::List<E>::fromVector(elems<E>(inXs));
  base::List<E> ys = base::List<E>::fromVector(elems<E>(inYs));
  base::List<std::pair<E, E>> pairs = base::List<std::pair<E, E>>::fromVector(
      std::vector<std::pair<E, E>>{{E(1), E(10)}, {E(2), E(20)}});
  base::Vector<E> vx = base::Vector<E>::fromRange(elems<E>(inXs));
  base::Vector<E> vy = base::Vector<E>::fromRange(elems<E>(inYs));
  base::Vector<std::pair<E, E>> vpairs = base::Vector<std::pair<E, E>>::fromRange(
      std::vector<std::pair<E, E>>{{E(1), E(10)}, {E(2), E(20)}});
  base::Map<E, E> ma = base::Map<E, E>::fromList(entriesOf<E, E>(inMa));
  base::Map<E, E> mb = base::Map<E, E>::fromList(entriesOf<E, E>(inMb));
  base::IntMap<E> ia = base::IntMap<E>::fromList(entriesOf<std::int64_t, E>(inMa));
  base::IntMap<E> ib = base::IntMap<E>::fromList(entriesOf<std::int64_t, E>(inMb));
  HM::HashMap<E, E> ha = HM::fromList<E, E>(entriesOf<E, E>(inMa));
  HM::HashMap<E, E> hb = HM::fromList<E, E>(entriesOf<E, E>(inMb));
  // The dereference needs a non-empty list; inXs and inYs must therefore keep at least one
  // element.
  base::NonEmpty<E> nx = *base::NonEmpty<E>::fromList(xs);
  base::NonEmpty<E> ny = *base::NonEmpty<E>::fromList(ys);
  // tx is 1 over 2 and 3, and ty is 10 over 20. The roots and the first children meet, and the
  // child 3 has no partner, which gives the 3, -1 at the end of the aligned tree.
  base::Tree<E> tx = base::Tree<E>(
      E(1), base::List<base::Tree<E>>::fromVector({base::Tree<E>(E(2)), base::Tree<E>(E(3))}));
  base::Tree<E> ty =
      base::Tree<E>(E(10), base::List<base::Tree<E>>::fromVector({base::Tree<E>(E(20))}));
};

// The inputs of the kind a case works on (the first word of its name) read as they were built.
template <class E>
void expectIntact(const Inputs<E>& s, std::string_view caseName) {
  // "HashMap zipWith" gives "HashMap". A name whose first word matches none of the branches falls
  // to the last one, so a new kind of container needs a branch here for its inputs to be checked.
  const std::string_view kind = caseName.substr(0, caseName.find(' '));
  if (kind == "List") {
    EXPECT_EQ(modelOf(s.xs), inXs);
    EXPECT_EQ(modelOf(s.ys), inYs);
    EXPECT_EQ(modelOf(s.pairs), (Model{1, 10, 2, 20}));
  } else if (kind == "Vector") {
    EXPECT_EQ(modelOf(s.vx), inXs);
    EXPECT_EQ(modelOf(s.vy), inYs);
    EXPECT_EQ(modelOf(s.vpairs), (Model{1, 10, 2, 20}));
  } else if (kind == "Map") {
    EXPECT_EQ(modelOf(s.ma), flat(inMa));
    EXPECT_EQ(modelOf(s.mb), flat(inMb));
  } else if (kind == "IntMap") {
    EXPECT_EQ(modelOf(s.ia), flat(inMa));
    EXPECT_EQ(modelOf(s.ib), flat(inMb));
  } else if (kind == "HashMap") {
    EXPECT_EQ(modelOf(s.ha), flat(inMa));
    EXPECT_EQ(modelOf(s.hb), flat(inMb));
  } else {
    // Serves the NonEmpty, Tree and optional cases together. The lists are checked too because the
    // optional case takes its elements from them.
    EXPECT_EQ(modelOf(s.xs), inXs);
    EXPECT_EQ(modelOf(s.ys), inYs);
    EXPECT_EQ(modelOf(s.nx), inXs);
    EXPECT_EQ(modelOf(s.ny), inYs);
    EXPECT_EQ(modelOf(s.tx), (Model{1, 2, 3}));
    EXPECT_EQ(modelOf(s.ty), (Model{10, 20}));
  }
}

// ---- The caller's functions, each call a Call point ------------------------------------------

// The present values added up.
template <class E>
struct AddThese {
  // An absent side counts as 0: 12 and 22 give 34, while 24 alone stays 24. The tick comes first,
  // so an injected failure strikes before the result is built.
  E operator()(const These<E, E>& t) const {
    faults::tick(Point::Call);
    return E((t.here() ? num(*t.here()) : 0) + (t.there() ? num(*t.there()) : 0));
  }
};
template <class E>
struct Add {
  E operator()(const E& a, const E& b) const {
    faults::tick(Point::Call);
    return E(num(a) + num(b));
  }
};
// With the position or key first: 1000 times it added.
template <class E>
struct AddAt {
  // The index type is left open because the same object is called with a position for lists and
  // vectors and with a key for maps.
  template <class I>
  E operator()(const I& i, const E& a, const E& b) const {
    faults::tick(Point::Call);
    // The factor keeps the index readable in the sum: position 1 with 2 and 20 gives 1022, and key
    // 2 with 12 and 22 gives 2034.
    return E(1000 * num(i) + num(a) + num(b));
  }
};
template <class E>
struct AddTheseAt {
  template <class I>
  E operator()(const I& i, const These<E, E>& t) const {
    // The tick is the one inside AddThese, so a call still counts as a single Call point.
    return E(1000 * num(i) + num(AddThese<E>{}(t)));
  }
};
template <class E>
struct Split {
  std::pair<E, E> operator()(const E& x) const {
    faults::tick(Point::Call);
    // The second half is ten times the first, so 3 becomes (3, 30) and swapped halves would show
    // in the expected model.
    return {E(num(x)), E(num(x) * 10)};
  }
};
template <class E>
struct PadAdd {
  E operator()(const std::optional<E>& a, const std::optional<E>& b) const {
    faults::tick(Point::Call);
    return E((a ? num(*a) : 0) + (b ? num(*b) : 0));
  }
};
template <class E>
struct PadAddLeft {
  E operator()(const std::optional<E>& a, const E& b) const {
    faults::tick(Point::Call);
    // Only the left side may be missing. The case passes ys first and xs second, so the result has
    // the three elements of xs: 10 + 1, 20 + 2 and 0 + 3.
    return E((a ? num(*a) : 0) + num(b));
  }
};

// ---- Cases ----------------------------------------------------------------------------------

template <class E>
struct Case {
  // The first word picks the inputs that expectIntact compares, and the whole name is the source
  // of the test's name, so it has to be unique in the list.
  const char* name;
  // Must read the whole result before it returns, since deferred work left unread would never meet
  // the armed failure. It hands back plain integers, so no Val of the result outlives the call and
  // the live count can be compared straight afterwards.
  std::function<Model(const Inputs<E>&)> run;
  Model expected;
  // The result reads a deferred cell one step ahead of what it needs (the endless list of
  // positions of the indexed forms): a failure there is kept by that cell, which nothing
  // reads, so the operation may run through with the right result.
  bool readsAhead = false;
};

// The expected models are the same for both element types because results are compared as
// integers. Tests select a case by its position in this list.
template <class E>
std::vector<Case<E>> cases() {
  using In = const Inputs<E>&;
  // Two numbers per position, left then right; the third position has no right side.
  const Model alignedXY = {1, 10, 2, 20, 3, -1};
  // Three numbers per key, the key first and then the two sides: 1, 11, -1 is a key on the left
  // alone, 2, 12, 22 one in both, and 4, -1, 24 one on the right alone.
  const Model alignedMaps = {1, 11, -1, 2, 12, 22, 3, 13, -1, 4, -1, 24};
  return {
      // Lists.
      {"List align", [](In s) { return modelOf(P::align(s.xs, s.ys)); }, alignedXY},
      {"List alignWith",
       [](In s) { return modelOf(P::alignWith(AddThese<E>{}, s.xs, s.ys)); },
       {11, 22, 3}},
      {"List zip", [](In s) { return modelOf(P::zip(s.xs, s.ys)); }, {1, 10, 2, 20}},
      {"List zipWith", [](In s) { return modelOf(P::zipWith(Add<E>{}, s.xs, s.ys)); }, {11, 22}},
      {"List unzip", [](In s) { return modelOf(P::unzip(s.pairs)); }, {1, 2, 10, 20}},
      {"List unzipWith",
       [](In s) { return modelOf(P::unzipWith(Split<E>{}, s.xs)); },
       {1, 2, 3, 10, 20, 30}},
      {"List padZip", [](In s) { return modelOf(P::padZip(s.xs, s.ys)); }, alignedXY},
      {"List padZipWith",
       [](In s) { return modelOf(P::padZipWith(PadAdd<E>{}, s.xs, s.ys)); },
       {11, 22, 3}},
      {"List lpadZip", [](In s) { return modelOf(P::lpadZip(s.xs, s.ys)); }, {1, 10, 2, 20}},
      {"List lpadZipWith",
       [](In s) { return modelOf(P::lpadZipWith(PadAddLeft<E>{}, s.ys, s.xs)); },
       {11, 22, 3}},
      {"List rpadZip", [](In s) { return modelOf(P::rpadZip(s.xs, s.ys)); }, alignedXY},
      {"List izipWith",
       [](In s) { return modelOf(P::izipWith(AddAt<E>{}, s.xs, s.ys)); },
       {11, 1022},
       true},
      {"List ialignWith",
       [](In s) { return modelOf(P::ialignWith(AddTheseAt<E>{}, s.xs, s.ys)); },
       {11, 1022, 2003},
       true},
      // Vectors.
      {"Vector align", [](In s) { return modelOf(P::align(s.vx, s.vy)); }, alignedXY},
      {"Vector alignWith",
       [](In s) { return modelOf(P::alignWith(AddThese<E>{}, s.vx, s.vy)); },
       {11, 22, 3}},
      {"Vector zip", [](In s) { return modelOf(P::zip(s.vx, s.vy)); }, {1, 10, 2, 20}},
      {"Vector zipWith", [](In s) { return modelOf(P::zipWith(Add<E>{}, s.vx, s.vy)); }, {11, 22}},
      {"Vector unzip", [](In s) { return modelOf(P::unzip(s.vpairs)); }, {1, 2, 10, 20}},
      {"Vector unzipWith",
       [](In s) { return modelOf(P::unzipWith(Split<E>{}, s.vx)); },
       {1, 2, 3, 10, 20, 30}},
      {"Vector padZip", [](In s) { return modelOf(P::padZip(s.vx, s.vy)); }, alignedXY},
      {"Vector izipWith",
       [](In s) { return modelOf(P::izipWith(AddAt<E>{}, s.vx, s.vy)); },
       {11, 1022}},
      {"Vector ialignWith",
       [](In s) { return modelOf(P::ialignWith(AddTheseAt<E>{}, s.vx, s.vy)); },
       {11, 1022, 2003}},
      // Ordered maps.
      {"Map align", [](In s) { return modelOf(P::align(s.ma, s.mb)); }, alignedMaps},
      {"Map alignWith",
       [](In s) { return modelOf(P::alignWith(AddThese<E>{}, s.ma, s.mb)); },
       {1, 11, 2, 34, 3, 13, 4, 24}},
      {"Map zip", [](In s) { return modelOf(P::zip(s.ma, s.mb)); }, {2, 12, 22}},
      {"Map zipWith", [](In s) { return modelOf(P::zipWith(Add<E>{}, s.ma, s.mb)); }, {2, 34}},
      {"Map izipWith",
       [](In s) { return modelOf(P::izipWith(AddAt<E>{}, s.ma, s.mb)); },
       {2, 2034}},
      {"Map ialignWith",
       [](In s) { return modelOf(P::ialignWith(AddTheseAt<E>{}, s.ma, s.mb)); },
       {1, 1011, 2, 2034, 3, 3013, 4, 4024}},
      {"Map unalign",
       [](In s) { return modelOf(P::unalign(P::align(s.ma, s.mb))); },
       {1, 11, 2, 12, 3, 13, 2, 22, 4, 24}},
      {"Map unzip", [](In s) { return modelOf(P::unzip(P::zip(s.ma, s.mb))); }, {2, 12, 2, 22}},
      {"Map padZip", [](In s) { return modelOf(P::padZip(s.ma, s.mb)); }, alignedMaps},
      // Integer-keyed maps.
      {"IntMap align", [](In s) { return modelOf(P::align(s.ia, s.ib)); }, alignedMaps},
      {"IntMap zipWith", [](In s) { return modelOf(P::zipWith(Add<E>{}, s.ia, s.ib)); }, {2, 34}},
      {"IntMap unalign",
       [](In s) { return modelOf(P::unalign(P::align(s.ia, s.ib))); },
       {1, 11, 2, 12, 3, 13, 2, 22, 4, 24}},
      // Hash maps: zipWith and izipWith call the function while they build the map.
      {"HashMap align", [](In s) { return modelOf(P::align(s.ha, s.hb)); }, alignedMaps},
      {"HashMap alignWith",
       [](In s) { return modelOf(P::alignWith(AddThese<E>{}, s.ha, s.hb)); },
       {1, 11, 2, 34, 3, 13, 4, 24}},
      {"HashMap zip", [](In s) { return modelOf(P::zip(s.ha, s.hb)); }, {2, 12, 22}},
      {"HashMap zipWith", [](In s) { return modelOf(P::zipWith(Add<E>{}, s.ha, s.hb)); }, {2, 34}},
      {"HashMap izipWith",
       [](In s) { return modelOf(P::izipWith(AddAt<E>{}, s.ha, s.hb)); },
       {2, 2034}},
      {"HashMap unalign",
       [](In s) { return modelOf(P::unalign(P::align(s.ha, s.hb))); },
       {1, 11, 2, 12, 3, 13, 2, 22, 4, 24}},
      {"HashMap unzip", [](In s) { return modelOf(P::unzip(P::zip(s.ha, s.hb))); }, {2, 12, 2, 22}},
      // Non-empty lists, trees, optionals.
      {"NonEmpty align", [](In s) { return modelOf(P::align(s.nx, s.ny)); }, alignedXY},
      {"NonEmpty zipWith",
       [](In s) { return modelOf(P::zipWith(Add<E>{}, s.nx, s.ny)); },
       {11, 22}},
      {"Tree align", [](In s) { return modelOf(P::align(s.tx, s.ty)); }, {1, 10, 2, 20, 3, -1}},
      {"Tree zipWith", [](In s) { return modelOf(P::zipWith(Add<E>{}, s.tx, s.ty)); }, {11, 22}},
      {"optional zipWith",
       [](In s) {
         // The optionals are built inside the run, so copying the elements into them also happens
         // while the failure is armed.
         return modelOf(P::zipWith(Add<E>{}, std::optional<E>(*s.xs.begin()),
                                   std::optional<E>(*s.ys.begin())));
       },
       {11}},
  };
}

// As faults::forEachFailure, where an operation may also run through after a failure: one
// that throws throws the injected failure, leaves the inputs intact and no Val behind; one
// that returns returns the right result. Ends when a run passes every point.
template <class E>
void eachFailureMayRunThrough(Point p, const Case<E>& c, const Inputs<E>& inputs) {
  // Taken before this function copies any inputs, so it is the count to return to once a round's
  // copy and result are gone.
  const std::int64_t liveAtStart = Val::live();
  // The failure moves one opportunity further in each round. The bound only stops an operation
  // that never gets past its last point from looping for ever.
  for (int n = 0; n < 100000; ++n) {
    SCOPED_TRACE(faults::name(p) + " failing at opportunity " + std::to_string(n));
    bool finished = false;
    {
      // Copied before arming, so the countdown starts with the operation itself.
      const Inputs<E> s = inputs;
      const std::int64_t live = Val::live();
      std::optional<Model> r;
      std::exception_ptr error;
      faults::arm(p, n);
      try {
        r = c.run(s);
      } catch (...) {
        error = std::current_exception();
      }
      // True when the armed failure was never reached, meaning the run had no more than n
      // opportunities. Disarming comes before the checks below, which read the inputs and could
      // otherwise trigger it themselves.
      const bool pending = faults::disarm(p);
      // The inputs are still held here, so an equal count means the operation left no Val of its
      // own behind, whether it threw or returned.
      EXPECT_EQ(Val::live(), live);
      if (error) {
        if (!faults::detail::isInjected(p, error)) return;
      } else {
        EXPECT_EQ(*r, c.expected);
        // A correct result alone does not end the loop: if the failure was used up inside a cell
        // nobody reads, pending is false and the next opportunity is tried.
        finished = pending;
      }
      expectIntact(s, c.name);
    }
    // Checked outside the block, after this round's inputs have been destroyed as well.
    EXPECT_EQ(Val::live(), liveAtStart) << "Vals leaked";
    // Stops at the first failed check, since later rounds would mostly repeat the same report.
    if (finished || ::testing::Test::HasFailure()) return;
  }
  ADD_FAILURE() << "the operation never ran through";
}

// Runs one case against each failure point that applies to the element type, choosing between the
// strict loop of the fixture and the tolerant one above.
template <class E>
void check(std::size_t i) {
  const Case<E> c = cases<E>()[i];
  // Every run starts from a copy of the same inputs (handles to the same structures), so a
  // failure that changed them would show in every later run as well.
  const Inputs<E> inputs;
  for (Point p : pointsOf<E>()) {
    SCOPED_TRACE(faults::name(p));
    // Cases that read ahead can absorb an injected failure and still return the right model, so
    // they go through the loop that accepts this.
    if (c.readsAhead) {
      withoutLeaks([&] { eachFailureMayRunThrough(p, c, inputs); });
      if (::testing::Test::HasFailure()) return;
      continue;
    }
    // The callbacks are, in order, a fresh copy of the inputs, the operation, the check after a
    // failure and the check after a success. The inputs are compared in both outcomes, and the
    // result only when there is one.
    withoutLeaks([&] {
      faults::forEachFailure(
          p, [&] { return inputs; }, [&](Inputs<E>& s) { return c.run(s); },
          [&](const Inputs<E>& s) { expectIntact(s, c.name); },
          [&](const Inputs<E>& s, const Model& r) {
            EXPECT_EQ(r, c.expected);
            expectIntact(s, c.name);
          });
    });
    // Leaves the remaining points out once one has failed, which keeps the trace to the first
    // cause.
    if (::testing::Test::HasFailure()) return;
  }
}

// The element type is fixed by the suite and the case by the parameter, so a failing test's name
// tells both.
class PairwickFailureInt : public ::testing::TestWithParam<std::size_t> {};
class PairwickFailureVal : public ::testing::TestWithParam<std::size_t> {};
TEST_P(PairwickFailureInt, InputsUnchanged) { check<std::int64_t>(GetParam()); }
TEST_P(PairwickFailureVal, InputsUnchanged) { check<Val>(GetParam()); }
// The range follows the size of the list, so a case added to cases() runs in both suites without a
// change here.
INSTANTIATE_TEST_SUITE_P(Operations, PairwickFailureInt,
                         ::testing::Range<std::size_t>(0, cases<std::int64_t>().size()),
                         [](const auto& i) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, and the case names contain spaces, so they pass
                           // through testName first.
                           return testName(cases<std::int64_t>()[i.param].name);
                         });
INSTANTIATE_TEST_SUITE_P(Operations, PairwickFailureVal,
                         ::testing::Range<std::size_t>(0, cases<Val>().size()),
                         [](const auto& i) { return testName(cases<Val>()[i.param].name); });

}  // namespace pairwick_failure
