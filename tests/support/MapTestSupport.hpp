// Model tests shared by the ordered map and the integer-keyed map (qxbase/Map.hpp,
// qxbase/IntMap.hpp): random operation sequences checked against std::map, with the invariant
// checker after every step and every earlier version checked unchanged at the end.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "qxbase/Lazy.hpp"
#include "qxbase/These.hpp"

namespace maptest {

using Model = std::map<std::int64_t, int>;

template <class M>
Model toModel(const M& m) {
  Model out;
  for (const auto& e : m) out.emplace(e.key, e.get());
  return out;
}

template <class M>
M fromModel(const Model& model) {
  return M::fromList(std::vector<std::pair<std::int64_t, int>>(model.begin(), model.end()));
}

// A model of up to a few dozen entries; keys may repeat in the drawn pairs (the later wins).
// Compiled once, in MapTestSupport.cpp, as is drawModel: inside a property, one such model drawn.
rc::Gen<Model> genModel(rc::Gen<std::int64_t> keys);
Model drawModel(const rc::Gen<std::int64_t>& keys);

template <class M>
rc::Gen<M> genMap(rc::Gen<std::int64_t> keys) {
  return rc::gen::map(genModel(std::move(keys)),
                      [](const Model& model) { return fromModel<M>(model); });
}

template <class M>
void expectSound(const M& m, const Model& model) {
  if (auto broken = brokenInvariant(m)) RC_FAIL(*broken);
  RC_ASSERT(m.size() == model.size());
  RC_ASSERT(toModel(m) == model);
}

// The alignment of {1: a, 2: b} with {2: x, 3: y} as a key-wise merge whose values are
// deferred applications of a counting function: no call while the map is built, one per value
// read. Gives the aligned map.
template <class CMap>
auto checkMergeAsAlignment() {
  using base::Lazy;
  using T = base::These<char, char>;
  const CMap m1 = CMap::fromList({{1, 'a'}, {2, 'b'}});
  const CMap m2 = CMap::fromList({{2, 'x'}, {3, 'y'}});
  auto calls = std::make_shared<int>(0);
  auto g = [calls](T t) {
    ++*calls;
    return t;
  };
  auto aligned = CMap::merge(
      [g](const std::int64_t&, const Lazy<char>& x) {
        return std::optional(Lazy<T>::defer([g, x] { return g(T(base::This(x.force()))); }));
      },
      [g](const std::int64_t&, const Lazy<char>& y) {
        return std::optional(Lazy<T>::defer([g, y] { return g(T(base::That(y.force()))); }));
      },
      [g](const std::int64_t&, const Lazy<char>& x, const Lazy<char>& y) {
        return std::optional(Lazy<T>::defer([g, x, y] { return g(T(x.force(), y.force())); }));
      },
      m1, m2);
  EXPECT_EQ(aligned.size(), 3u);
  EXPECT_FALSE(brokenInvariant(aligned));
  EXPECT_EQ(*calls, 0);
  EXPECT_TRUE(aligned.lookup(1)->isThis());
  EXPECT_TRUE(aligned.lookup(2)->isThese());
  EXPECT_EQ(*aligned.lookup(2)->there(), 'x');
  EXPECT_TRUE(aligned.lookup(3)->isThat());
  EXPECT_EQ(*calls, 3);
  return aligned;
}

enum class Op {
  Insert,
  Erase,
  InsertWith,
  Union,
  UnionWith,
  Merge,
  Intersection,
  Filter,
  MapMaybe,
  SplitBelow,
  SplitAbove,
  MapWithKey,
  Join,
  FromList,
  Count
};

// One random walk through the operations; each step checked against the model.
template <class M>
void runModel(const rc::Gen<std::int64_t>& keys) {
  using K = std::int64_t;
  using base::Lazy;
  const int steps = *rc::gen::inRange(1, 30);
  M m;
  Model model;
  std::vector<std::pair<M, Model>> versions;
  for (int step = 0; step < steps; ++step) {
    const auto op = static_cast<Op>(*rc::gen::inRange(0, static_cast<int>(Op::Count)));
    const K k = *keys;
    const int v = *rc::gen::inRange(-9, 10);
    Model other = drawModel(keys);
    const M o = fromModel<M>(other);
    Model next;
    switch (op) {
      case Op::Insert:
        m = m.insert(k, v);
        model[k] = v;
        break;
      case Op::Erase:
        m = m.erase(k);
        model.erase(k);
        break;
      case Op::InsertWith: {
        m = m.insertWith([](int x, int old) { return 3 * x - old; }, k, v);
        auto it = model.find(k);
        model[k] = it == model.end() ? v : 3 * v - it->second;
        break;
      }
      case Op::Union:
        m = M::union_(m, o);
        model.insert(other.begin(), other.end());  // keeps model's own entries
        break;
      case Op::UnionWith:
        m = M::unionWith([](int x, int y) { return (x * 10 + y) % 1000; }, m, o);
        for (const auto& [ok, ov] : other) {
          auto it = model.find(ok);
          if (it == model.end())
            model.emplace(ok, ov);
          else
            it->second = (it->second * 10 + ov) % 1000;
        }
        break;
      case Op::Merge: {
        // Left-only keys kept when even, right-only keys when the value is odd, keys in both
        // as the difference unless it is zero.
        m = M::merge(
            [](const K& key, const Lazy<int>& x) -> std::optional<int> {
              if (key % 2 == 0) return x.force();
              return std::nullopt;
            },
            [](const K&, const Lazy<int>& y) -> std::optional<Lazy<int>> {
              if (y.force() % 2 != 0) return y;
              return std::nullopt;
            },
            [](const K&, const Lazy<int>& x, const Lazy<int>& y) -> std::optional<Lazy<int>> {
              if (x.force() == y.force()) return std::nullopt;
              return Lazy<int>::defer([x, y] { return x.force() - y.force(); });
            },
            m, o);
        for (const auto& [mk, mv] : model)
          if (!other.count(mk) && mk % 2 == 0) next.emplace(mk, mv);
        for (const auto& [ok, ov] : other) {
          auto it = model.find(ok);
          if (it == model.end()) {
            if (ov % 2 != 0) next.emplace(ok, ov);
          } else if (it->second != ov) {
            next.emplace(ok, it->second - ov);
          }
        }
        model = next;
        break;
      }
      case Op::Intersection:
        m = M::intersectionWithKey([](const K& key, int x, int y) { return int(key % 7) + x - y; },
                                   m, o);
        for (const auto& [mk, mv] : model)
          if (auto it = other.find(mk); it != other.end())
            next.emplace(mk, int(mk % 7) + mv - it->second);
        model = next;
        break;
      case Op::Filter:
        m = m.filterWithKey([v](const K& key, int x) { return (key % 3 + x) % 3 != v % 3; });
        for (const auto& [mk, mv] : model)
          if ((mk % 3 + mv) % 3 != v % 3) next.emplace(mk, mv);
        model = next;
        break;
      case Op::MapMaybe:
        m = m.mapMaybeWithKey([v](const K&, int x) -> std::optional<int> {
          if (x > v) return x - 1;
          return std::nullopt;
        });
        for (const auto& [mk, mv] : model)
          if (mv > v) next.emplace(mk, mv - 1);
        model = next;
        break;
      case Op::SplitBelow:
      case Op::SplitAbove: {
        auto [lo, found, hi] = m.splitLookup(k);
        auto it = model.find(k);
        RC_ASSERT((found != nullptr) == (it != model.end()));
        if (found) RC_ASSERT(*found == it->second);
        auto [lo2, hi2] = m.split(k);
        RC_ASSERT(toModel(lo2) == toModel(lo));
        RC_ASSERT(toModel(hi2) == toModel(hi));
        if (op == Op::SplitBelow) {
          m = lo;
          model = Model(model.begin(), model.lower_bound(k));
        } else {
          m = hi;
          model = Model(model.upper_bound(k), model.end());
        }
        break;
      }
      case Op::MapWithKey:
        m = m.mapWithKey([](const K& key, int x) { return x + int(key % 5); });
        for (auto& [mk, mv] : model) mv += int(mk % 5);
        break;
      case Op::Join: {
        // The entries above the current greatest key joined on the right.
        K top = model.empty() ? k : model.rbegin()->first;
        Model above(other.upper_bound(top), other.end());
        m = M::join(m, fromModel<M>(above));
        model.insert(above.begin(), above.end());
        break;
      }
      case Op::FromList: {
        // Unordered pairs with repeats: the later pair wins.
        std::vector<std::pair<K, int>> pairs(other.rbegin(), other.rend());
        pairs.emplace_back(k, v);
        pairs.emplace_back(k, v + 1);
        m = M::fromList(pairs);
        model = other;
        model[k] = v + 1;
        break;
      }
      case Op::Count:
        break;
    }
    expectSound(m, model);
    RC_ASSERT(m.member(k) == (model.count(k) == 1));
    if (const int* got = m.lookup(k)) RC_ASSERT(*got == model.at(k));
    versions.emplace_back(m, model);
  }
  for (const auto& [old, oldModel] : versions) expectSound(old, oldModel);
}

}  // namespace maptest
