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
// elements. Equality, ordering, hashing and rendering walk the structure from a stack on the
// heap, so they hold at any depth a program can build (detail::replayWalk, detail::showFix):
// equality and ordering run a layer's operation once, and once more for the layers above the
// place where two structures differ; hashing runs it twice; rendering renders each layer
// once. Reading refuses text that nests Fix readers deeper than maxReadDepth (no parse), so
// hostile text cannot exhaust the stack.
//   text form   "Fix " then the layer at precedence 11; in parentheses above precedence 10
//   ordering    compare (<=>) is the layer's liftCompare; max returns the second argument on
//               a tie and min the first (Tarnel::max, Tarnel::min)
//   reflection  data type "Tarnel.Fix", one constructor "Fix" with the field "unFix"
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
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

// The walks behind equality, ordering and hashing (defined below Fix).
template <class Task>
typename Task::Answer replayWalk(typename Task::In root);
template <class F>
struct EqTask;
template <class F, class O>
struct CompareTask;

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
    return detail::replayWalk<detail::EqTask<F>>({a, b});
  }

  template <class L = Layer>
    requires base::Ord1Type<L>
  friend auto operator<=>(const Fix& a, const Fix& b) -> detail::LiftedOrdering<L, Fix> {
    return detail::replayWalk<detail::CompareTask<F, detail::LiftedOrdering<L, Fix>>>({a, b});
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

// ---- Walks with a stack on the heap -------------------------------------------------------
//
// A layer's lifted operation asks for its elements' results through a callback and uses each
// answer at once, so following it directly recurses once per layer. replayWalk runs it one
// layer at a time instead, with the layers still open on a stack on the heap. A Task names
//   In              what one call is about (two values to compare, or a salt and a value);
//   Answer          what a call returns (a bool, an ordering, a salt);
//   run(in, ask)    the layer's operation on in, asking ask(In) -> Answer for its elements;
//   standIn(in)     the answer given to a call whose true answer is not known yet.
// A run of the operation answers the calls whose answers are known; the others get stand-ins
// and are noted, and their elements are walked next, in call order, each from the stack. When
// every stand-in was the true answer, the run followed the path the true answers give and its
// result stands; otherwise the operation runs again with the answers known so far. For
// equality and ordering the stand-in is "equal": a structure equal down to its end runs each
// layer's operation once, one that differs runs the layers above the difference once more.
// For hashing the stand-in is the salt given, and each layer's operation runs twice. In a run
// after the first, an element asked about before the last one is walked at once by a nested
// walk while fewer than maxWalkNesting of them are open on the thread, so a wide layer (a
// vector of elements) runs its operation three times, not once per element; past that depth
// each element costs a run. The operation must give the same calls for the same answers (any
// pure operation does). An exception from a run that gave a stand-in is set aside: the run
// that has the true answers shows whether it is real.
inline constexpr int maxWalkNesting = 32;
int& walkNesting() noexcept;

// Drops the elements of v from position n on (few at a time: the walks add one or two).
template <class C>
void truncate(C& v, std::size_t n) {
  while (v.size() > n) v.pop_back();
}

template <class Task>
typename Task::Answer replayWalk(typename Task::In root) {
  using In = typename Task::In;
  using Answer = typename Task::Answer;
  // The open layers. Their answers and noted calls live in two shared sequences, one run of
  // each per layer in stack order (a layer only adds to its runs while it is on top), and a
  // layer's input is the noted call of its parent that it answers.
  constexpr std::size_t isRoot = ~std::size_t{0};
  struct Frame {
    Frame(std::size_t i, std::size_t k, std::size_t a) : in(i), known(k), asked(a) {}
    std::size_t in;            // its input in `asked`, or isRoot
    std::size_t known;         // where its answers start in `known`, in call order
    std::size_t asked;         // where the calls of its last run that got stand-ins start; they end
                               // at the end of `asked` whenever the layer is on top
    std::size_t resolved = 0;  // how many of those have their answers in `known`
    std::size_t calls = 0;     // the number of calls of the last run (0 before the first)
    std::optional<Answer> result;  // the last run's result, if it returned
  };
  // Blocks, not one array: growing never moves what is stored.
  std::deque<Answer> known;
  std::deque<In> asked;
  std::deque<Frame> stack;
  stack.emplace_back(isRoot, 0, 0);
  std::optional<Answer> done;  // the answer of the layer that just finished
  const auto finish = [&]() -> bool {
    Frame& f = stack.back();
    done = std::move(f.result);
    truncate(known, f.known);
    truncate(asked, f.asked);
    stack.pop_back();
    return stack.empty();
  };
  for (;;) {
    Frame& f = stack.back();
    if (done) {
      const std::size_t at = f.asked + f.resolved++;
      const bool same = *done == Task::standIn(asked[at]);
      known.push_back(std::move(*done));
      done.reset();
      if (same && at + 1 < asked.size()) {
        stack.emplace_back(at + 1, known.size(), asked.size());
        continue;
      }
      if (same && f.result) {
        if (finish()) return std::move(*done);
        continue;
      }
    }
    truncate(asked, f.asked);
    f.resolved = 0;
    f.result.reset();
    const std::size_t before = f.calls;
    std::size_t i = 0;
    auto ask = [&f, &i, &known, &asked, before](const In& c) -> Answer {
      const std::size_t n = f.known + i++;
      if (n < known.size()) return known[n];
      if (asked.size() == f.asked && n + 1 < f.known + before && walkNesting() < maxWalkNesting) {
        ++walkNesting();
        struct Leave {
          ~Leave() { --walkNesting(); }
        } leave;
        Answer a = replayWalk<Task>(c);
        known.push_back(a);
        return a;
      }
      asked.push_back(c);
      return Task::standIn(c);
    };
    try {
      // The input is copied first: the run may add to `asked`.
      const In in = f.in == isRoot ? root : asked[f.in];
      f.result.emplace(Task::run(in, ask));
    } catch (...) {
      if (asked.size() == f.asked) throw;
    }
    f.calls = i;
    if (asked.size() == f.asked) {
      if (finish()) return std::move(*done);
      continue;
    }
    stack.emplace_back(f.asked, known.size(), asked.size());
  }
}

template <class F>
struct EqTask {
  using In = std::pair<Fix<F>, Fix<F>>;
  using Answer = bool;
  static bool standIn(const In&) noexcept { return true; }
  template <class Ask>
  static bool run(const In& in, Ask& ask) {
    auto eq = [&ask](const Fix<F>& x, const Fix<F>& y) -> bool { return ask(In(x, y)); };
    return base::Eq1<LayerOf<F>>::liftEq(eq, in.first.unFix(), in.second.unFix());
  }
};

template <class F, class O>
struct CompareTask {
  using In = std::pair<Fix<F>, Fix<F>>;
  using Answer = O;
  static O standIn(const In&) noexcept { return O::equivalent; }
  template <class Ask>
  static O run(const In& in, Ask& ask) {
    auto cmp = [&ask](const Fix<F>& x, const Fix<F>& y) -> O { return ask(In(x, y)); };
    return O(base::Ord1<LayerOf<F>>::liftCompare(cmp, in.first.unFix(), in.second.unFix()));
  }
};

// hashWithSalt(salt, v), or (top) the layer type's own hash of v's layer.
template <class F>
struct HashIn {
  std::int64_t salt;
  Fix<F> v;
  bool top = false;
};
template <class F>
struct HashTask {
  using In = HashIn<F>;
  using Answer = std::int64_t;
  static std::int64_t standIn(const In& in) noexcept { return in.salt; }
  template <class Ask>
  static std::int64_t run(const In& in, Ask& ask) {
    using T = base::Hashable1<LayerOf<F>>;
    auto h = [&ask](std::int64_t s, const Fix<F>& x) -> std::int64_t {
      return ask(In{s, x, false});
    };
    const LayerOf<F>& l = in.v.unFix();
    if (in.top) {
      if constexpr (requires { T::liftHash(h, l); })
        return T::liftHash(h, l);
      else
        return T::liftHashWithSalt(h, base::defaultSalt, l);
    }
    return T::liftHashWithSalt(h, in.salt, l);
  }
};

// The text form: each layer is rendered once by the layer type's liftShowsPrec, with its
// elements left out and their places noted; the layers' texts are then copied out in order,
// each element's text going in at its place, with the open layers on a stack on the heap. A
// layer type that renders an element into a string of its own (not the one it was handed)
// gets that element's text at once, from a walk of its own.
template <class F>
void showFix(int d, const Fix<F>& v, std::string& out) {
  struct Place {
    std::size_t at;  // in texts
    int d;
    Fix<F> v;
  };
  // The open layers. Their texts and places live in two shared buffers, one run of each per
  // layer in stack order.
  struct Frame {
    std::size_t text;    // where its text starts in texts
    std::size_t places;  // where its places start
    std::size_t next;    // the next place to fill
    std::size_t copied;  // how far its text is out
    bool paren;
  };
  std::string texts;
  std::vector<Place> places;
  std::vector<Frame> stack;
  const auto sp = [&texts, &places](int p, const auto& e, std::string& o) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(e)>, Fix<F>>) {
      if (&o == &texts)
        places.push_back(Place{o.size(), p, e});
      else
        showFix(p, e, o);
    } else {
      base::showsPrec(p, e, o);
    }
  };
  const auto sl = [&sp](const auto& xs, std::string& o) {
    using E = std::remove_cvref_t<decltype(*std::begin(xs))>;
    if constexpr (std::is_same_v<E, Fix<F>>)
      base::showListWith([&sp](const Fix<F>& e, std::string& o2) { sp(0, e, o2); }, xs, o);
    else
      base::showList(xs, o);
  };
  const auto open = [&](int prec, const Fix<F>& x) {
    const bool paren = prec > base::appPrec;
    if (paren) out.push_back('(');
    out.append("Fix ");
    const Frame fr{texts.size(), places.size(), places.size(), texts.size(), paren};
    base::Show1<LayerOf<F>>::liftShowsPrec(sp, sl, base::appPrec1, x.unFix(), texts);
    stack.push_back(fr);
  };
  open(d, v);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < places.size()) {
      Place& p = places[f.next++];
      out.append(texts, f.copied, p.at - f.copied);
      f.copied = p.at;
      const int prec = p.d;
      const Fix<F> child = std::move(p.v);
      open(prec, child);
      continue;
    }
    out.append(texts, f.copied);
    if (f.paren) out.push_back(')');
    texts.resize(f.text);
    truncate(places, f.places);
    stack.pop_back();
  }
}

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
    Tarnel::detail::showFix(d, v, out);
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
    return Tarnel::detail::replayWalk<Tarnel::detail::HashTask<F>>({s, v, false});
  }
  // The layer type's own hash where it has one, else its hash with the default salt.
  static std::int64_t hash(const Tarnel::Fix<F>& v) {
    return Tarnel::detail::replayWalk<Tarnel::detail::HashTask<F>>({base::defaultSalt, v, true});
  }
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
