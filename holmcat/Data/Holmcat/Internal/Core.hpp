// Data.Holmcat.Internal: the difference list Holmcat<A>, a sequence that is cheap to build by
// putting elements or other difference lists at either end, and read once at the end.
//
// Representation: a value is an immutable piece node (empty is null) and a count: a single
// element, a plain list, cons, append, concat of a lazy list of pieces, replicate, a deferred
// value, a raw function from a tail to a list (UnsafeHolmcat), or a run: a shared chunk of
// element slots behind a prefix value, of which the value covers the first `count`. Every
// builder takes constant time and reads nothing. snoc (and append of a single element) writes
// the element into the next free slot of the run in place when the value is the run's newest
// (see Runs below), and starts a new run behind the value otherwise. Conversion (apply,
// toList) walks the pieces with an explicit persistent stack of frames and yields a
// base::List lazily: O(elements + pieces), constant C++ stack however the pieces nest. A raw
// function is applied to the lazily produced rest. forEach and toVector walk the same tree
// eagerly, without lazy cells.
//
// Runs. A run's slots [0, used) are written once and never changed; a value (run, n) reads
// only its first n. Only the thread that made a run (its owner) writes into it, and only at
// slot `used` from a value that covers all of [0, used), so two snocs on one old value, from
// one thread or several, never share a slot: the second finds `used` moved on and starts a
// run of its own. Readers on other threads receive a value only after the writes that made
// it, so the slots they read were written before. A full run is followed by one twice as
// large (for the first extender only), so n snocs make O(log n) runs.
//
// Reference counts. Pieces are counted by PieceRef handles. Counting every copy with an atomic
// operation would cost more than the whole in-place snoc, so a thread keeps a credit of
// references to the last run it made: the run's atomic count is its real references plus that
// credit, copies and releases of a handle to it on that thread move the credit instead of the
// count, and the credit is given back when the thread makes its next run, when the run's last
// real reference goes away on that thread, or when the thread ends.
//
// map builds its images once per built value (a shared lazy list), so every later
// conversion reads the same images. Interface tables are in Internal/Instances.hpp.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/RefCount.hpp"

namespace Data::Holmcat::Internal {

template <class A>
class Holmcat;

namespace detail {

enum class Kind : std::uint8_t {
  Single,
  FromList,
  Cons,
  Run,      // slots hold evaluated elements
  LazyRun,  // slots hold possibly deferred elements
  Append,
  Concat,
  Replicate,
  Deferred,
  Raw
};

// What every piece has: the count, the kind and how it is freed.
struct PieceBase : base::RefCounted {
  Kind kind;
  explicit PieceBase(Kind k) noexcept : kind(k) {}
  virtual ~PieceBase() = default;
  virtual void destroySelf() noexcept { delete this; }
};

// The calling thread's share of the reference counts (see the header comment): the last run
// it made, the references to that run it holds in advance, and its owner mark (0 until the
// thread makes its first run).
// (64-bit fields: a store of a 32-bit element cannot alias them.)
struct ThreadPieces {
  const PieceBase* biased = nullptr;
  std::uint64_t credit = 0;
  std::uint64_t token = 0;
};
// In the general-dynamic model, so that the library can be opened at run time: its own code
// reaches it through a TLS descriptor (docs/base.md, "Thread-local state").
extern thread_local constinit ThreadPieces threadPieces;

// The credit taken with a new run, and the most a thread keeps.
inline constexpr std::uint64_t runCredit = std::uint64_t(1) << 20;
inline constexpr std::uint64_t maxCredit = runCredit * 2;

void destroyPiece(void* p) noexcept;
// The calling thread's owner mark, made on first use.
std::uint64_t makeOwnerToken() noexcept;
// Makes `run` (fresh, its count already holding runCredit in advance) the thread's biased run,
// giving back the credit held for the previous one (once the thread has given back its
// credit at its end, it gives back the new run's advance references at once instead).
void adoptRun(const PieceBase* run) noexcept;
// Gives back the credit of the thread's biased run and forgets it.
void giveBackCredit() noexcept;

// Always inlined, as is the handle's copy below: on the credit path a copy is a compare and a
// decrement, and a call would cost more than the rest of an in-place snoc. (Left to itself
// the compiler's choice here varies with the size of the code around it.)
[[gnu::always_inline]] inline void retainPiece(const PieceBase* p) noexcept {
  ThreadPieces& t = threadPieces;
  // The last unit of credit is never spent: while the run is this thread's, its count stays
  // above the real references, so no other thread can free it under the thread's record.
  if (p == t.biased && t.credit > 1) [[likely]] {
    --t.credit;
    return;
  }
  base::retain(p);
}

// The release of a reference not covered by the credit below its full amount (Internal.cpp).
void releaseCounted(const PieceBase* p) noexcept;

inline void releasePiece(const PieceBase* p) noexcept {
  ThreadPieces& t = threadPieces;
  if (p == t.biased && t.credit < runCredit) [[likely]] {
    ++t.credit;
    return;
  }
  releaseCounted(p);
}

// An owning pointer to a piece, counted as above. Null is allowed.
template <class T>
class PieceHandle {
 public:
  PieceHandle() noexcept = default;
  PieceHandle(std::nullptr_t) noexcept {}
  // Adopts a pointer that already carries one reference (fresh from new).
  static PieceHandle adopt(T* p) noexcept {
    PieceHandle h;
    h.p_ = p;
    return h;
  }
  // Takes a reference of its own to p (which may be null).
  static PieceHandle share(T* p) noexcept {
    if (p) detail::retainPiece(p);
    return adopt(p);
  }
  [[gnu::always_inline]] PieceHandle(const PieceHandle& o) noexcept : p_(o.p_) {
    if (p_) detail::retainPiece(p_);
  }
  PieceHandle(PieceHandle&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*> PieceHandle(PieceHandle<U> o)
  noexcept : p_(o.leak()) {}
  PieceHandle& operator=(const PieceHandle& o) noexcept {
    PieceHandle(o).swap(*this);
    return *this;
  }
  PieceHandle& operator=(PieceHandle&& o) noexcept {
    PieceHandle(std::move(o)).swap(*this);
    return *this;
  }
  ~PieceHandle() {
    if (p_) detail::releasePiece(p_);
  }

  void swap(PieceHandle& o) noexcept { std::swap(p_, o.p_); }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  T* leak() noexcept { return std::exchange(p_, nullptr); }

  friend bool operator==(const PieceHandle& a, std::nullptr_t) noexcept { return !a.p_; }

 private:
  T* p_ = nullptr;
};

template <class A>
struct Piece : PieceBase {
  using PieceBase::PieceBase;
};
template <class A>
using PieceRef = PieceHandle<Piece<A>>;

// The entries of forEach's stack, one word each: a value to enter, the slots of a run, or the
// rest of a concat's pieces, told apart by the low bits of the (8-aligned) address. Plain
// pointers: everything reached stays owned by the value walked.
struct WalkItem {
  enum Tag : std::uintptr_t { Enter = 0, Slots = 1, Pieces = 2 };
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
  explicit Holmcat(detail::PieceRef<A> p, std::uint32_t count = 0) noexcept
      : p_(std::move(p)), count_(count) {}

  const detail::PieceRef<A>& piece() const noexcept { return p_; }
  // The piece, given up by this value.
  detail::PieceRef<A> takePiece() && noexcept { return std::move(p_); }
  // For a run: how many of its slots this value covers.
  std::uint32_t count() const noexcept { return count_; }
  // Whether this is the empty piece itself (not whether the contents are empty).
  bool isEmptyPiece() const noexcept { return !p_; }

 private:
  detail::PieceRef<A> p_;
  std::uint32_t count_ = 0;
};

namespace detail {

// Single (x), Cons (x, then a), Replicate (n times x).
template <class A>
struct ElemPiece final : Piece<A> {
  base::Lazy<A> x;
  Holmcat<A> a;
  std::int64_t n = 0;
  ElemPiece(Kind k, const base::Lazy<A>& x_, Holmcat<A> a_, std::int64_t n_ = 0)
      : Piece<A>(k), x(x_), a(std::move(a_)), n(n_) {}
};
template <class A>
struct ListPiece final : Piece<A> {
  base::List<A> xs;
  explicit ListPiece(base::List<A> l) : Piece<A>(Kind::FromList), xs(std::move(l)) {}
};
template <class A>
struct AppendPiece final : Piece<A> {
  Holmcat<A> a, b;
  AppendPiece(Holmcat<A> a_, Holmcat<A> b_)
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

// The smallest run, and the most slot bytes a run grows to: small enough for the allocator to
// serve from its heap (not from fresh mappings), large enough to make allocation rare.
inline constexpr std::uint32_t firstRun = 8;
inline constexpr std::size_t largestRunBytes = std::size_t(1) << 15;
template <class S>
inline constexpr std::uint32_t largestRun =
    std::max<std::uint32_t>(firstRun, std::uint32_t(largestRunBytes / sizeof(S)));

// A run: the prefix's contents, then the slots a value covers. S is A (Kind::Run) or
// base::Lazy<A> (Kind::LazyRun). The slots follow the node in the same allocation.
template <class A, class S>
struct RunPiece final : Piece<A> {
  Holmcat<A> prefix;
  std::uint64_t owner;
  // Written by the owner only; read by others only once they hold the last reference.
  std::uint32_t used = 0;
  std::uint32_t capacity;
  // Set by the first value that continues this full run in a new one.
  mutable std::atomic<bool> continued{false};

  static constexpr std::size_t align = std::max(alignof(RunPiece), alignof(S));
  static constexpr std::size_t slotsAt =
      (sizeof(RunPiece) + alignof(S) - 1) / alignof(S) * alignof(S);
  static constexpr bool overAligned = align > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

  S* slots() noexcept {
    return std::launder(reinterpret_cast<S*>(reinterpret_cast<char*>(this) + slotsAt));
  }
  const S* slots() const noexcept { return const_cast<RunPiece*>(this)->slots(); }

  // A run holding a copy of x alone, behind the empty value (the caller sets the prefix once
  // nothing can fail any more); its count holds the thread's credit in advance. The element is
  // copied into the slot before the node is made: when the allocation or the copy fails,
  // nothing is left.
  static RunPiece* make(std::uint32_t cap, const S& x) {
    const std::size_t bytes = slotsAt + std::size_t(cap) * sizeof(S);
    void* mem =
        overAligned ? ::operator new(bytes, std::align_val_t(align)) : ::operator new(bytes);
    try {
      new (static_cast<char*>(mem) + slotsAt) S(x);
    } catch (...) {
      deallocate(mem);
      throw;
    }
    auto* r = new (mem) RunPiece(cap);
    r->used = 1;
    r->refs.store(std::uint32_t(1 + runCredit), std::memory_order_relaxed);
    return r;
  }

  void destroySelf() noexcept override {
    this->~RunPiece();
    deallocate(this);
  }
  ~RunPiece() override {
    if constexpr (!std::is_trivially_destructible_v<S>) {
      S* s = slots();
      for (std::uint32_t i = 0; i < used; ++i) s[i].~S();
    }
  }

 private:
  explicit RunPiece(std::uint32_t cap) noexcept
      : Piece<A>(std::is_same_v<S, A> ? Kind::Run : Kind::LazyRun),
        owner(threadPieces.token),
        capacity(cap) {}
  static void deallocate(void* mem) noexcept {
    if constexpr (overAligned)
      ::operator delete(mem, std::align_val_t(align));
    else
      ::operator delete(mem);
  }
};
template <class A>
using ValueRun = RunPiece<A, A>;
template <class A>
using LazyRunPiece = RunPiece<A, base::Lazy<A>>;

inline bool isRun(Kind k) noexcept { return k == Kind::Run || k == Kind::LazyRun; }

template <class N, class A>
const N& as(const Piece<A>& p) noexcept {
  return static_cast<const N&>(p);
}

// The prefix of a run value.
template <class A>
const Holmcat<A>& runPrefix(const Piece<A>& p) noexcept {
  return p.kind == Kind::Run ? detail::as<ValueRun<A>>(p).prefix
                             : detail::as<LazyRunPiece<A>>(p).prefix;
}

// A new node as a value.
template <class A, template <class> class N, class... Args>
Holmcat<A> node(Args&&... args) {
  return Holmcat<A>(PieceRef<A>::adopt(new N<A>(std::forward<Args>(args)...)));
}

// Writes x into slot d.count() of d's run and returns the value covering it, when d is the
// newest value of a run this thread made and the run has room; nothing otherwise. A d given
// as an rvalue hands its reference on to the result.
template <class A, class S, class D, class X>
std::optional<Holmcat<A>> extendInPlace(D&& d, X&& x) {
  Piece<A>* p = d.piece().get();
  auto& r = static_cast<RunPiece<A, S>&>(*p);
  const std::uint32_t n = d.count();
  // Other threads stop at the owner test: they never read `used`.
  if (r.owner != threadPieces.token || r.used != n || n == r.capacity) return std::nullopt;
  // The slot is taken before the element's copy runs: a snoc that the copy makes on d (or any
  // value of this run) finds `used` moved on and starts a run of its own. No value covers the
  // slot until this returns, so a failed copy gives it back.
  r.used = n + 1;
  if constexpr (std::is_nothrow_constructible_v<S, X&&>) {
    new (r.slots() + n) S(std::forward<X>(x));
  } else {
    try {
      new (r.slots() + n) S(std::forward<X>(x));
    } catch (...) {
      r.used = n;
      throw;
    }
  }
  if constexpr (std::is_rvalue_reference_v<D&&>)
    return Holmcat<A>(std::move(d).takePiece(), n + 1);
  else
    return Holmcat<A>(PieceRef<A>(d.piece()), n + 1);
}

// How startRun receives the element: a small trivially copyable one by value, any other by
// reference (copied once, into its slot).
template <class S>
using RunElement =
    std::conditional_t<std::is_trivially_copyable_v<S> && sizeof(S) <= 2 * sizeof(void*), S,
                       const S&>;

// A new run holding x, behind the value (p, count). With Take the run takes over the caller's
// reference to p, which the caller gives up once this returns (startRunBehind); otherwise it
// takes one of its own. The caller's value is linked in only after the allocation and the
// copy of x have succeeded, so their failure leaves it as it was. A full run's first
// continuation is twice as large; a continuation that fails gives that claim back. (The value
// as a pointer and a count, and a small x by value: a caller's variables whose addresses are
// never handed out stay in registers.)
template <class A, class S, bool Take>
Holmcat<A> startRun(Piece<A>* p, std::uint32_t count, RunElement<S> x) {
  std::uint32_t cap = firstRun;
  std::atomic<bool>* claimed = nullptr;
  if (p && detail::isRun(p->kind)) {
    const std::uint32_t pc = p->kind == Kind::Run ? detail::as<ValueRun<A>>(*p).capacity
                                                  : detail::as<LazyRunPiece<A>>(*p).capacity;
    auto& cont = p->kind == Kind::Run ? detail::as<ValueRun<A>>(*p).continued
                                      : detail::as<LazyRunPiece<A>>(*p).continued;
    if (count == pc && !cont.load(std::memory_order_relaxed) &&
        !cont.exchange(true, std::memory_order_relaxed)) {
      cap = std::max(pc, std::min(pc * 2, largestRun<S>));
      claimed = &cont;
    }
  }
  if (threadPieces.token == 0) makeOwnerToken();
  RunPiece<A, S>* r;
  try {
    r = RunPiece<A, S>::make(cap, x);
  } catch (...) {
    if (claimed) claimed->store(false, std::memory_order_relaxed);
    throw;
  }
  r->prefix = Holmcat<A>(Take ? PieceRef<A>::adopt(p) : PieceRef<A>::share(p), count);
  detail::adoptRun(r);
  return Holmcat<A>(PieceRef<A>::adopt(r), 1);
}

// A new run holding x, behind d. A d given as an rvalue hands its reference on to the run, and
// gives it up only once the run is made: until then the caller's variable holds it, so a
// failure leaves that variable's value whole.
template <class A, class S, class D>
[[gnu::always_inline]] inline Holmcat<A> startRunBehind(D&& d, RunElement<S> x) {
  constexpr bool take = std::is_rvalue_reference_v<D&&>;
  Holmcat<A> r = detail::startRun<A, S, take>(d.piece().get(), d.count(), x);
  if constexpr (take) (void)std::move(d).takePiece().leak();
  return r;
}

// d followed by the element x (given evaluated). D is Holmcat<A> as a const lvalue or an
// rvalue.
template <class A, class D>
Holmcat<A> snocValue(D&& d, const A& x) {
  if (const Piece<A>* p = d.piece().get()) {
    if (p->kind == Kind::Run) {
      if (auto e = detail::extendInPlace<A, A>(std::forward<D>(d), x)) return std::move(*e);
    } else if (p->kind == Kind::LazyRun) {
      if (auto e = detail::extendInPlace<A, base::Lazy<A>>(std::forward<D>(d), x))
        return std::move(*e);
    }
  }
  return detail::startRunBehind<A, A>(std::forward<D>(d), x);
}

// d followed by the deferred element x, left deferred. Out of line: it keeps snocLazy's path
// for an evaluated element (appended singletons) to a test and a call.
template <class A, class D>
[[gnu::noinline]] Holmcat<A> snocDeferred(D&& d, const base::Lazy<A>& x) {
  if (const Piece<A>* p = d.piece().get(); p && p->kind == Kind::LazyRun)
    if (auto e = detail::extendInPlace<A, base::Lazy<A>>(std::forward<D>(d), x))
      return std::move(*e);
  return detail::startRunBehind<A, base::Lazy<A>>(std::forward<D>(d), x);
}

// d followed by the element x, which may be deferred (and is then left so).
template <class A, class D>
Holmcat<A> snocLazy(D&& d, const base::Lazy<A>& x) {
  if (const A* v = x.inlineValue()) return detail::snocValue<A>(std::forward<D>(d), *v);
  return detail::snocDeferred<A>(std::forward<D>(d), x);
}

// One entry of the conversion stack: a value to enter, a plain list to yield, the remaining
// count of a replicate, the rest of a concat's pieces, or the slots of a run from `left` on.
// (Internal to the conversion; values never hold frames.)
enum class FrameKind : std::uint8_t { Enter, Emit, Repeat, Pieces, Slots };

template <class A>
struct Frame : base::RefCounted {
  FrameKind kind;
  Holmcat<A> h;
  base::List<A> list;
  base::List<Holmcat<A>> pieces;
  std::int64_t left = 0;
  base::Ref<Frame> next;
  Frame(FrameKind k, base::Ref<Frame> nx) : kind(k), next(std::move(nx)) {}
};

template <class A>
using Stack = base::Ref<Frame<A>>;

template <class A>
Stack<A> push(FrameKind k, const Holmcat<A>& h, Stack<A> next, std::int64_t left = 0) {
  auto f = Stack<A>::make(k, std::move(next));
  f->h = h;
  f->left = left;
  return f;
}
template <class A>
Stack<A> pushList(base::List<A> l, Stack<A> next) {
  auto f = Stack<A>::make(FrameKind::Emit, std::move(next));
  f->list = std::move(l);
  return f;
}

template <class A>
base::List<A> run(Stack<A> st);

// The list a stack stands for; a lone plain list at the bottom is that list itself.
template <class A>
base::List<A> rest(const Stack<A>& st) {
  if (!st) return base::List<A>();
  if (st->kind == FrameKind::Emit && !st->next) return st->list;
  return detail::run(st);
}

// The slots of a run made into cells at once, this many at a time, in front of the deferred
// next step: one cell per element, and few frames.
inline constexpr std::int64_t cellsPerStep = 64;

// Slots [from, to) of a run as cells in front of rest.
template <class A, class S>
base::List<A> slotCells(const Piece<A>& p, std::int64_t from, std::int64_t to, base::List<A> rest) {
  const S* s = detail::as<RunPiece<A, S>>(p).slots();
  for (std::int64_t i = to; i-- > from;) rest = base::List<A>::cons(s[i], std::move(rest));
  return rest;
}

// ---- The lazy conversion, one step at a time ----
//
// A step pops frames until one yields a cell or a list to follow, so any nesting of pieces is
// walked in a loop. A plain list in the middle is appended to the deferred rest; the append
// waits on the list's steps in Lazy's loop, so a list made from another conversion (the
// images of a map of a map ...) is never forced from inside this one. The step itself forces
// only deferred pieces, concat's list of pieces and a raw function's result.

// A plain list: followed by the deferred rest, joined by the list's own append.
template <class A>
base::List<A> emitFrame(const Frame<A>& fr) {
  return fr.next ? fr.list.append(detail::rest(fr.next)) : fr.list;
}

// A replicate with fr.left > 0 elements to go: one element in front of the deferred next step.
template <class A>
base::List<A> repeatFrame(const Frame<A>& fr) {
  auto nx = detail::push(FrameKind::Repeat, fr.h, fr.next, fr.left - 1);
  return base::List<A>::cons(detail::as<ElemPiece<A>>(*fr.h.piece()).x, detail::run(std::move(nx)));
}

// The slots of a run from fr.left on: up to cellsPerStep cells at once, then the rest.
template <class A>
base::List<A> slotsFrame(const Frame<A>& fr) {
  const Piece<A>& p = *fr.h.piece();
  const std::int64_t end = fr.h.count();
  const std::int64_t to = std::min(end, fr.left + cellsPerStep);
  base::List<A> after = to == end ? detail::rest(fr.next)
                                  : detail::run(detail::push(FrameKind::Slots, fr.h, fr.next, to));
  return p.kind == Kind::Run
             ? detail::slotCells<A, A>(p, fr.left, to, std::move(after))
             : detail::slotCells<A, base::Lazy<A>>(p, fr.left, to, std::move(after));
}

// The rest of a concat's pieces: the stack to go on with, its first piece entered in front of
// the others.
template <class A>
Stack<A> piecesFrame(const Frame<A>& fr) {
  const auto& c = fr.pieces.node();
  if (!c) return fr.next;
  Stack<A> below = fr.next;
  if (!(c->tail.isEvaluated() && !c->tail.node())) {
    auto pf = Stack<A>::make(FrameKind::Pieces, std::move(below));
    pf->pieces = c->tail;
    below = std::move(pf);
  }
  const auto& d = c->head.force();
  return d.piece() ? detail::push(FrameKind::Enter, d, std::move(below)) : below;
}

// Whether a piece leads on into a leftmost part of its own (see leftPart).
inline bool hasLeftPart(Kind k) noexcept {
  return k == Kind::Run || k == Kind::LazyRun || k == Kind::Append || k == Kind::Deferred;
}

// The leftmost part of h (the prefix of a run, the left part of an append, the value of a
// deferred piece), with what follows it pushed onto `below`; null when that part is empty.
template <class A>
const Holmcat<A>* leftPart(const Holmcat<A>& h, Stack<A>& below) {
  const Piece<A>& p = *h.piece();
  switch (p.kind) {
    case Kind::Run:
    case Kind::LazyRun: {
      below = detail::push(FrameKind::Slots, h, std::move(below));
      const Holmcat<A>& pre = detail::runPrefix(p);
      return pre.piece() ? &pre : nullptr;
    }
    case Kind::Append: {
      const auto& ap = detail::as<AppendPiece<A>>(p);
      below = detail::push(FrameKind::Enter, ap.b, std::move(below));
      return &ap.a;
    }
    case Kind::Deferred: {
      const Holmcat<A>& d = detail::as<DeferredPiece<A>>(p).later.force();
      return d.piece() ? &d : nullptr;
    }
    default:
      return nullptr;
  }
}

// Whether a piece without a leftmost part yields at once (see leafCells).
inline bool yieldsAtOnce(Kind k) noexcept {
  return k == Kind::Single || k == Kind::Cons || k == Kind::Raw;
}

// A single element or a cons in front of `below`, or a raw function applied to it.
template <class A>
base::List<A> leafCells(const Holmcat<A>& h, Stack<A> below) {
  const Piece<A>& p = *h.piece();
  if (p.kind == Kind::Raw) return detail::as<RawPiece<A>>(p).f(detail::rest(below));
  const auto& e = detail::as<ElemPiece<A>>(p);
  if (p.kind == Kind::Single || !e.a.piece()) return base::List<A>::cons(e.x, detail::rest(below));
  return base::List<A>::cons(e.x,
                             detail::rest(detail::push(FrameKind::Enter, e.a, std::move(below))));
}

// A plain list, a concat or a replicate in front of `below`: the frame to go on with.
template <class A>
Stack<A> leafFrame(const Holmcat<A>& h, Stack<A> below) {
  const Piece<A>& p = *h.piece();
  if (p.kind == Kind::FromList)
    return detail::pushList(detail::as<ListPiece<A>>(p).xs, std::move(below));
  if (p.kind == Kind::Replicate)
    return detail::push(FrameKind::Repeat, h, std::move(below), detail::as<ElemPiece<A>>(p).n);
  auto pf = Stack<A>::make(FrameKind::Pieces, std::move(below));
  pf->pieces = detail::as<ConcatPiece<A>>(p).pieces;
  return pf;
}

// One forced step of a conversion. Entering a value goes straight on into its leftmost part,
// and that one's, without a frame for each: `st`, which holds the entered value and with it
// the whole spine, is replaced only once the way down is done.
template <class A>
base::List<A> step(Stack<A> st) {
  for (;;) {
    if (!st) return base::List<A>();
    const Frame<A>& fr = *st;
    switch (fr.kind) {
      case FrameKind::Emit:
        return detail::emitFrame(fr);
      case FrameKind::Slots:
        return detail::slotsFrame(fr);
      case FrameKind::Repeat:
        if (fr.left > 0) return detail::repeatFrame(fr);
        st = Stack<A>(fr.next);
        continue;
      case FrameKind::Pieces:
        st = detail::piecesFrame(fr);
        continue;
      case FrameKind::Enter:
        break;
    }
    const Holmcat<A>* cur = &fr.h;
    Stack<A> below = fr.next;
    while (cur && detail::hasLeftPart(cur->piece()->kind)) cur = detail::leftPart(*cur, below);
    if (cur && detail::yieldsAtOnce(cur->piece()->kind))
      return detail::leafCells(*cur, std::move(below));
    st = cur ? detail::leafFrame(*cur, std::move(below)) : std::move(below);
  }
}

template <class A>
base::List<A> run(Stack<A> start) {
  return base::List<A>::defer([start = std::move(start)] { return detail::step(start); });
}

// ---- The eager walk ----

// Walks a value in order with a local stack: each(x) for an element, slots(first, last) for
// the evaluated slots of a run. A raw function is taken as what it promises to be: it
// prepends what it gives for the empty tail.
template <class A, class Each, class Slots>
class Walk {
 public:
  Walk(Each& each, Slots& slots) : each_(each), slots_(slots) {}
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk() { giveBackWalkStack(std::move(st_), owner_); }

  void operator()(const Holmcat<A>& d) {
    enter(d);
    while (!st_.empty()) {
      const WalkItem it = st_.back();
      st_.pop_back();
      switch (it.tag()) {
        case WalkItem::Pieces:
          nextPiece(*static_cast<const base::List<Holmcat<A>>*>(it.ptr()));
          break;
        case WalkItem::Slots:
          runSlots(*static_cast<const Holmcat<A>*>(it.ptr()));
          break;
        case WalkItem::Enter:
          // Down the leftmost parts without a stack entry for each.
          for (const Holmcat<A>* cur = static_cast<const Holmcat<A>*>(it.ptr());
               cur && cur->piece();)
            cur = visit(*cur);
          break;
      }
    }
  }

 private:
  void enter(const Holmcat<A>& h) {
    if (h.piece()) st_.push_back(WalkItem::make(&h, WalkItem::Enter));
  }

  // The first of the remaining pieces of a concat, in front of the others.
  void nextPiece(const base::List<Holmcat<A>>& pieces) {
    const auto& c = pieces.node();
    if (!c) return;
    st_.push_back(WalkItem::make(&c->tail, WalkItem::Pieces));
    enter(c->head.force());
  }

  void runSlots(const Holmcat<A>& h) {
    const Piece<A>& p = *h.piece();
    if (p.kind == Kind::Run) {
      const A* s = detail::as<ValueRun<A>>(p).slots();
      slots_(s, s + h.count());
    } else {
      const base::Lazy<A>* s = detail::as<LazyRunPiece<A>>(p).slots();
      for (std::uint32_t i = 0; i < h.count(); ++i) each_(s[i].force());
    }
  }

  // Hands h's own elements on and pushes what follows its leftmost part; returns that part,
  // or null when h has none.
  const Holmcat<A>* visit(const Holmcat<A>& h) {
    const Piece<A>& p = *h.piece();
    switch (p.kind) {
      case Kind::Single:
        each_(detail::as<ElemPiece<A>>(p).x.force());
        return nullptr;
      case Kind::FromList:
        for (const A& x : detail::as<ListPiece<A>>(p).xs) each_(x);
        return nullptr;
      case Kind::Cons: {
        const auto& e = detail::as<ElemPiece<A>>(p);
        each_(e.x.force());
        return &e.a;
      }
      case Kind::Run:
      case Kind::LazyRun:
        st_.push_back(WalkItem::make(&h, WalkItem::Slots));
        return &detail::runPrefix(p);
      case Kind::Append: {
        const auto& ap = detail::as<AppendPiece<A>>(p);
        enter(ap.b);
        return &ap.a;
      }
      case Kind::Concat:
        st_.push_back(WalkItem::make(&detail::as<ConcatPiece<A>>(p).pieces, WalkItem::Pieces));
        return nullptr;
      case Kind::Replicate: {
        const auto& e = detail::as<ElemPiece<A>>(p);
        for (std::int64_t i = 0; i < e.n; ++i) each_(e.x.force());
        return nullptr;
      }
      case Kind::Deferred:
        return &detail::as<DeferredPiece<A>>(p).later.force();
      case Kind::Raw:
        for (const A& x : detail::as<RawPiece<A>>(p).f(base::List<A>())) each_(x);
        return nullptr;
    }
    return nullptr;
  }

  bool owner_ = false;
  std::vector<WalkItem> st_ = takeWalkStack(owner_);
  Each& each_;
  Slots& slots_;
};

template <class A, class Each, class Slots>
void walk(const Holmcat<A>& d, Each&& each, Slots&& slots) {
  Walk<A, std::remove_reference_t<Each>, std::remove_reference_t<Slots>>(each, slots)(d);
}

// The number of elements of the runs at the end of d (a lower bound of its length; a hint
// for toVector's reservation).
template <class A>
std::size_t trailingRunLength(const Holmcat<A>& d) noexcept {
  std::size_t n = 0;
  for (const Holmcat<A>* h = &d; h->piece() && detail::isRun(h->piece()->kind);
       h = &detail::runPrefix(*h->piece()))
    n += h->count();
  return n;
}

}  // namespace detail
// ---- Building: constant time, nothing read -------------------------------------------------

template <class A>
Holmcat<A> empty() {
  return Holmcat<A>();
}

template <class A>
Holmcat<A> singleton(base::Lazy<A> x) {
  return detail::node<A, detail::ElemPiece>(detail::Kind::Single, x, Holmcat<A>());
}
template <class A>
Holmcat<A> singleton(A x) {
  return Internal::singleton(base::Lazy<A>(std::move(x)));
}

template <class A>
Holmcat<A> fromList(base::List<A> xs) {
  return detail::node<A, detail::ListPiece>(std::move(xs));
}
template <class A>
Holmcat<A> fromList(std::initializer_list<A> xs) {
  return Internal::fromList(base::List<A>(xs));
}

// The raw constructor: f is taken to prepend a fixed sequence to its argument, unchecked.
template <class A>
Holmcat<A> UnsafeHolmcat(base::Fn<base::List<A>(base::List<A>)> f) {
  return detail::node<A, detail::RawPiece>(std::move(f));
}

template <class A>
Holmcat<A> cons(base::Lazy<A> x, const Holmcat<A>& d) {
  return detail::node<A, detail::ElemPiece>(detail::Kind::Cons, x, d);
}
template <class A>
Holmcat<A> cons(A x, const Holmcat<A>& d) {
  return Internal::cons(base::Lazy<A>(std::move(x)), d);
}

// In place when d is the newest value of a run with room (see Runs above); a d given as an
// rvalue then also hands its reference on without touching any count.
template <class A>
Holmcat<A> snoc(const Holmcat<A>& d, const base::Lazy<A>& x) {
  return detail::snocLazy<A>(d, x);
}
template <class A>
Holmcat<A> snoc(Holmcat<A>&& d, const base::Lazy<A>& x) {
  return detail::snocLazy<A>(std::move(d), x);
}
template <class A>
Holmcat<A> snoc(const Holmcat<A>& d, const A& x) {
  return detail::snocValue<A>(d, x);
}
template <class A>
Holmcat<A> snoc(Holmcat<A>&& d, const A& x) {
  return detail::snocValue<A>(std::move(d), x);
}

namespace detail {
template <class A, class D>
Holmcat<A> appendTo(D&& a, const Holmcat<A>& b) {
  if (!a.piece()) return b;
  if (!b.piece()) return std::forward<D>(a);
  // A single element is put at the back as snoc does (the element shared as it is).
  if (b.piece()->kind == Kind::Single)
    return detail::snocLazy<A>(std::forward<D>(a), detail::as<ElemPiece<A>>(*b.piece()).x);
  return detail::node<A, AppendPiece>(std::forward<D>(a), b);
}
}  // namespace detail

template <class A>
Holmcat<A> append(const Holmcat<A>& a, const Holmcat<A>& b) {
  return detail::appendTo<A>(a, b);
}
// An rvalue a hands its reference on (see snoc).
template <class A>
Holmcat<A> append(Holmcat<A>&& a, const Holmcat<A>& b) {
  return detail::appendTo<A>(std::move(a), b);
}

// The pieces in order; the list of pieces is read only as far as the result is read.
template <class A>
Holmcat<A> concat(base::List<Holmcat<A>> ds) {
  return detail::node<A, detail::ConcatPiece>(std::move(ds));
}

template <class A>
Holmcat<A> replicate(std::int64_t n, base::Lazy<A> x) {
  return detail::node<A, detail::ElemPiece>(detail::Kind::Replicate, x, Holmcat<A>(), n);
}
template <class A>
Holmcat<A> replicate(std::int64_t n, A x) {
  return Internal::replicate(n, base::Lazy<A>(std::move(x)));
}

// A value made from d when it is first entered by a conversion; nothing is read now.
template <class A>
Holmcat<A> deferred(base::Lazy<Holmcat<A>> d) {
  return detail::node<A, detail::DeferredPiece>(std::move(d));
}

// ---- Conversion -----------------------------------------------------------------------------

// The contents of d followed by t, produced lazily.
template <class A>
base::List<A> apply(const Holmcat<A>& d, base::List<A> t) {
  if (!d.piece()) return t;
  using namespace detail;
  // A plain list needs no walk: it is its own contents (the images of a map, the results of
  // the applicative and monadic combinations).
  if (d.piece()->kind == Kind::FromList)
    return detail::as<ListPiece<A>>(*d.piece()).xs.append(std::move(t));
  return detail::run(detail::push(FrameKind::Enter, d, detail::pushList(std::move(t), Stack<A>())));
}

// The field: the function that prepends the contents.
template <class A>
base::Fn<base::List<A>(base::List<A>)> unsafeApplyHolmcat(const Holmcat<A>& d) {
  return [d](base::List<A> t) { return Internal::apply(d, std::move(t)); };
}

template <class A>
base::List<A> toList(const Holmcat<A>& d) {
  return Internal::apply(d, base::List<A>());
}

// Calls f on each element in order (evaluated), walking the pieces with a local stack. A raw
// function is taken as what it promises to be: it prepends what it gives for the empty tail.
template <class A, class F>
void forEach(const Holmcat<A>& d, F&& f) {
  detail::walk(d, f, [&f](const A* first, const A* last) {
    for (; first != last; ++first) f(*first);
  });
}

// (d by value, so that the caller's variable need not live in memory; see startRun.)
template <class A>
std::vector<A> toVector(const Holmcat<A> h) {
  std::vector<A> out;
  out.reserve(detail::trailingRunLength(h));
  detail::walk(
      h, [&out](const A& x) { out.push_back(x); },
      [&out](const A* first, const A* last) { out.insert(out.end(), first, last); });
  return out;
}

// ---- Reading the front ----------------------------------------------------------------------

template <class A>
A head(const Holmcat<A>& d) {
  const base::List<A> l = Internal::toList(d);
  const auto& c = l.node();
  if (!c) detail::headEmpty();
  return c->head.force();
}

// The contents after the first element, as a plain list evaluated to its first cell.
template <class A>
base::List<A> tail(const Holmcat<A>& d) {
  base::List<A> l = Internal::toList(d);
  const auto& c = l.node();
  if (!c) detail::tailEmpty();
  base::List<A> r = c->tail;
  r.node();
  return r;
}

// The view Nil: the contents are empty.
template <class A>
bool Nil(const Holmcat<A>& d) {
  return !Internal::toList(d).node();
}
// The view Cons: the first element and the rest as a plain list.
template <class A>
std::optional<std::pair<A, base::List<A>>> Cons(const Holmcat<A>& d) {
  return Internal::toList(d).uncons();
}

// ---- Lazy operations ------------------------------------------------------------------------

// f(b) now: nothing ends it; (x, next) gives x followed by the deferred unfolding from next.
template <class A, class B, class F>
Holmcat<A> unfoldr(F f, B b) {
  std::optional<std::pair<A, B>> r = f(b);
  if (!r) return Holmcat<A>();
  auto later = base::Lazy<Holmcat<A>>::defer(
      [f, next = std::move(r->second)] { return Internal::unfoldr<A>(f, next); });
  return Internal::cons(std::move(r->first), Internal::deferred(std::move(later)));
}

template <class A, class B, class F>
B foldr(F&& f, B z, const Holmcat<A>& d) {
  return Internal::toList(d).foldr(std::forward<F>(f), std::move(z));
}

// The images of the contents of d, made once for the built value and shared by every
// conversion; building reads the first cell of d.
template <class A, class F>
auto map(F f, const Holmcat<A>& d) {
  using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
  base::List<A> xs = Internal::toList(d);
  if (!xs.node()) return Holmcat<B>();
  return Internal::fromList(xs.map(std::move(f)));
}

// The pieces with sep between each two neighbours; reads the first cell of ds.
template <class A>
Holmcat<A> intercalate(const Holmcat<A>& sep, const base::List<Holmcat<A>>& ds) {
  const auto& c = ds.node();
  if (!c) return Holmcat<A>();
  Holmcat<A> first = c->head.force();
  return Internal::append(first, Internal::concat(c->tail.map([sep](const Holmcat<A>& d) {
                            return Internal::append(sep, d);
                          })));
}

}  // namespace Data::Holmcat::Internal
