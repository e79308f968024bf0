// Data.Holmcat.Internal: the difference list Holmcat<A>, a sequence that is cheap to build by
// putting elements or other difference lists at either end, and read once at the end.
//
// Representation: a value is one immutable piece node (empty is null): a single element, a
// plain list, cons, snoc, append, concat of a lazy list of pieces, replicate, or a raw function
// from a tail to a list (UnsafeHolmcat). Every builder makes one node in constant time and
// reads nothing. Conversion (apply, toList) walks the pieces with an explicit persistent stack
// of frames and yields a base::List lazily, one cell per forced step: O(elements + pieces),
// constant C++ stack however the pieces nest. A raw function is applied to the lazily
// produced rest. forEach and toVector walk the same tree eagerly, without lazy cells.
//
// map builds its images once per built value (a shared lazy list), so every later
// conversion reads the same images. Interface tables are in Internal/Instances.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/Error.hpp"
#include "base/Fn.hpp"
#include "base/Lazy.hpp"
#include "base/List.hpp"
#include "base/RefCount.hpp"

namespace Data::Holmcat::Internal {

template <class A>
class Holmcat;

namespace detail {

enum class Kind : std::uint8_t {
  Single,
  FromList,
  Cons,
  Snoc,
  Append,
  Concat,
  Replicate,
  Deferred,
  Raw
};

// A piece node; the kind tells which of the node types below it is.
template <class A>
struct Piece : base::RefCounted {
  Kind kind;
  explicit Piece(Kind k) : kind(k) {}
  virtual ~Piece() = default;
};
template <class A>
using PieceRef = base::Ref<Piece<A>>;

// Single (x), Cons (x, then a), Snoc (a, then x), Replicate (n times x).
template <class A>
struct ElemPiece final : Piece<A> {
  base::Lazy<A> x;
  PieceRef<A> a;
  std::int64_t n = 0;
  ElemPiece(Kind k, const base::Lazy<A>& x_, PieceRef<A> a_, std::int64_t n_ = 0)
      : Piece<A>(k), x(x_), a(std::move(a_)), n(n_) {}
};
template <class A>
struct ListPiece final : Piece<A> {
  base::List<A> xs;
  explicit ListPiece(base::List<A> l) : Piece<A>(Kind::FromList), xs(std::move(l)) {}
};
template <class A>
struct AppendPiece final : Piece<A> {
  PieceRef<A> a, b;
  AppendPiece(PieceRef<A> a_, PieceRef<A> b_)
      : Piece<A>(Kind::Append), a(std::move(a_)), b(std::move(b_)) {}
};
template <class A>
struct ConcatPiece final : Piece<A> {
  base::List<Holmcat<A>> pieces;
  explicit ConcatPiece(base::List<Holmcat<A>> ps) : Piece<A>(Kind::Concat), pieces(std::move(ps)) {}
};
// A value made on first entry (the rest of an unfolding).
template <class A>
struct DeferredPiece final : Piece<A> {
  base::Lazy<Holmcat<A>> later;
  explicit DeferredPiece(base::Lazy<Holmcat<A>> l)
      : Piece<A>(Kind::Deferred), later(std::move(l)) {}
};
template <class A>
struct RawPiece final : Piece<A> {
  base::Fn<base::List<A>(base::List<A>)> f;
  explicit RawPiece(base::Fn<base::List<A>(base::List<A>)> g)
      : Piece<A>(Kind::Raw), f(std::move(g)) {}
};

template <class N, class A>
const N& as(const Piece<A>& p) noexcept {
  return static_cast<const N&>(p);
}
// The entries of forEach's stack, one word each: a piece to enter, the element of a snoc or
// of a single, or the rest of a concat's pieces, told apart by the low bits of the (8-aligned)
// address. Plain pointers: everything reached stays owned by the value walked.
struct WalkItem {
  enum Tag : std::uintptr_t { Enter = 0, Element = 1, Pieces = 2 };
  std::uintptr_t bits;
  static WalkItem make(const void* p, Tag t) noexcept {
    return WalkItem{reinterpret_cast<std::uintptr_t>(p) | t};
  }
  Tag tag() const noexcept { return static_cast<Tag>(bits & 3); }
  const void* ptr() const noexcept {
    return reinterpret_cast<const void*>(bits & ~std::uintptr_t(3));
  }
};
// A cleared stack for one walk, reused by the thread's next walk once given back (so a long
// walk does not fault in fresh pages every time); a nested walk gets a stack of its own.
std::vector<WalkItem> takeWalkStack(bool& owner) noexcept;
void giveBackWalkStack(std::vector<WalkItem>&& st, bool owner) noexcept;

// The call sites of the broken contracts (Internal.cpp).
[[noreturn]] void headEmpty();
[[noreturn]] void tailEmpty();
[[noreturn]] void stimesNegative();

}  // namespace detail

template <class A>
class Holmcat {
 public:
  using value_type = A;

  // No contents.
  Holmcat() = default;
  explicit Holmcat(base::Ref<detail::Piece<A>> p) : p_(std::move(p)) {}

  const base::Ref<detail::Piece<A>>& piece() const noexcept { return p_; }
  // Whether this is the empty piece itself (not whether the contents are empty).
  bool isEmptyPiece() const noexcept { return !p_; }

 private:
  base::Ref<detail::Piece<A>> p_;
};

namespace detail {

// A new node as a piece reference.
template <class A, template <class> class N, class... Args>
PieceRef<A> node(Args&&... args) {
  return PieceRef<A>::adopt(new N<A>(std::forward<Args>(args)...));
}

// One entry of the conversion stack: a piece to enter, a plain list to yield, the remaining
// count of a replicate, or the rest of a concat's pieces.
// (Internal to the conversion; values never hold frames.)
enum class FrameKind : std::uint8_t { Enter, Emit, Repeat, Pieces };

template <class A>
struct Frame : base::RefCounted {
  FrameKind kind;
  base::Ref<Piece<A>> p;
  base::List<A> list;
  base::List<Holmcat<A>> pieces;
  std::int64_t left = 0;
  base::Ref<Frame> next;
  Frame(FrameKind k, base::Ref<Frame> nx) : kind(k), next(std::move(nx)) {}
};

template <class A>
using Stack = base::Ref<Frame<A>>;

template <class A>
Stack<A> push(FrameKind k, const base::Ref<Piece<A>>& p, Stack<A> next) {
  auto f = Stack<A>::make(k, std::move(next));
  f->p = p;
  return f;
}
template <class A>
Stack<A> pushList(base::List<A> l, Stack<A> next) {
  auto f = Stack<A>::make(FrameKind::Emit, std::move(next));
  f->list = std::move(l);
  return f;
}

// Whether the piece is a snoc, or an append whose right part is a single element.
template <class A>
bool endsInElement(const Piece<A>& p) noexcept {
  if (p.kind == Kind::Snoc) return true;
  if (p.kind != Kind::Append) return false;
  const auto& b = static_cast<const AppendPiece<A>&>(p).b;
  return b && b->kind == Kind::Single;
}

template <class A>
base::List<A> run(Stack<A> st);

// The list a stack stands for; a lone plain list at the bottom is that list itself.
template <class A>
base::List<A> rest(const Stack<A>& st) {
  if (!st) return base::List<A>();
  if (st->kind == FrameKind::Emit && !st->next) return st->list;
  return run(st);
}

// One forced step of a conversion: pops frames until one yields a cell or a list to follow,
// so any nesting of pieces is walked in a loop. A plain list in the middle is read one cell
// per step, each cell followed by the deferred rest.
template <class A>
base::List<A> run(Stack<A> start) {
  using L = base::List<A>;
  return L::defer([start = std::move(start)]() -> L {
    Stack<A> st = start;
    for (;;) {
      if (!st) return L();
      const Frame<A>& fr = *st;
      switch (fr.kind) {
        case FrameKind::Emit: {
          if (!fr.next) return fr.list;
          const auto c = fr.list.node();
          if (!c) {
            st = Stack<A>(fr.next);
            continue;
          }
          return L::cons(c->head, rest(pushList(c->tail, fr.next)));
        }
        case FrameKind::Repeat: {
          if (fr.left <= 0) {
            st = Stack<A>(fr.next);
            continue;
          }
          auto nx = Stack<A>::make(FrameKind::Repeat, fr.next);
          nx->p = fr.p;
          nx->left = fr.left - 1;
          return L::cons(as<ElemPiece<A>>(*fr.p).x, run(std::move(nx)));
        }
        case FrameKind::Pieces: {
          const auto& c = fr.pieces.node();
          if (!c) {
            st = Stack<A>(fr.next);
            continue;
          }
          Stack<A> below = fr.next;
          if (!(c->tail.isEvaluated() && !c->tail.node())) {
            auto pf = Stack<A>::make(FrameKind::Pieces, std::move(below));
            pf->pieces = c->tail;
            below = std::move(pf);
          }
          const auto& d = c->head.force();
          st = d.piece() ? push(FrameKind::Enter, d.piece(), std::move(below)) : std::move(below);
          continue;
        }
        case FrameKind::Enter:
          break;
      }
      // Enter the piece, and go straight on into its leftmost part (the left spine of
      // snocs and appends, the value of a deferred piece) without a frame for each part:
      // `st` keeps the entered piece, and with it the whole spine, alive meanwhile.
      const PieceRef<A>* cur = &fr.p;
      Stack<A> below = fr.next;
      for (;;) {
        const Piece<A>& p = **cur;
        switch (p.kind) {
          case Kind::Single:
            return L::cons(as<ElemPiece<A>>(p).x, rest(below));
          case Kind::FromList:
            st = pushList(as<ListPiece<A>>(p).xs, std::move(below));
            break;
          case Kind::Cons: {
            const auto& e = as<ElemPiece<A>>(p);
            return L::cons(e.x, rest(e.a ? push(FrameKind::Enter, e.a, std::move(below)) : below));
          }
          case Kind::Snoc:
          case Kind::Append: {
            if (!endsInElement(p)) {
              const auto& ap = as<AppendPiece<A>>(p);
              below = push(FrameKind::Enter, ap.b, std::move(below));
              cur = &ap.a;
              continue;
            }
            // A run of snocs (and appends of a single element) is read from its last
            // element backwards, so its elements become the result's cells at once, in
            // front of what follows: one cell each, no frame and no deferred step.
            L cells = rest(below);
            while (*cur && endsInElement(**cur)) {
              const Piece<A>& q = **cur;
              if (q.kind == Kind::Snoc) {
                cells = L::cons(as<ElemPiece<A>>(q).x, std::move(cells));
                cur = &as<ElemPiece<A>>(q).a;
              } else {
                const auto& ap = as<AppendPiece<A>>(q);
                cells = L::cons(as<ElemPiece<A>>(*ap.b).x, std::move(cells));
                cur = &ap.a;
              }
            }
            if (!*cur) return cells;
            below = pushList(std::move(cells), Stack<A>());
            continue;
          }
          case Kind::Concat: {
            auto pf = Stack<A>::make(FrameKind::Pieces, std::move(below));
            pf->pieces = as<ConcatPiece<A>>(p).pieces;
            st = std::move(pf);
            break;
          }
          case Kind::Replicate: {
            auto rf = Stack<A>::make(FrameKind::Repeat, std::move(below));
            rf->p = *cur;
            rf->left = as<ElemPiece<A>>(p).n;
            st = std::move(rf);
            break;
          }
          case Kind::Deferred: {
            const Holmcat<A>& d = as<DeferredPiece<A>>(p).later.force();
            if (d.piece()) {
              cur = &d.piece();
              continue;
            }
            st = std::move(below);
            break;
          }
          case Kind::Raw:
            return as<RawPiece<A>>(p).f(rest(below));
        }
        break;
      }
    }
  });
}

}  // namespace detail

// ---- Building: one node each, nothing read -------------------------------------------------

template <class A>
Holmcat<A> empty() {
  return Holmcat<A>();
}

template <class A>
Holmcat<A> singleton(base::Lazy<A> x) {
  return Holmcat<A>(detail::node<A, detail::ElemPiece>(detail::Kind::Single, x, nullptr));
}
template <class A>
Holmcat<A> singleton(A x) {
  return singleton(base::Lazy<A>(std::move(x)));
}

template <class A>
Holmcat<A> fromList(base::List<A> xs) {
  return Holmcat<A>(detail::node<A, detail::ListPiece>(std::move(xs)));
}
template <class A>
Holmcat<A> fromList(std::initializer_list<A> xs) {
  return fromList(base::List<A>(xs));
}

// The raw constructor: f is taken to prepend a fixed sequence to its argument, unchecked.
template <class A>
Holmcat<A> UnsafeHolmcat(base::Fn<base::List<A>(base::List<A>)> f) {
  return Holmcat<A>(detail::node<A, detail::RawPiece>(std::move(f)));
}

template <class A>
Holmcat<A> cons(base::Lazy<A> x, const Holmcat<A>& d) {
  return Holmcat<A>(detail::node<A, detail::ElemPiece>(detail::Kind::Cons, x, d.piece()));
}
template <class A>
Holmcat<A> cons(A x, const Holmcat<A>& d) {
  return cons(base::Lazy<A>(std::move(x)), d);
}

template <class A>
Holmcat<A> snoc(const Holmcat<A>& d, base::Lazy<A> x) {
  return Holmcat<A>(detail::node<A, detail::ElemPiece>(detail::Kind::Snoc, x, d.piece()));
}
template <class A>
Holmcat<A> snoc(const Holmcat<A>& d, A x) {
  return snoc(d, base::Lazy<A>(std::move(x)));
}

template <class A>
Holmcat<A> append(const Holmcat<A>& a, const Holmcat<A>& b) {
  if (!a.piece()) return b;
  if (!b.piece()) return a;
  return Holmcat<A>(detail::node<A, detail::AppendPiece>(a.piece(), b.piece()));
}

// The pieces in order; the list of pieces is read only as far as the result is read.
template <class A>
Holmcat<A> concat(base::List<Holmcat<A>> ds) {
  return Holmcat<A>(detail::node<A, detail::ConcatPiece>(std::move(ds)));
}

template <class A>
Holmcat<A> replicate(std::int64_t n, base::Lazy<A> x) {
  return Holmcat<A>(detail::node<A, detail::ElemPiece>(detail::Kind::Replicate, x, nullptr, n));
}
template <class A>
Holmcat<A> replicate(std::int64_t n, A x) {
  return replicate(n, base::Lazy<A>(std::move(x)));
}

// A value made from d when it is first entered by a conversion; nothing is read now.
template <class A>
Holmcat<A> deferred(base::Lazy<Holmcat<A>> d) {
  return Holmcat<A>(detail::node<A, detail::DeferredPiece>(std::move(d)));
}

// ---- Conversion -----------------------------------------------------------------------------

// The contents of d followed by t, produced lazily.
template <class A>
base::List<A> apply(const Holmcat<A>& d, base::List<A> t) {
  if (!d.piece()) return t;
  using namespace detail;
  return run(push(FrameKind::Enter, d.piece(), pushList(std::move(t), Stack<A>())));
}

// The field: the function that prepends the contents.
template <class A>
base::Fn<base::List<A>(base::List<A>)> unsafeApplyHolmcat(const Holmcat<A>& d) {
  return [d](base::List<A> t) { return apply(d, std::move(t)); };
}

template <class A>
base::List<A> toList(const Holmcat<A>& d) {
  return apply(d, base::List<A>());
}

// Calls f on each element in order (evaluated), walking the pieces with a local stack. A raw
// function is taken as what it promises to be: it prepends what it gives for the empty tail.
template <class A, class F>
void forEach(const Holmcat<A>& d, F&& f) {
  using namespace detail;
  struct Stack {
    bool owner = false;
    std::vector<WalkItem> items = takeWalkStack(owner);
    ~Stack() { giveBackWalkStack(std::move(items), owner); }
  } stack;
  std::vector<WalkItem>& st = stack.items;
  auto enter = [&st](const PieceRef<A>& p) {
    if (p) st.push_back(WalkItem::make(p.get(), WalkItem::Enter));
  };
  auto walk = [&f](const base::List<A>& l) {
    for (const A& x : l) f(x);
  };
  enter(d.piece());
  while (!st.empty()) {
    const WalkItem it = st.back();
    st.pop_back();
    if (it.tag() == WalkItem::Pieces) {
      const auto& c = static_cast<const base::List<Holmcat<A>>*>(it.ptr())->node();
      if (!c) continue;
      st.push_back(WalkItem::make(&c->tail, WalkItem::Pieces));
      enter(c->head.force().piece());
      continue;
    }
    const Piece<A>* cur = static_cast<const Piece<A>*>(it.ptr());
    if (it.tag() == WalkItem::Element) {
      f(as<ElemPiece<A>>(*cur).x.force());
      continue;
    }
    // Down the leftmost parts without a stack entry for each.
    while (cur) {
      const Piece<A>& p = *cur;
      cur = nullptr;
      switch (p.kind) {
        case Kind::Single:
          f(as<ElemPiece<A>>(p).x.force());
          break;
        case Kind::FromList:
          walk(as<ListPiece<A>>(p).xs);
          break;
        case Kind::Cons: {
          const auto& e = as<ElemPiece<A>>(p);
          f(e.x.force());
          cur = e.a.get();
          break;
        }
        case Kind::Snoc: {
          const auto& e = as<ElemPiece<A>>(p);
          st.push_back(WalkItem::make(&p, WalkItem::Element));
          cur = e.a.get();
          break;
        }
        case Kind::Append: {
          const auto& ap = as<AppendPiece<A>>(p);
          if (endsInElement(p))
            st.push_back(WalkItem::make(ap.b.get(), WalkItem::Element));
          else
            enter(ap.b);
          cur = ap.a.get();
          break;
        }
        case Kind::Concat:
          st.push_back(WalkItem::make(&as<ConcatPiece<A>>(p).pieces, WalkItem::Pieces));
          break;
        case Kind::Replicate: {
          const auto& e = as<ElemPiece<A>>(p);
          for (std::int64_t i = 0; i < e.n; ++i) f(e.x.force());
          break;
        }
        case Kind::Deferred:
          cur = as<DeferredPiece<A>>(p).later.force().piece().get();
          break;
        case Kind::Raw:
          walk(as<RawPiece<A>>(p).f(base::List<A>()));
          break;
      }
    }
  }
}

template <class A>
std::vector<A> toVector(const Holmcat<A>& d) {
  std::vector<A> out;
  forEach(d, [&out](const A& x) { out.push_back(x); });
  return out;
}

// ---- Reading the front ----------------------------------------------------------------------

template <class A>
A head(const Holmcat<A>& d) {
  const base::List<A> l = toList(d);
  const auto& c = l.node();
  if (!c) detail::headEmpty();
  return c->head.force();
}

// The contents after the first element, as a plain list evaluated to its first cell.
template <class A>
base::List<A> tail(const Holmcat<A>& d) {
  base::List<A> l = toList(d);
  const auto& c = l.node();
  if (!c) detail::tailEmpty();
  base::List<A> r = c->tail;
  r.node();
  return r;
}

// The view Nil: the contents are empty.
template <class A>
bool Nil(const Holmcat<A>& d) {
  return !toList(d).node();
}
// The view Cons: the first element and the rest as a plain list.
template <class A>
std::optional<std::pair<A, base::List<A>>> Cons(const Holmcat<A>& d) {
  return toList(d).uncons();
}

// ---- Lazy operations ------------------------------------------------------------------------

// f(b) now: nothing ends it; (x, next) gives x followed by the deferred unfolding from next.
template <class A, class B, class F>
Holmcat<A> unfoldr(F f, B b) {
  std::optional<std::pair<A, B>> r = f(b);
  if (!r) return Holmcat<A>();
  auto later = base::Lazy<Holmcat<A>>::defer(
      [f, next = std::move(r->second)] { return unfoldr<A>(f, next); });
  return cons(std::move(r->first), deferred(std::move(later)));
}

template <class A, class B, class F>
B foldr(F&& f, B z, const Holmcat<A>& d) {
  return toList(d).foldr(std::forward<F>(f), std::move(z));
}

// The images of the contents of d, made once for the built value and shared by every
// conversion; building reads the first cell of d.
template <class A, class F>
auto map(F f, const Holmcat<A>& d) {
  using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
  base::List<A> xs = toList(d);
  if (!xs.node()) return Holmcat<B>();
  return fromList(xs.map(std::move(f)));
}

// The pieces with sep between each two neighbours; reads the first cell of ds.
template <class A>
Holmcat<A> intercalate(const Holmcat<A>& sep, const base::List<Holmcat<A>>& ds) {
  const auto& c = ds.node();
  if (!c) return Holmcat<A>();
  Holmcat<A> first = c->head.force();
  return append(first, concat(c->tail.map([sep](const Holmcat<A>& d) { return append(sep, d); })));
}

}  // namespace Data::Holmcat::Internal
