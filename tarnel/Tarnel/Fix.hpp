// Fix<F>: the fixed point of a layer kind F (a container kind named with base::Hole, such as
// ListF<int, base::Hole>): a value holds one layer base::Rebind<F, Fix<F>> whose elements are
// further Fix<F> values.
//
// A Fix is one shared memo cell holding its layer, or the computation of its layer: an
// unfolding grows each layer on first use, so unbounded structures are fine as long as the
// consumer stops. Copies share the cell. Dropping a structure of any depth releases its cells
// in a loop (base::Ref), and deep evaluation (rnf) walks it with an explicit stack.
//
//   wrapFix(layer), Fix<F>(layer)   the constructor; unwrapFix(v), v.unFix() the layer
//
// Equality, ordering, rendering, reading and hashing hand each layer to the layer type's
// lifted table (base::Eq1, Ord1, Show1, Read1, Hashable1) with Fix's own operation for the
// elements, so they recurse once per layer: they are meant for structures a few ten thousand
// layers deep (tested to 10^4). Reading refuses text that nests Fix readers deeper than
// maxReadDepth (no parse), so hostile text cannot exhaust the stack.
//   text form   "Fix " then the layer at precedence 11; in parentheses above precedence 10
//   ordering    compare (<=>) is the layer's liftCompare; max returns the second argument on
//               a tie and min the first (Tarnel::max, Tarnel::min)
//   reflection  data type "Tarnel.Fix", one constructor "Fix" with the field "unFix"
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qxbase/Generic.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Types.hpp"

namespace Tarnel {

template <class F>
class Fix;

// The layer of Fix<F>: F with Fix<F> elements.
template <class F>
using LayerOf = base::Rebind<F, Fix<F>>;

namespace detail {

// A memo cell that starts with its value: the layer of a value built by the constructor.
template <class T>
class ReadyCell final : public base::detail::LazyCell<T> {
 public:
  template <class... A>
  explicit ReadyCell(A&&... a) : base::detail::LazyCell<T>(nullptr) {
    this->value_.emplace(std::forward<A>(a)...);
  }

 private:
  base::detail::LazyCellBase* step() override { return nullptr; }
  void dropThunk() noexcept override {}
};

// The ordering category of a layer type's liftCompare with elements of type X.
template <class L, class X>
using LiftedOrdering = decltype(base::Ord1<L>::liftCompare(
    std::declval<std::strong_ordering (&)(const X&, const X&)>(), std::declval<const L&>(),
    std::declval<const L&>()));

// The nesting depth of Fix readers running on this thread, and its limit.
int& readDepth() noexcept;

// Reflection of the data type, built once.
const base::DataType& fixDataType();
base::TypeRep fixTypeRep(base::TypeRep layerKind);

}  // namespace detail

// Fix readers may nest this deep on one thread; deeper text gives no parse. A level of
// nesting takes about 1.3 KiB of stack with the optional layer's reader (more under the
// address sanitizer), so the limit stays well inside a thread's stack.
inline constexpr int maxReadDepth = 500;

template <class F>
class Fix {
 public:
  using Kind = F;
  using Layer = LayerOf<F>;
  using Cell = base::detail::LazyCell<Layer>;

  // The constructor Fix.
  // (A template, so that asking whether a Fix converts to a layer holding Fix values never
  // asks that question again of the layer.)
  template <class L>
    requires std::is_same_v<std::remove_cvref_t<L>, Layer>
  explicit Fix(L&& layer)
      : cell_(base::Ref<Cell>::adopt(new detail::ReadyCell<Layer>(std::forward<L>(layer)))) {}

  // A value whose layer is computed by make() on first use, at most once.
  template <class Make>
  static Fix defer(Make&& make) {
    Fix v;
    base::Lazy<Layer> l = base::Lazy<Layer>::defer(std::forward<Make>(make));
    v.cell_ = base::Ref<Cell>::share(l.cell());
    return v;
  }

  // The field unFix: the layer, computed first when it is deferred.
  const Layer& unFix() const {
    Cell* c = cell_.get();
    if (!c->done()) c->force();
    return c->value();
  }
  bool isEvaluated() const noexcept { return cell_->done(); }
  // The cell: equal for copies of one value.
  const void* identity() const noexcept { return cell_.get(); }
  // The number of holders of the cell (for walks that skip shared parts once seen).
  std::uint32_t holders() const noexcept { return cell_->refs.load(std::memory_order_relaxed); }

  friend bool operator==(const Fix& a, const Fix& b) requires base::Eq1Type<Layer> {
    auto eq = [](const Fix& x, const Fix& y) { return x == y; };
    return base::Eq1<Layer>::liftEq(eq, a.unFix(), b.unFix());
  }

  template <class L = Layer>
    requires base::Ord1Type<L>
  friend auto operator<=>(const Fix& a, const Fix& b) -> detail::LiftedOrdering<L, Fix> {
    using O = detail::LiftedOrdering<L, Fix>;
    auto cmp = [](const Fix& x, const Fix& y) -> O { return x <=> y; };
    return base::Ord1<L>::liftCompare(cmp, a.unFix(), b.unFix());
  }

 private:
  Fix() = default;
  base::Ref<Cell> cell_;
};

template <class L>
Fix(L) -> Fix<base::Rebind<L, base::Hole>>;

template <class F>
Fix<F> wrapFix(LayerOf<F> layer) {
  return Fix<F>(std::move(layer));
}
// The constructor with the layer kind read off the layer type (L = F<Fix<F>>).
template <class L>
  requires std::is_same_v<L, LayerOf<base::Rebind<L, base::Hole>>> Fix<base::Rebind<L, base::Hole>>
  wrapFix(L layer) {
    return Fix<base::Rebind<L, base::Hole>>(std::move(layer));
  }
template <class F>
const LayerOf<F>& unwrapFix(const Fix<F>& v) {
  return v.unFix();
}

namespace detail {
// The larger of two values, the second on a tie; the smaller, the first on a tie.
template <class T>
const T& maxOf(const T& x, const T& y) {
  return (x <=> y) > 0 ? x : y;
}
template <class T>
const T& minOf(const T& x, const T& y) {
  return (x <=> y) > 0 ? y : x;
}
}  // namespace detail

// max returns the second argument on a tie, min the first.
template <class F>
  requires base::Ord1Type<LayerOf<F>>
const Fix<F>& max(const Fix<F>& x, const Fix<F>& y) { return detail::maxOf(x, y); }
template <class F>
  requires base::Ord1Type<LayerOf<F>>
const Fix<F>& min(const Fix<F>& x, const Fix<F>& y) { return detail::minOf(x, y); }

}  // namespace Tarnel

template <class F>
  requires requires(const Tarnel::LayerOf<F>& l, std::string& out) {
    base::Show1<Tarnel::LayerOf<F>>::liftShowsPrec(base::ShowsPrecFn{}, base::ShowListFn{}, 0, l,
                                                   out);
  }
struct base::Show<Tarnel::Fix<F>> : base::ShowDefaults<Tarnel::Fix<F>> {
  static void showsPrec(int d, const Tarnel::Fix<F>& v, std::string& out) {
    base::showParen(d > base::appPrec, out, [&](std::string& o) {
      o.append("Fix ");
      base::Show1<Tarnel::LayerOf<F>>::liftShowsPrec(base::ShowsPrecFn{}, base::ShowListFn{},
                                                     base::appPrec1, v.unFix(), o);
    });
  }
};

template <class F>
  requires requires {
    base::Read1<Tarnel::LayerOf<F>>::liftReadPrec(
        base::read::Parser<Tarnel::Fix<F>>(), base::read::Parser<std::vector<Tarnel::Fix<F>>>());
  }
struct base::Read<Tarnel::Fix<F>> : base::ReadDefaults<Tarnel::Fix<F>> {
  using V = Tarnel::Fix<F>;
  static base::read::Parser<V> readPrec() {
    static const base::read::Parser<V> p = build();
    return p;
  }

 private:
  // "Fix" and the layer at precedence 11, its elements read by this same parser (reached
  // through delay, so the parser holds no reference to itself).
  static base::read::Parser<V> build() {
    namespace r = base::read;
    const r::Parser<V> self = r::delay<V>([] { return readPrec(); });
    const r::Parser<base::Unit> tag = r::ident("Fix");
    r::Parser<V> body = r::con(
        "Fix", [](Tarnel::LayerOf<F>&& l) { return V(std::move(l)); },
        base::Read1<Tarnel::LayerOf<F>>::liftReadPrec(self, r::list(self)));
    return r::make<V>([body = std::move(body)](r::Input& in, std::size_t pos, int d, r::Sink<V> k) {
      int& depth = Tarnel::detail::readDepth();
      if (depth >= Tarnel::maxReadDepth) return;
      ++depth;
      struct Leave {
        int& depth;
        ~Leave() { --depth; }
      } leave{depth};
      body.run(in, pos, d, k);
    });
  }
};

template <class F>
  requires base::Hashable1Type<Tarnel::LayerOf<F>>
struct base::Hashable<Tarnel::Fix<F>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Tarnel::Fix<F>& v) {
    auto h = elem;
    return base::Hashable1<Tarnel::LayerOf<F>>::liftHashWithSalt(h, s, v.unFix());
  }
  // The layer type's own hash where it has one, else its hash with the default salt.
  static std::int64_t hash(const Tarnel::Fix<F>& v) {
    using T = base::Hashable1<Tarnel::LayerOf<F>>;
    auto h = elem;
    if constexpr (requires { T::liftHash(h, v.unFix()); })
      return T::liftHash(h, v.unFix());
    else
      return T::liftHashWithSalt(h, base::defaultSalt, v.unFix());
  }

 private:
  static std::int64_t elem(std::int64_t s, const Tarnel::Fix<F>& x) { return hashWithSalt(s, x); }
};

// Deep evaluation with an explicit stack: each layer is evaluated by the layer type's liftRnf,
// which hands the elements over to be visited later. A cell held by several parents is
// visited once.
template <class F>
  requires base::NFData1Type<Tarnel::LayerOf<F>>
struct base::NFData<Tarnel::Fix<F>> {
  static void rnf(const Tarnel::Fix<F>& v) {
    using V = Tarnel::Fix<F>;
    std::vector<V> todo{v};
    std::unordered_set<const void*> seen;
    while (!todo.empty()) {
      V x = std::move(todo.back());
      todo.pop_back();
      // Held by us and at least two others: reachable from more than one place.
      if (x.holders() > 2 && !seen.insert(x.identity()).second) continue;
      auto visit = [&todo](const V& c) { todo.push_back(c); };
      base::NFData1<Tarnel::LayerOf<F>>::liftRnf(visit, x.unFix());
    }
  }
};

template <class F>
  requires base::GenericType<base::Rebind<F, base::Unit>>
struct base::Generic<Tarnel::Fix<F>> {
  using V = Tarnel::Fix<F>;
  // Tarnel.Fix applied to the layer kind F (read off F applied to the unit type).
  static base::TypeRep typeRep() {
    auto f = base::Generic<base::Rebind<F, base::Unit>>::typeRep().dropArgs(1);
    return Tarnel::detail::fixTypeRep(f ? *f : base::TypeRep());
  }
  static base::DataType dataTypeOf() { return Tarnel::detail::fixDataType(); }
  static base::Constructor toConstr(const V&) {
    return Tarnel::detail::fixDataType().indexConstr(1);
  }
  static std::vector<base::AnyData> fieldValues(const V& v) { return {base::AnyData(v.unFix())}; }
  static V gunfold(const base::Constructor& c, base::FieldReader& r) {
    base::detail::gunfoldIndex(c, 1);
    return V(r.read<Tarnel::LayerOf<F>>());
  }
};

template <class F>
inline constexpr bool base::enableInterop<Tarnel::Fix<F>> = true;

namespace Tarnel {
using base::operator<<;
}  // namespace Tarnel
