// What the ordered map and the integer-keyed map leave behind when a key's or a value's copy,
// move or comparison throws, a caller's function throws or an allocation fails, at each point
// in turn (the shared fixture, support/Faults.hpp). Both maps are persistent: every operation
// leaves its inputs holding what their models say, structurally sound, and frees what it built;
// the run that goes through gives the model's result. The same table of operations runs over
// base::Map<Val, Val> (keys that count their copies and comparisons) and base::IntMap<Val>.
#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Hash.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Traversable.hpp"
#include "support/Faults.hpp"

namespace {

using faults::failing;
using faults::Val;

using MfModel = std::map<std::int64_t, std::int64_t>;
using MfValMap = base::Map<Val, Val>;
using MfIntMap = base::IntMap<Val>;

// Runs a table of map operations and a table of readings, making them throw at one point after
// another, and compares what is left with plain std::map models. MfInputs computes the models from
// integers, MfMaps builds the real maps from them, and mfCases pairs an operation with the model
// of its result. The drivers build the maps once, outside the failing window, and reuse them for
// all runs, so damage done by one failed run would show in the checks that follow it. These are
// the kinds of point that both drivers go through in turn.
constexpr faults::Point mfPoints[] = {faults::Point::Copy, faults::Point::Compare,
                                      faults::Point::Call, faults::Point::Allocation};

// Two overloads let the same templates read a key from either map, as the ordered map has Val keys
// and the integer-keyed one plain integers.
std::int64_t mfNumber(const Val& v) { return v.value(); }
std::int64_t mfNumber(std::int64_t v) { return v; }

template <class M>
MfModel mfContents(const M& m) {
  MfModel out;
  // emplace ignores a repeated key, so a duplicate in the map would be lost here; the size check
  // in mfExpectHolds is what exposes it.
  for (const auto& e : m) out.emplace(mfNumber(e.key), e.get().value());
  return out;
}
template <class M>
void mfExpectHolds(const M& m, const MfModel& model) {
  EXPECT_EQ(base::brokenInvariant(m), std::nullopt);
  EXPECT_EQ(mfContents(m), model);
  EXPECT_EQ(m.size(), model.size());
}

template <class M>
using MfPairs = std::vector<std::pair<typename M::key_type, Val>>;

template <class M>
MfPairs<M> mfPairsOf(const MfModel& model) {
  MfPairs<M> ps;
  for (const auto& [k, v] : model) ps.emplace_back(typename M::key_type(k), Val(v));
  return ps;
}

// The maps the operations read. a is built by insertions in ascending order (so its shape has
// been rebalanced on the way), b by fromList; they share the keys divisible by six. pairs holds
// a's pairs, then some of b's, then a repeated key (the later pair wins).
struct MfInputs {
  MfModel aModel, bModel, pairsModel;
  std::vector<std::pair<std::int64_t, std::int64_t>> pairList;

  MfInputs() {
    // Keys -12, -9, up to 24, with values 10k + 1: odd throughout, negative below key 0 and
    // positive from key 0 on. The filter case relies on that change of sign.
    for (std::int64_t k = -12; k <= 24; k += 3) aModel[k] = 10 * k + 1;
    // Keys -16, -14, up to 18, with values -k. The keys in both maps are -12, -6, 0, 6, 12 and 18.
    for (std::int64_t k = -16; k <= 18; k += 2) bModel[k] = -k;
    for (const auto& kv : aModel) pairList.push_back(kv);
    // Descending keys 30, 26, 22, 18, 14 and 10, so the list is not sorted. Key 18 is already
    // there from a with 181 and ends up as -18.
    for (std::int64_t k = 30; k >= 10; k -= 4) pairList.emplace_back(k, -k);
    pairList.emplace_back(-12, 7);
    // Assignment lets the later pair win, as fromList does: key -12 goes from -119 to 7.
    for (const auto& [k, v] : pairList) pairsModel[k] = v;
  }
};

template <class M>
struct MfMaps {
  using K = typename M::key_type;
  M a, b;
  MfPairs<M> pairs;

  explicit MfMaps(const MfInputs& in) {
    for (const auto& [k, v] : in.aModel) a = a.insert(K(k), Val(v));
    b = M::fromList(mfPairsOf<M>(in.bModel));
    for (const auto& [k, v] : in.pairList) pairs.emplace_back(K(k), Val(v));
  }

  void expectUnchanged(const MfInputs& in) const {
    mfExpectHolds(a, in.aModel);
    mfExpectHolds(b, in.bModel);
    // ASSERT leaves this function when the lengths differ, which keeps the indexing below in
    // range. The pairs are checked too because fromList reads them directly and must not move from
    // them.
    ASSERT_EQ(pairs.size(), in.pairList.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(mfNumber(pairs[i].first), in.pairList[i].first);
      EXPECT_EQ(pairs[i].second.value(), in.pairList[i].second);
    }
  }
};

// One operation of the table: the map it makes from the inputs, and the model of that map
// from the inputs' models.
template <class M>
struct MfCase {
  const char* what;
  std::function<M(const MfMaps<M>&)> op;
  std::function<MfModel(const MfInputs&)> model;
};

template <class F>
MfModel mfWhere(const MfModel& m, F keep) {
  MfModel out;
  for (const auto& [k, v] : m)
    if (keep(k, v)) out.emplace(k, v);
  return out;
}

template <class M>
std::vector<MfCase<M>> mfCases() {
  using K = typename M::key_type;
  using Maps = MfMaps<M>;
  // The cases capture this lambda by copy because they are returned and run after this function
  // has ended. It is wrapped in failing at the point of use, so that a call to it can throw as
  // well.
  const auto plus = [](const Val& x, const Val& y) { return Val(x.value() + y.value()); };
  return {
      {"insert of a new key", [](const Maps& m) { return m.a.insert(K(1000), Val(7)); },
       [](const MfInputs& in) {
         MfModel r = in.aModel;
         r[1000] = 7;
         return r;
       }},
      {"insert below every key", [](const Maps& m) { return m.a.insert(K(-1000), Val(7)); },
       [](const MfInputs& in) {
         MfModel r = in.aModel;
         r[-1000] = 7;
         return r;
       }},
      {"insert over a key", [](const Maps& m) { return m.a.insert(K(6), Val(7)); },
       [](const MfInputs& in) {
         MfModel r = in.aModel;
         r[6] = 7;
         return r;
       }},
      {"insertWith over a key",
       [plus](const Maps& m) { return m.a.insertWith(failing(plus), K(6), Val(7)); },
       [](const MfInputs& in) {
         MfModel r = in.aModel;
         r[6] += 7;
         return r;
       }},
      {"erase of a key", [](const Maps& m) { return m.a.erase(K(-3)); },
       [](const MfInputs& in) {
         MfModel r = in.aModel;
         r.erase(-3);
         return r;
       }},
      {"fromList", [](const Maps& m) { return M::fromList(m.pairs); },
       [](const MfInputs& in) { return in.pairsModel; }},
      {"union", [](const Maps& m) { return M::union_(m.a, m.b); },
       [](const MfInputs& in) {
         // Starting from b and writing a's entries over it gives the left map precedence: key 6
         // ends as 61, not -6.
         MfModel r = in.bModel;
         for (const auto& [k, v] : in.aModel) r[k] = v;
         return r;
       }},
      {"unionWith", [plus](const Maps& m) { return M::unionWith(failing(plus), m.a, m.b); },
       [](const MfInputs& in) {
         MfModel r = in.bModel;
         // operator[] creates a missing key with 0, so a key held by a alone keeps a's value,
         // while key 6 becomes -6 + 61 = 55.
         for (const auto& [k, v] : in.aModel) r[k] += v;
         return r;
       }},
      {"intersectionWith",
       [plus](const Maps& m) { return M::intersectionWith(failing(plus), m.a, m.b); },
       [](const MfInputs& in) {
         MfModel r;
         for (const auto& [k, v] : in.aModel)
           if (in.bModel.count(k)) r[k] = v + in.bModel.at(k);
         return r;
       }},
      {"intersectionWithKey",
       [](const Maps& m) {
         return M::intersectionWithKey(failing([](const K& k, const Val& x, const Val& y) {
                                         return Val(mfNumber(k) + x.value() - y.value());
                                       }),
                                       m.a, m.b);
       },
       [](const MfInputs& in) {
         MfModel r;
         for (const auto& [k, v] : in.aModel)
           if (in.bModel.count(k)) r[k] = k + v - in.bModel.at(k);
         return r;
       }},
      {"merge",
       [](const Maps& m) {
         using Out = std::optional<Val>;
         return M::merge(
             failing([](const K&, const base::Lazy<Val>& x) -> Out {
               if (x.force().value() % 2 == 0) return std::nullopt;
               return Val(x.force().value());
             }),
             failing([](const K& k, const base::Lazy<Val>& y) -> Out {
               if (k < K(0)) return std::nullopt;
               return Val(y.force().value());
             }),
             failing([](const K&, const base::Lazy<Val>& x, const base::Lazy<Val>& y) -> Out {
               return Val(x.force().value() * y.force().value());
             }),
             m.a, m.b);
       },
       [](const MfInputs& in) {
         MfModel r;
         for (const auto& [k, v] : in.aModel) {
           if (in.bModel.count(k))
             r[k] = v * in.bModel.at(k);
           else if (v % 2 != 0)
             r[k] = v;
         }
         // Keys held by b alone follow the second function: -16 is dropped and 2 stays with -2.
         // Shared keys were handled above, for example 61 * -6 = -366 at key 6.
         for (const auto& [k, v] : in.bModel)
           if (!in.aModel.count(k) && k >= 0) r[k] = v;
         return r;
       }},
      {"filter",
       [](const Maps& m) { return m.a.filter(failing([](const Val& x) { return Val(0) < x; })); },
       [](const MfInputs& in) {
         return mfWhere(in.aModel, [](std::int64_t, std::int64_t v) { return v > 0; });
       }},
      {"filterWithKey",
       [](const Maps& m) {
         // -16 is b's smallest key and 4 an inner one, so entries go from the edge and the middle
         // of the key range.
         return m.b.filterWithKey(
             failing([](const K& k, const Val&) { return !(k == K(4)) && !(k == K(-16)); }));
       },
       [](const MfInputs& in) {
         return mfWhere(in.bModel, [](std::int64_t k, std::int64_t) { return k != 4 && k != -16; });
       }},
      {"mapMaybeWithKey",
       [](const Maps& m) {
         return m.a.mapMaybeWithKey(failing([](const K& k, const Val& x) -> std::optional<Val> {
           if (mfNumber(k) % 2 == 0) return std::nullopt;
           return Val(x.value() + 1);
         }));
       },
       [](const MfInputs& in) {
         MfModel r;
         // Odd keys are tested with != 0 since -9 % 2 is -1 in C++. Key -9 goes from -89 to -88.
         for (const auto& [k, v] : in.aModel)
           if (k % 2 != 0) r[k] = v + 1;
         return r;
       }},
      {"map",
       [](const Maps& m) { return m.a.map(failing([](const Val& x) { return Val(-x.value()); })); },
       [](const MfInputs& in) {
         MfModel r;
         for (const auto& [k, v] : in.aModel) r[k] = -v;
         return r;
       }},
      {"mapWithKey",
       [](const Maps& m) {
         return m.b.mapWithKey(
             failing([](const K& k, const Val& x) { return Val(mfNumber(k) * x.value()); }));
       },
       [](const MfInputs& in) {
         MfModel r;
         for (const auto& [k, v] : in.bModel) r[k] = k * v;
         return r;
       }},
      {"traverse into optional",
       [](const Maps& m) {
         return *base::traverse(
             failing([](const Val& x) -> std::optional<Val> { return Val(x.value() + 5); }), m.a);
       },
       [](const MfInputs& in) {
         MfModel r;
         for (const auto& [k, v] : in.aModel) r[k] = v + 5;
         return r;
       }},
      {"split, the part below", [](const Maps& m) { return m.a.split(K(4)).first; },
       [](const MfInputs& in) {
         // Key 4 is not in a: the part below ends at 3 and the part above starts at 6.
         return mfWhere(in.aModel, [](std::int64_t k, std::int64_t) { return k < 4; });
       }},
      {"split, the part above", [](const Maps& m) { return m.a.split(K(4)).second; },
       [](const MfInputs& in) {
         return mfWhere(in.aModel, [](std::int64_t k, std::int64_t) { return k > 4; });
       }},
      {"join of the parts of a split",
       [](const Maps& m) {
         // Key 0 is in b and split leaves it out of both parts, so the join has 17 of the 18
         // entries.
         const auto [below, above] = m.b.split(K(0));
         return M::join(below, above);
       },
       [](const MfInputs& in) {
         return mfWhere(in.bModel, [](std::int64_t k, std::int64_t) { return k != 0; });
       }},
  };
}

template <class M>
void mfOperationsLeaveTheirInputs() {
  const MfInputs in;
  const MfMaps<M> maps(in);
  // Checks the starting state before a failure is injected, so a faulty setup is not blamed on the
  // first operation.
  maps.expectUnchanged(in);
  for (const MfCase<M>& c : mfCases<M>()) {
    SCOPED_TRACE(c.what);
    const MfModel expected = c.model(in);
    int injected = 0;
    for (const faults::Point p : mfPoints) {
      // The result's values are evaluated inside the failing window, so the deferred ones
      // (map, unionWith, ...) run there as well.
      injected += faults::forEachFailure(
          p, [] { return 0; },
          [&](int) {
            M r = c.op(maps);
            base::rnf(r);
            return r;
          },
          [&](int) { maps.expectUnchanged(in); },
          [&](int, const M& r) {
            mfExpectHolds(r, expected);
            maps.expectUnchanged(in);
          });
      // The later runs reuse the same maps, so one broken check would bring a flood of follow-up
      // failures.
      if (::testing::Test::HasFailure()) return;
    }
    // Some points may not occur in an operation, so the count is summed over all four; a total of
    // 0 would mean that the case tested nothing.
    EXPECT_GT(injected, 0);
  }
}

TEST(MapsFailure, MapOperationsLeaveTheirInputsAsTheyWere) {
  mfOperationsLeaveTheirInputs<MfValMap>();
}
TEST(MapsFailure, IntMapOperationsLeaveTheirInputsAsTheyWere) {
  mfOperationsLeaveTheirInputs<MfIntMap>();
}

// Strict readings: lookups, comparisons, folds, hashing and the entry lists.
template <class M>
void mfReadingsLeaveTheirInputs() {
  using K = typename M::key_type;
  const MfInputs in;
  const MfMaps<M> maps(in);
  // Same entries as a, but built separately by fromList, so equality and hashing cannot rely on
  // shared nodes.
  const M aAgain = M::fromList(mfPairsOf<M>(in.aModel));
  std::int64_t folded = 0;
  // Multiplying by 3 makes the number depend on the order: -131 then -98 gives 3 * -131 - 98 =
  // -491, the other way round -425.
  for (const auto& [k, v] : in.aModel) folded = 3 * folded + k + v;
  std::int64_t foldedRight = 0;
  for (auto it = in.aModel.rbegin(); it != in.aModel.rend(); ++it)
    foldedRight = 3 * foldedRight + it->first + it->second;
  std::int64_t listed = 0;
  // b's values are -k, so k + v would be 0 throughout; k - v gives 2k and keeps the entries apart.
  for (const auto& [k, v] : in.bModel) listed = 3 * listed + k - v;
  const struct {
    const char* what;
    std::function<std::int64_t()> read;
    std::int64_t expected;
  } readings[] = {
      {"lookup", [&] { return maps.a.lookup(K(6))->value(); }, in.aModel.at(6)},
      {"== of maps of their own nodes", [&] { return std::int64_t{maps.a == aAgain}; }, 1},
      {"<=>",
       [&]() -> std::int64_t {
         const auto c = maps.a <=> maps.b;
         // The ordering becomes a number to fit the table. Here a starts at -12 and b at -16, so a
         // is the greater and 1 is expected.
         return c < 0 ? -1 : c > 0 ? 1 : 0;
       },
       in.aModel < in.bModel ? -1 : 1},
      {"hash", [&] { return std::int64_t{base::hash(maps.a) == base::hash(aAgain)}; }, 1},
      {"foldlWithKey_",
       [&] {
         return maps.a.foldlWithKey_(failing([](std::int64_t acc, const K& k, const Val& x) {
                                       return 3 * acc + mfNumber(k) + x.value();
                                     }),
                                     std::int64_t{0});
       },
       folded},
      {"foldrWithKey_",
       [&] {
         return maps.a.foldrWithKey_(failing([](const K& k, const Val& x, std::int64_t acc) {
                                       return 3 * acc + mfNumber(k) + x.value();
                                     }),
                                     std::int64_t{0});
       },
       foldedRight},
      {"toList",
       [&] {
         std::int64_t r = 0;
         for (const auto& [k, v] : maps.b.toList()) r = 3 * r + mfNumber(k) - v.value();
         return r;
       },
       listed},
  };
  for (const auto& c : readings) {
    SCOPED_TRACE(c.what);
    for (const faults::Point p : mfPoints) {
      // The setup step has nothing to build, because the maps are shared; its 0 is passed to the
      // callbacks, which ignore it. After a failed run the inputs are checked, and after the run
      // that goes through the number read is checked as well.
      faults::forEachFailure(
          p, [] { return 0; }, [&](int) { return c.read(); },
          [&](int) {
            maps.expectUnchanged(in);
            // aAgain is the other operand of == and hash, so it needs the same check as the
            // inputs.
            mfExpectHolds(aAgain, in.aModel);
          },
          [&](int, std::int64_t r) {
            EXPECT_EQ(r, c.expected);
            maps.expectUnchanged(in);
          });
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(MapsFailure, ReadingMapsLeavesThemAsTheyWere) { mfReadingsLeaveTheirInputs<MfValMap>(); }
TEST(MapsFailure, ReadingIntMapsLeavesThemAsTheyWere) { mfReadingsLeaveTheirInputs<MfIntMap>(); }

}  // namespace
