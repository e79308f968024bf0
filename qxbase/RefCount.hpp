// Intrusive atomic reference counting for every shared node type, with a release that
// never recurses: a node freed while another node is being freed is queued and freed by the
// outermost release, one destructor after another, so dropping a million-long chain or a
// million-deep tree uses constant stack whichever child each node drops last. The queue is a
// fixed per-thread reserve that spills into blocks from the heap when a release keeps more
// nodes pending than it holds; releasing never fails, and a queued node is freed only by the
// loop of the release that queued it, never inside another destructor's body or a
// computation (RefCount.cpp).
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <sys/single_threaded.h>

namespace base {

// Embed as the first member (or base) of a node type. Starts at one reference.
struct RefCounted {
  mutable std::atomic<std::uint32_t> refs{1};
  RefCounted() = default;
  RefCounted(const RefCounted&) : refs(1) {}
  RefCounted& operator=(const RefCounted&) { return *this; }
};

namespace detail {
using Destroyer = void (*)(void*);
// Runs fn(p) now when no release is in progress on this thread; queues it otherwise. Never
// fails: where the queue cannot grow, fn(p) runs on the spot (RefCount.cpp).
void destroyIteratively(void* p, Destroyer fn) noexcept;

// The nodes whose release was asked for while another release was running on this thread:
// a stack of segments, the bottom one a fixed reserve inside the thread's own storage, the
// others blocks taken from the heap while the reserve is full (RefCount.cpp). The common drop
// never allocates; a release that keeps more than `capacity` nodes pending does, and gives
// the blocks back before it returns. Trivially destructible, so it stays usable while the
// thread's other thread-local objects (and, in the main thread, static objects) are being
// destroyed.
struct ReleaseBlock;
struct ReleaseQueue {
  static constexpr std::size_t capacity = 256;
  struct Item {
    void* node;
    Destroyer fn;
  };
  bool running;         // a release is in progress; the fields below are set only then
  std::size_t size;     // the entries in use in the segment on top
  std::size_t room;     // the entries that segment holds
  Item* items;          // that segment's entries: `reserve`, a heap block's or a stack buffer's
  ReleaseBlock* top;    // the heap block on top, null when the top segment is not one
  ReleaseBlock* spare;  // an emptied block kept until the release ends
  Item reserve[capacity];
};
constinit extern thread_local ReleaseQueue releaseQueue;
// Whether a release is in progress on this thread: a deferred value's cell, whose computation
// is dropped as a release of its own, is then kept alive until the release frees it.
inline bool releaseRunning() noexcept { return releaseQueue.running; }

template <class T>
void destroyNode(void* p) noexcept {
  T* t = static_cast<T*>(p);
  if constexpr (requires { T::destroy(t); }) {
    T::destroy(t);  // node types with inline arrays free themselves
  } else {
    delete t;
  }
}
}  // namespace detail

namespace detail {
// True while the process has a single thread. The C library clears the flag before it
// starts a second thread and does not set it again, and starting a thread orders
// everything the starting thread did before it; so while the flag is set no other thread
// can touch a count, and counts change by plain reads and writes instead of locked
// instructions (the locked ones cost about twenty cycles each, and copying a node takes
// one per shared child).
inline bool singleThreaded() noexcept { return __libc_single_threaded != 0; }
}  // namespace detail

template <class T>
inline void retain(const T* p) noexcept {
  if (detail::singleThreaded())
    p->refs.store(p->refs.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  else
    p->refs.fetch_add(1, std::memory_order_relaxed);
}

// Drops one reference and tells whether it was the last (the caller then frees the node).
// A count that reads 1 belongs to the caller alone, so it is dropped without a write.
template <class T>
inline bool dropRef(const T* p) noexcept {
  if (detail::singleThreaded()) {
    const std::uint32_t n = p->refs.load(std::memory_order_relaxed);
    if (n == 1) return true;
    p->refs.store(n - 1, std::memory_order_relaxed);
    return false;
  }
  return p->refs.load(std::memory_order_acquire) == 1 ||
         p->refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

// A node type may tell, of a node whose last reference is gone, that freeing it runs none of
// a caller's code and drops no other node (`static bool freedAlone(const T*)`): a deferred
// value of a trivial type that has been computed, say. Such a node is freed where its last
// reference dropped, even while a release runs: no destructor can tell it from being queued,
// and it is freed while its memory is still in cache, without an entry in the queue (a wide
// node of a million such values would otherwise keep a million entries pending).
template <class T>
inline void release(const T* p) noexcept {
  if (!base::dropRef(p)) return;
  if constexpr (requires {
                  { T::freedAlone(p) } -> std::same_as<bool>;
                }) {
    if (T::freedAlone(p)) return detail::destroyNode<T>(const_cast<T*>(p));
  }
  detail::destroyIteratively(const_cast<T*>(p), &detail::destroyNode<T>);
}

template <class T>
inline bool isUnique(const T* p) noexcept {
  return p->refs.load(std::memory_order_acquire) == 1;
}

// An owning pointer to a reference-counted node. Null is allowed.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  // Adopts a pointer that already carries one reference (fresh from new).
  static Ref adopt(T* p) noexcept {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Shares a pointer held elsewhere.
  static Ref share(T* p) noexcept {
    if (p) base::retain(p);
    return adopt(p);
  }
  template <class... A>
  static Ref make(A&&... a) {
    return adopt(new T(std::forward<A>(a)...));
  }

  Ref(const Ref& o) noexcept : p_(o.p_) {
    if (p_) base::retain(p_);
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*> Ref(Ref<U> o)
  noexcept : p_(o.leak()) {}
  Ref& operator=(const Ref& o) noexcept {
    Ref(o).swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    Ref(std::move(o)).swap(*this);
    return *this;
  }
  ~Ref() {
    if (p_) base::release(p_);
  }

  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool unique() const noexcept { return p_ && base::isUnique(p_); }
  // Gives up ownership without releasing.
  T* leak() noexcept { return std::exchange(p_, nullptr); }
  void reset() noexcept { Ref().swap(*this); }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// An immutable value shared by count: the functions and fold states that deferred walks
// capture. One allocation holds the count and the value. Unlike std::shared_ptr it makes no
// control-block type with virtual functions and type information for each value type (every
// closure type a walk captures would have one), and a value that holds other shared values,
// a chain of closures, is released iteratively like every node. Never null.
template <class T>
class Shared {
  struct Box : RefCounted {
    template <class... A>
    explicit Box(A&&... a) : value(std::forward<A>(a)...) {}
    const T value;
  };

 public:
  template <class... A>
  explicit Shared(std::in_place_t, A&&... a)
      : box_(Ref<Box>::adopt(new Box(std::forward<A>(a)...))) {}

  const T& operator*() const noexcept { return box_->value; }
  const T* operator->() const noexcept { return &box_->value; }

 private:
  Ref<Box> box_;
};

// The shared value T(a...).
template <class T, class... A>
Shared<T> makeShared(A&&... a) {
  return Shared<T>(std::in_place, std::forward<A>(a)...);
}

}  // namespace base
