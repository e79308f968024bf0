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
// elements. Equality, ordering, hashing and rendering hold at any depth a program can build:
// they follow the first detail::maxRecursion layers by plain recursion and walk anything
// deeper from a stack on the heap (detail::replayWalk, detail::showFix). There equality and
// ordering run a layer's operation once, and once more for the layers above the place where
// two structures differ; hashing runs it twice; rendering renders each layer once. Reading
// refuses text that nests Fix readers deeper than maxReadDepth (no parse), so hostile text
// cannot exhaust the stack.
//   text form   "Fix " then the layer at precedence 11; in parentheses above precedence 10
//   ordering    compare (<=>) is the layer's liftCompare; max returns the second argument on
//               a tie and min the first (Tarnel::max, Tarnel::min)
//   reflection  data type "Tarnel.Fix", one constructor "Fix" with the field "unFix"
#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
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
#include "qxbase/NoDestroy.hpp"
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

// Equality and ordering (defined below Fix): recursion for the first layers, then a walk
// with a stack on the heap.
template <class F>
bool fixEq(const Fix<F>& a, const Fix<F>& b, int depth);
template <class O, class F>
O fixCompare(const Fix<F>& a, const Fix<F>& b, int depth);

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
    return detail::fixEq(a, b, 0);
  }

  template <class L = Layer>
    requires base::Ord1Type<L>
  friend auto operator<=>(const Fix& a, const Fix& b) -> detail::LiftedOrdering<L, Fix> {
    return detail::fixCompare<detail::LiftedOrdering<L, Fix>>(a, b, 0);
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
// answer at once, so following it directly recurses once per layer. The operations of Fix do
// that for the first maxRecursion layers (the depth travels with the callbacks), which keeps
// small structures as fast as plain recursion, and hand any deeper element to a walk:
// replayWalk runs the operation one layer at a time, with the layers still open on a stack on
// the heap. A Task names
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
// For hashing the stand-in is the salt given, and each layer's operation runs twice.
//
// In a run after the first, an element asked about before the last one is walked at once by
// a nested walk (a call of replayWalk from inside the operation) while fewer than
// maxWalkNesting of them are open on the thread, so a wide layer (a vector of elements) runs
// its operation three times, not once per element; past that depth each element costs a run.
// The operation must give the same calls for the same answers (any pure operation does). An
// exception from a run that gave a stand-in is set aside: the run that has the true answers
// shows whether it is real.
inline constexpr int maxRecursion = 128;
inline constexpr int maxWalkNesting = 32;
int& walkNesting() noexcept;

// Blocks of 16 KiB for the walks' stacks, kept for reuse on their thread (up to 4 MiB), so
// that repeated deep walks do not fetch fresh pages each time.
void* takeWalkBlock();
void giveWalkBlock(void* block) noexcept;
inline constexpr std::size_t walkBlockBytes = 16384;

// A stack of T whose first few elements live in the object itself and the rest in blocks
// that never move: growing copies nothing and a small walk allocates nothing. Indexable from
// the bottom.
template <class T>
class BlockStack {
 public:
  BlockStack() = default;
  BlockStack(const BlockStack&) = delete;
  BlockStack& operator=(const BlockStack&) = delete;
  ~BlockStack() {
    truncate(0);
    for (T* b : blocks_) detail::giveWalkBlock(b);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t i) noexcept {
    if (i < local) return reinterpret_cast<T*>(local_)[i];
    i -= local;
    return blocks_[i >> shift][i & (per - 1)];
  }
  T& back() noexcept { return (*this)[size_ - 1]; }

  template <class... A>
  T& emplace_back(A&&... a) {
    if (size_ >= local && (size_ - local) == blocks_.size() * per) {
      if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 4);
      blocks_.push_back(static_cast<T*>(takeWalkBlock()));
    }
    T* slot = &(*this)[size_];
    ::new (static_cast<void*>(slot)) T(std::forward<A>(a)...);
    ++size_;
    return *slot;
  }
  void push_back(const T& x) { emplace_back(x); }
  void pop_back() noexcept {
    --size_;
    (*this)[size_].~T();
  }
  // Drops the elements from position n on.
  void truncate(std::size_t n) noexcept {
    while (size_ > n) pop_back();
  }

 private:
  static_assert(alignof(T) <= alignof(std::max_align_t) && sizeof(T) <= walkBlockBytes);
  static constexpr std::size_t local = 8;
  static constexpr std::size_t per = std::bit_floor(walkBlockBytes / sizeof(T));
  static constexpr int shift = std::countr_zero(per);
  alignas(T) std::byte local_[local * sizeof(T)];
  std::vector<T*> blocks_;
  std::size_t size_ = 0;
};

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
  BlockStack<Answer> known;
  BlockStack<In> asked;
  BlockStack<Frame> stack;
  stack.emplace_back(isRoot, 0, 0);
  std::optional<Answer> done;  // the answer of the layer that just finished
  const auto finish = [&]() -> bool {
    Frame& f = stack.back();
    done = std::move(f.result);
    known.truncate(f.known);
    asked.truncate(f.asked);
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
    asked.truncate(f.asked);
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
        Answer a = detail::replayWalk<Task>(c);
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

// The recursive forms in front of the walks: the layer's operation with these same functions
// for the elements, one layer deeper each time, until maxRecursion.
template <class F>
bool fixEq(const Fix<F>& a, const Fix<F>& b, int depth) {
  if (depth >= maxRecursion) return detail::replayWalk<EqTask<F>>({a, b});
  auto eq = [depth](const Fix<F>& x, const Fix<F>& y) { return detail::fixEq(x, y, depth + 1); };
  return base::Eq1<LayerOf<F>>::liftEq(eq, a.unFix(), b.unFix());
}
template <class O, class F>
O fixCompare(const Fix<F>& a, const Fix<F>& b, int depth) {
  if (depth >= maxRecursion) return detail::replayWalk<CompareTask<F, O>>({a, b});
  auto cmp = [depth](const Fix<F>& x, const Fix<F>& y) -> O {
    return detail::fixCompare<O>(x, y, depth + 1);
  };
  return O(base::Ord1<LayerOf<F>>::liftCompare(cmp, a.unFix(), b.unFix()));
}
// hashWithSalt(s, v), or (top) the layer type's own hash of v's layer.
template <class F>
std::int64_t fixHash(std::int64_t s, const Fix<F>& v, bool top, int depth) {
  if (depth >= maxRecursion) return detail::replayWalk<HashTask<F>>({s, v, top});
  using T = base::Hashable1<LayerOf<F>>;
  auto h = [depth](std::int64_t t, const Fix<F>& x) {
    return detail::fixHash(t, x, false, depth + 1);
  };
  const LayerOf<F>& l = v.unFix();
  if (top) {
    if constexpr (requires { T::liftHash(h, l); })
      return T::liftHash(h, l);
    else
      return T::liftHashWithSalt(h, base::defaultSalt, l);
  }
  return T::liftHashWithSalt(h, s, l);
}

template <class F>
void showFix(int d, const Fix<F>& v, std::string& out);

template <class F>
void showFixRec(int d, const Fix<F>& v, std::string& out, int depth) {
  if (depth >= maxRecursion) return detail::showFix(d, v, out);
  const auto sp = [depth](int p, const auto& e, std::string& o) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(e)>, Fix<F>>)
      detail::showFixRec(p, e, o, depth + 1);
    else
      base::showsPrec(p, e, o);
  };
  const auto sl = [depth](const auto& xs, std::string& o) {
    using E = std::remove_cvref_t<decltype(*std::begin(xs))>;
    if constexpr (std::is_same_v<E, Fix<F>>)
      base::showListWith(
          [depth](const Fix<F>& e, std::string& o2) { detail::showFixRec(0, e, o2, depth + 1); },
          xs, o);
    else
      base::showList(xs, o);
  };
  base::showParen(d > base::appPrec, out, [&](std::string& o) {
    o.append("Fix ");
    base::Show1<LayerOf<F>>::liftShowsPrec(sp, sl, base::appPrec1, v.unFix(), o);
  });
}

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
  BlockStack<Place> places;
  BlockStack<Frame> stack;
  const auto sp = [&texts, &places](int p, const auto& e, std::string& o) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(e)>, Fix<F>>) {
      if (&o == &texts)
        places.push_back(Place{o.size(), p, e});
      else
        detail::showFix(p, e, o);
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
    places.truncate(f.places);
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
    Tarnel::detail::showFixRec(d, v, out, 0);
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
    static const base::NoDestroy<base::read::Parser<V>> p(build());
    return *p;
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
    return Tarnel::detail::fixHash(s, v, false, 0);
  }
  // The layer type's own hash where it has one, else its hash with the default salt.
  static std::int64_t hash(const Tarnel::Fix<F>& v) {
    return Tarnel::detail::fixHash(base::defaultSalt, v, true, 0);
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
