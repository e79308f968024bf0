// The nodes of the hash array mapped trie behind HashMap, and the map handle itself.
//
// This is the node layer of module Data.HashMap.Internal, kept in its own header so that
// the invariant checker (Debug.hpp) depends on it alone, and the operations (Core.hpp) build
// on it. The layout is stable:
//
//   Node<K, V>         header of every node: an atomic reference count and a 32-bit word
//                      holding the kind (bits 0-2), the class of the node's storage block
//                      (bits 3-8) and the length of the node's array (bits 9-31).
//   ArrayNode<K, V>    kinds BitmapIndexed and Full: bitmap, then the children inline.
//                      A Full node keeps bitmap == fullBitmap (lookups step through both
//                      kinds alike) and exactly 32 children.
//   LeafNode<K, V>     kind Leaf: one entry L(key, value) inline, after the full hash for
//                      keys whose hash is not recomputed (recomputesHash).
//   CollisionNode<K,V> kind Collision: the shared hash, then the entries inline.
//
// Readers take the slots of an inner node as Child views (ArrayNode::child, children) and a
// Leaf through a LeafView (asLeaf of a view): the walks, the checker and the callers of this
// module dispatch on the view's kind, so they do not depend on how a slot stores what it
// holds. New inner nodes are laid out through ArrayBuilder, which hands a node out only
// once every slot is set.
//
// The empty map is the null node pointer (Kind::Empty); a null child reads as Empty too.
// Every child pointer owns one reference. The kind tag follows the declared order Empty,
// BitmapIndexed, Leaf, Full, Collision. Values are base::Lazy<V> slots: evaluated or a
// deferred computation; keys are evaluated.
//
// Nodes are immutable once a map holds them. Code that builds nodes fills a fresh node
// (null child slots) before handing it out; the in-place operations write only into nodes
// whose reference count shows that they alone hold them.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/RefCount.hpp"

namespace Data::HashMap::Internal {

using Hash = std::uint64_t;
using Bitmap = std::uint64_t;
using Shift = std::int64_t;

inline constexpr std::int64_t bitsPerSubkey = 5;
inline constexpr std::int64_t maxChildren = 32;
inline constexpr std::uint64_t subkeyMask = 0x1f;
inline constexpr std::uint64_t fullBitmap = 0xffffffff;

// Node kinds in their declared order.
enum class Kind : std::uint8_t { Empty, BitmapIndexed, Leaf, Full, Collision };

// One key/value entry of a leaf or collision node.
template <class K, class V>
struct L {
  K key;
  base::Lazy<V> value;
};
// The entry type under its type name.
template <class K, class V>
using Leaf = L<K, V>;

namespace detail {
// Population count; the instruction where the processor has it (checked once).
#if defined(__x86_64__) && !defined(__POPCNT__)
inline const bool cpuHasPopcnt = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") != 0;
}();
#endif
constexpr int popCount(std::uint64_t x) noexcept {
#if defined(__x86_64__) && !defined(__POPCNT__)
  if (!std::is_constant_evaluated() && cpuHasPopcnt) {
    std::uint64_t r;
    asm("popcnt %1, %0" : "=r"(r) : "rm"(x) : "cc");
    return static_cast<int>(r);
  }
#endif
  return std::popcount(x);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Hash slicing.

// The key's hash: the key type's hash with the default salt, as an unsigned word.
template <base::HashableType K>
inline Hash hash(const K& k) {
  return static_cast<Hash>(base::hash(k));
}

constexpr Shift nextShift(Shift s) noexcept { return s + bitsPerSubkey; }

// The 5-bit fragment of h at shift s; bits above bit 63 read as 0.
constexpr std::int64_t index(Hash h, Shift s) noexcept {
  return static_cast<std::uint64_t>(s) < 64 ? static_cast<std::int64_t>((h >> s) & subkeyMask) : 0;
}

// The bitmap bit of the fragment of h at shift s.
constexpr Bitmap mask(Hash h, Shift s) noexcept { return Bitmap{1} << index(h, s); }

// The position of the child for bit m in a sparse node with bitmap b.
constexpr std::int64_t sparseIndex(Bitmap b, Bitmap m) noexcept {
  return detail::popCount(b & (m - 1));
}

// ---------------------------------------------------------------------------------------
// Nodes.

template <class K, class V>
class Node;
template <class K, class V>
class ArrayNode;
template <class K, class V>
class LeafNode;
template <class K, class V>
class CollisionNode;

template <class K, class V>
using NodeRef = base::Ref<Node<K, V>>;

namespace detail {

// Longest array a node can record (23 bits of its header word).
inline constexpr std::size_t maxNodeLength = (std::size_t{1} << 23) - 1;
[[noreturn]] void nodeTooLong();

// Node storage. Blocks of up to poolLimit bytes with at most 8-byte alignment come in
// classes of 8 bytes from slabs kept per thread (Internal.cpp); others from operator new.
// A node records its block's class, so its capacity is known and shrinking needs no
// bookkeeping.
inline constexpr std::size_t poolLimit = 512;
inline constexpr unsigned unpooled = 63;
void* poolAllocate(unsigned cls);
void poolFree(void* p, unsigned cls) noexcept;
void* allocateUnpooled(std::size_t bytes, std::size_t align);

// Test hook for allocation failures: after n more node allocations on the calling thread
// succeed, the next one throws std::bad_alloc, once. Disarming tells whether the failure
// was still pending (false: it fired). Unarmed, the hook costs the allocation fast path
// nothing: it shares the one flag test that the pool already makes.
void failNodeAllocationAfter(std::uint64_t n) noexcept;
bool disarmNodeAllocationFailure() noexcept;
// The bytes of node storage that the pools hold in memory the process has paged in, in
// use or kept for reuse (0 in builds that take every node from operator new).
std::size_t pooledBytes() noexcept;

constexpr unsigned blockClass(std::size_t bytes, std::size_t align) noexcept {
  return align <= 8 && bytes <= poolLimit ? static_cast<unsigned>(bytes == 0 ? 0 : (bytes - 1) / 8)
                                          : unpooled;
}
constexpr std::size_t blockBytes(unsigned cls) noexcept { return (std::size_t{cls} + 1) * 8; }

inline void* allocateNode(std::size_t bytes, std::size_t align) {
  const unsigned cls = blockClass(bytes, align);
  if (cls != unpooled) return poolAllocate(cls);
  return allocateUnpooled(bytes, align);
}
inline void freeNode(void* p, unsigned cls, std::size_t align) noexcept {
  if (cls != unpooled)
    poolFree(p, cls);
  else if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    ::operator delete(p, std::align_val_t(align));
  else
    ::operator delete(p);
}

}  // namespace detail

template <class K, class V>
class Node : public base::RefCounted {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  Kind kind() const noexcept { return static_cast<Kind>(meta_ & 7u); }
  // Children of an array node, entries of a collision node; 1 for a leaf.
  std::size_t length() const noexcept { return meta_ >> 9; }

  // The bytes of the node's storage block (for accounting of memory use).
  std::size_t storageBytes() const noexcept;

  // Frees the node and releases what it holds (called by base::Ref when the count drops
  // to zero). Subtrees freed with it are freed depth first; past a depth that no trie in
  // normal form reaches they are handed to base's iterative release, so no release
  // recurses without bound.
  static void destroy(Node* n) noexcept { destroyTree(n, 0); }

 protected:
  Node(Kind k, std::size_t len, unsigned cls) : meta_(static_cast<std::uint32_t>(k) | cls << 3) {
    setLength(len);
  }
  ~Node() = default;
  void setLength(std::size_t n) {
    if (n > detail::maxNodeLength) detail::nodeTooLong();
    meta_ = (meta_ & 0x1ffu) | static_cast<std::uint32_t>(n << 9);
  }
  void setKind(Kind k) noexcept { meta_ = (meta_ & ~7u) | static_cast<std::uint32_t>(k); }
  // The class of the node's storage block.
  unsigned blockClass() const noexcept { return (meta_ >> 3) & 63u; }

 private:
  static void destroyTree(Node* n, unsigned depth) noexcept;
  std::uint32_t meta_;
};

// The kind of a possibly null node pointer: null is Empty.
template <class K, class V>
inline Kind kindOf(const Node<K, V>* n) noexcept {
  return n ? n->kind() : Kind::Empty;
}

// Drops one reference and tells whether it was the last.
template <class K, class V>
inline bool dropRef(Node<K, V>* n) noexcept {
  return base::dropRef(n);
}

// Drops one reference; frees the node when it was the last.
template <class K, class V>
inline void releaseNode(Node<K, V>* n) noexcept {
  if (n && dropRef(n)) base::detail::destroyIteratively(n, &base::detail::destroyNode<Node<K, V>>);
}
template <class K, class V>
inline Node<K, V>* retainNode(Node<K, V>* n) noexcept {
  if (n) base::retain(n);
  return n;
}
// True when the caller's reference is the only one.
template <class K, class V>
inline bool uniqueNode(const Node<K, V>* n) noexcept {
  return n->refs.load(std::memory_order_acquire) == 1;
}

// One slot of an inner node as a reader sees it: Empty, or a node of any kind. Every walk
// reads the children of an inner node through this view (kindOf, asLeaf, asArray,
// asCollision and isLeafOrCollision take it as they take a node pointer), so the walks do
// not depend on how a slot stores what it holds. A view is valid while the node it was read
// from lives. A node pointer converts to the view of a slot holding that node.
template <class K, class V>
class Child {
 public:
  using N = Node<K, V>;

  constexpr Child() noexcept = default;
  constexpr Child(const N* n) noexcept : node_(n) {}  // implicit: a node is a child

  Kind kind() const noexcept { return node_ ? node_->kind() : Kind::Empty; }
  explicit operator bool() const noexcept { return node_ != nullptr; }
  // The node held in the slot (null for Empty).
  const N* node() const noexcept { return node_; }
  // An owning reference to what the slot holds (null for Empty).
  NodeRef<K, V> share() const noexcept { return NodeRef<K, V>::share(const_cast<N*>(node_)); }

  // The same slot contents (for a node: the very same node).
  friend bool operator==(Child a, Child b) noexcept { return a.node_ == b.node_; }

 private:
  const N* node_ = nullptr;
};

template <class K, class V>
inline Kind kindOf(Child<K, V> c) noexcept {
  return c.kind();
}

// The slots of an inner node in fragment order, read as Child views.
template <class K, class V>
class ChildRange {
 public:
  using N = Node<K, V>;
  class iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::forward_iterator_tag;
    using value_type = Child<K, V>;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    explicit iterator(N* const* p) noexcept : p_(p) {}
    Child<K, V> operator*() const noexcept { return Child<K, V>(*p_); }
    iterator& operator++() noexcept {
      ++p_;
      return *this;
    }
    iterator operator++(int) noexcept { return iterator(p_++); }
    friend bool operator==(iterator a, iterator b) noexcept { return a.p_ == b.p_; }

   private:
    N* const* p_ = nullptr;
  };

  ChildRange(N* const* first, std::size_t n) noexcept : first_(first), n_(n) {}
  iterator begin() const noexcept { return iterator(first_); }
  iterator end() const noexcept { return iterator(first_ + n_); }
  std::size_t size() const noexcept { return n_; }
  bool empty() const noexcept { return n_ == 0; }
  Child<K, V> operator[](std::size_t i) const noexcept { return Child<K, V>(first_[i]); }

 private:
  N* const* first_;
  std::size_t n_;
};

// BitmapIndexed and Full nodes: the bitmap, then the children inline.
template <class K, class V>
class ArrayNode final : public Node<K, V> {
 public:
  using N = Node<K, V>;

  // The fragments present (BitmapIndexed); fullBitmap for a Full node.
  Bitmap bitmap;

  // The slots in fragment order, as views.
  ChildRange<K, V> children() const noexcept { return {slots(), this->length()}; }
  Child<K, V> child(std::size_t i) const noexcept { return Child<K, V>(slots()[i]); }
  // The storage of the slots, for code that builds or rewrites the node in place.
  N** slots() noexcept { return reinterpret_cast<N**>(this + 1); }
  N* const* slots() const noexcept { return reinterpret_cast<N* const*>(this + 1); }

  // Replaces child i (the old one is released).
  void setChild(std::size_t i, NodeRef<K, V> c) noexcept {
    N* old = slots()[i];
    slots()[i] = c.leak();
    releaseNode(old);
  }

  // A fresh node of n null children (with storage for at least `room` children);
  // kind BitmapIndexed or Full.
  static ArrayNode* make(Kind kind, Bitmap bitmap, std::size_t n, std::size_t room = 0) {
    if (n > detail::maxNodeLength) detail::nodeTooLong();
    const std::size_t bytes = bytesFor(std::max(n, room));
    const unsigned cls = detail::blockClass(bytes, alignof(ArrayNode));
    void* mem = detail::allocateNode(bytes, alignof(ArrayNode));
    auto* a = new (mem) ArrayNode(kind, kind == Kind::Full ? fullBitmap : bitmap, n, cls);
    std::uninitialized_fill_n(a->slots(), n, nullptr);
    return a;
  }
  static constexpr std::size_t bytesFor(std::size_t slots) noexcept {
    return sizeof(ArrayNode) + slots * sizeof(N*);
  }

  // Frees the storage without releasing the children (they have been moved elsewhere).
  static void freeShell(ArrayNode* a) noexcept {
    detail::freeNode(a, a->blockClass(), alignof(ArrayNode));
  }

  // Children the storage can hold.
  std::size_t capacity() const noexcept {
    const unsigned cls = this->blockClass();
    return cls == detail::unpooled ? this->length()
                                   : (detail::blockBytes(cls) - sizeof(ArrayNode)) / sizeof(N*);
  }
  // Cuts the array to its first n children in place (the others must be null or moved).
  void shrinkTo(std::size_t n) noexcept { this->setLength(n); }
  // Room for one more child in place.
  bool canGrow() const noexcept { return this->length() < capacity(); }
  // Makes slot i free by moving children i.. one up (requires canGrow()).
  void openSlot(std::size_t i) noexcept {
    N** s = slots();
    const std::size_t n = this->length();
    std::copy_backward(s + i, s + n, s + n + 1);
    s[i] = nullptr;
    this->setLength(n + 1);
  }
  // Removes slot i in place (its child has been dealt with); the storage keeps the slot as
  // room, so this always succeeds (true).
  bool closeSlot(std::size_t i) noexcept {
    N** s = slots();
    const std::size_t n = this->length();
    std::copy(s + i + 1, s + n, s + i);
    this->setLength(n - 1);
    return true;
  }
  // Makes the node a BitmapIndexed or a Full one (a Full node's bitmap is fullBitmap).
  void becomeKind(Kind k) noexcept {
    this->setKind(k);
    if (k == Kind::Full) bitmap = fullBitmap;
  }

 private:
  ArrayNode(Kind kind, Bitmap b, std::size_t n, unsigned cls) : N(kind, n, cls), bitmap(b) {}
};

// Builds a fresh inner node of n slots, each set once (a node taken over, or what a slot of
// another node holds, shared); the node is handed out by finish() once every slot is set, so
// no reader sees a half-made node. Until then the builder owns what it was given: a throw
// (or a builder dropped unfinished) releases it.
template <class K, class V>
class ArrayBuilder {
 public:
  using N = Node<K, V>;

  // kind BitmapIndexed or Full; storage for at least `room` slots.
  ArrayBuilder(Kind kind, Bitmap bitmap, std::size_t n, std::size_t room = 0)
      : node_(base::Ref<ArrayNode<K, V>>::adopt(ArrayNode<K, V>::make(kind, bitmap, n, room))) {}

  std::size_t size() const noexcept { return node_->length(); }

  // Slot i holds c (taken over).
  void set(std::size_t i, NodeRef<K, V> c) noexcept {
    assert(i < size() && !node_->slots()[i]);
    node_->slots()[i] = c.leak();
  }
  // Slot i holds what c holds (shared).
  void share(std::size_t i, Child<K, V> c) noexcept { set(i, c.share()); }
  // Slots to .. to+n-1 hold what slots from .. from+n-1 of a hold (shared). The children's
  // counts are fetched first, so that the cache misses of scattered children overlap
  // instead of waiting one after another behind each atomic increment.
  void shareRange(std::size_t to, const ArrayNode<K, V>* a, std::size_t from,
                  std::size_t n) noexcept {
    assert(to + n <= size() && from + n <= a->length());
    N* const* s = a->slots() + from;
    N** d = node_->slots() + to;
    for (std::size_t j = 0; j < n; ++j) __builtin_prefetch(s[j], 1);
    for (std::size_t j = 0; j < n; ++j) d[j] = retainNode(s[j]);
  }

  // The finished node.
  base::Ref<ArrayNode<K, V>> finishArray() && noexcept { return std::move(node_); }
  NodeRef<K, V> finish() && noexcept { return NodeRef<K, V>(std::move(node_)); }

 private:
  base::Ref<ArrayNode<K, V>> node_;
};

// Whether a key's hash is cheap enough to compute again wherever it is needed (integers,
// characters, enums and floating values: a multiply and a finaliser), so that a leaf of such a
// key stores no hash. Other keys keep the full hash beside the key, since their hash reads the
// whole key and the stored one lets walks compare hashes before they compare keys.
template <class K>
inline constexpr bool recomputesHash =
    std::is_integral_v<K> || std::is_enum_v<K> || std::is_floating_point_v<K>;

namespace detail {
// The hash a leaf keeps: the full hash, or nothing where it is recomputed from the key.
template <class K, bool Stored = !recomputesHash<K>>
struct LeafHash {
  Hash stored;
  Hash get(const K&) const noexcept { return stored; }
  bool matches(Hash h) const noexcept { return stored == h; }
};
template <class K>
struct LeafHash<K, false> {
  explicit LeafHash(Hash) noexcept {}
  Hash get(const K& k) const noexcept(noexcept(base::hash(k))) {
    return static_cast<Hash>(base::hash(k));
  }
  // Equal keys have equal hashes: the key comparison that follows decides alone.
  bool matches(Hash) const noexcept { return true; }
};
}  // namespace detail

template <class K, class V>
class LeafNode final : public Node<K, V> {
  [[no_unique_address]] detail::LeafHash<K> hash_;

 public:
  L<K, V> entry;

  // The full hash of the entry's key (stored, or computed again for keys that hash cheaply;
  // a leaf built by hand with another hash for such a key reads the key's own hash).
  Hash hash() const noexcept(noexcept(hash_.get(entry.key))) { return hash_.get(entry.key); }
  // False only when the entry's key certainly does not hash to h: a stored hash is compared,
  // a recomputed one is not (the key comparison that follows decides, as equal keys have
  // equal hashes).
  bool hashMayBe(Hash h) const noexcept { return hash_.matches(h); }

  static LeafNode* make(Hash h, K k, base::Lazy<V> v) {
    void* mem = detail::allocateNode(sizeof(LeafNode), alignof(LeafNode));
    try {
      return new (mem) LeafNode(h, std::move(k), std::move(v));
    } catch (...) {
      detail::freeNode(mem, blockCls(), alignof(LeafNode));
      throw;
    }
  }
  static LeafNode* make(Hash h, const L<K, V>& e) { return make(h, e.key, e.value); }
  static void free(LeafNode* l) noexcept {
    l->~LeafNode();
    detail::freeNode(l, blockCls(), alignof(LeafNode));
  }

 private:
  static constexpr unsigned blockCls() noexcept {
    return detail::blockClass(sizeof(LeafNode), alignof(LeafNode));
  }
  LeafNode(Hash h, K&& k, base::Lazy<V>&& v)
      : Node<K, V>(Kind::Leaf, 1, blockCls()), hash_{h}, entry{std::move(k), std::move(v)} {}
};

template <class K, class V>
class CollisionNode final : public Node<K, V> {
 public:
  using Entry = L<K, V>;

  Hash hash;

  std::span<const Entry> entries() const noexcept { return {slots(), this->length()}; }
  const Entry& entry(std::size_t i) const noexcept { return slots()[i]; }
  Entry* slots() noexcept {
    return std::launder(reinterpret_cast<Entry*>(reinterpret_cast<std::byte*>(this) + offset));
  }
  const Entry* slots() const noexcept {
    return std::launder(
        reinterpret_cast<const Entry*>(reinterpret_cast<const std::byte*>(this) + offset));
  }

  // A node of n entries, entry i made by fill(i, slot) (placement into slot). If a fill
  // throws, the entries made so far are destroyed and the storage freed.
  template <class Fill>
  static CollisionNode* build(Hash h, std::size_t n, Fill&& fill) {
    if (n > detail::maxNodeLength) detail::nodeTooLong();
    const unsigned cls = detail::blockClass(bytesFor(n), alignment);
    void* mem = detail::allocateNode(bytesFor(n), alignment);
    auto* c = new (mem) CollisionNode(h, cls);
    Entry* e = c->slots();
    std::size_t made = 0;
    try {
      for (; made < n; ++made) fill(made, e + made);
    } catch (...) {
      std::destroy_n(e, made);
      detail::freeNode(mem, cls, alignment);
      throw;
    }
    c->setLength(n);
    return c;
  }
  static CollisionNode* make(Hash h, std::span<const Entry> es) {
    return build(h, es.size(), [&](std::size_t i, Entry* p) { new (p) Entry(es[i]); });
  }

  // Entries the storage can hold.
  std::size_t capacity() const noexcept {
    const unsigned cls = this->blockClass();
    return cls == detail::unpooled ? this->length()
                                   : (detail::blockBytes(cls) - offset) / sizeof(Entry);
  }
  // Room for one more entry in place.
  bool canGrow() const noexcept { return this->length() < capacity(); }
  // Appends (k, v) in place (requires canGrow()); on failure nothing changes.
  void appendInPlace(K&& k, base::Lazy<V>&& v) {
    const std::size_t n = this->length();
    new (slots() + n) Entry{std::move(k), std::move(v)};
    this->setLength(n + 1);
  }
  // Removes entry i in place (always succeeds: true); requires entries that move without
  // throwing.
  bool closeSlot(std::size_t i) noexcept {
    Entry* e = slots();
    const std::size_t n = this->length();
    std::move(e + i + 1, e + n, e + i);
    std::destroy_at(e + n - 1);
    this->setLength(n - 1);
    return true;
  }
  // Destroys the entries and frees the storage.
  static void free(CollisionNode* c) noexcept {
    std::destroy_n(c->slots(), c->length());
    detail::freeNode(c, c->blockClass(), alignment);
  }

  static constexpr std::size_t alignment = alignof(Entry) > alignof(std::uint64_t)
                                               ? alignof(Entry)
                                               : alignof(std::uint64_t);
  static constexpr std::size_t offset =
      (sizeof(Node<K, V>) + sizeof(Hash) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
  static constexpr std::size_t bytesFor(std::size_t n) noexcept {
    return offset + n * sizeof(Entry);
  }

 private:
  CollisionNode(Hash h, unsigned cls) : Node<K, V>(Kind::Collision, 0, cls), hash(h) {}
};

template <class K, class V>
inline ArrayNode<K, V>* asArray(Node<K, V>* n) noexcept {
  return static_cast<ArrayNode<K, V>*>(n);
}
template <class K, class V>
inline const ArrayNode<K, V>* asArray(const Node<K, V>* n) noexcept {
  return static_cast<const ArrayNode<K, V>*>(n);
}
template <class K, class V>
inline LeafNode<K, V>* asLeaf(Node<K, V>* n) noexcept {
  return static_cast<LeafNode<K, V>*>(n);
}
template <class K, class V>
inline const LeafNode<K, V>* asLeaf(const Node<K, V>* n) noexcept {
  return static_cast<const LeafNode<K, V>*>(n);
}
template <class K, class V>
inline CollisionNode<K, V>* asCollision(Node<K, V>* n) noexcept {
  return static_cast<CollisionNode<K, V>*>(n);
}
template <class K, class V>
inline const CollisionNode<K, V>* asCollision(const Node<K, V>* n) noexcept {
  return static_cast<const CollisionNode<K, V>*>(n);
}

// The Leaf a child slot holds, read as a Leaf node's fields: the entry and its key's hash.
// `asLeaf(child)->entry` and `asLeaf(child)->hash()` read as they do on a LeafNode.
template <class K, class V>
class LeafView {
 public:
  explicit LeafView(const LeafNode<K, V>* l) noexcept : entry(l->entry), leaf_(l) {}

  const L<K, V>& entry;

  Hash hash() const noexcept(noexcept(std::declval<const LeafNode<K, V>&>().hash())) {
    return leaf_->hash();
  }
  bool hashMayBe(Hash h) const noexcept { return leaf_->hashMayBe(h); }
  // The node the entry lives in.
  const LeafNode<K, V>* node() const noexcept { return leaf_; }
  // An owning reference to a Leaf node of this entry.
  NodeRef<K, V> share() const noexcept {
    return NodeRef<K, V>::share(const_cast<LeafNode<K, V>*>(leaf_));
  }
  const LeafView* operator->() const noexcept { return this; }

 private:
  const LeafNode<K, V>* leaf_;
};

template <class K, class V>
inline LeafView<K, V> asLeaf(Child<K, V> c) noexcept {
  return LeafView<K, V>(asLeaf(c.node()));
}
template <class K, class V>
inline const ArrayNode<K, V>* asArray(Child<K, V> c) noexcept {
  return asArray(c.node());
}
template <class K, class V>
inline const CollisionNode<K, V>* asCollision(Child<K, V> c) noexcept {
  return asCollision(c.node());
}

template <class K, class V>
std::size_t Node<K, V>::storageBytes() const noexcept {
  const unsigned cls = blockClass();
  if (cls != detail::unpooled) return detail::blockBytes(cls);
  switch (kind()) {
    case Kind::BitmapIndexed:
    case Kind::Full:
      return ArrayNode<K, V>::bytesFor(length());
    case Kind::Leaf:
      return sizeof(LeafNode<K, V>);
    case Kind::Collision:
      return CollisionNode<K, V>::bytesFor(length());
    case Kind::Empty:
      break;
  }
  return 0;
}

template <class K, class V>
void Node<K, V>::destroyTree(Node* n, unsigned depth) noexcept {
  switch (n->kind()) {
    case Kind::BitmapIndexed:
    case Kind::Full: {
      auto* a = asArray(n);
      // The children are scattered: fetch all their counts before the atomic decrements.
      const std::span<Node* const> cs(a->slots(), a->length());
      for (Node* c : cs) __builtin_prefetch(c, 1);
      for (Node* c : cs) {
        if (!c || !dropRef(c)) continue;
        if (c->kind() == Kind::Leaf)
          LeafNode<K, V>::free(asLeaf(c));
        else if (depth < 16)
          destroyTree(c, depth + 1);
        else
          base::detail::destroyIteratively(c, &base::detail::destroyNode<Node>);
      }
      ArrayNode<K, V>::freeShell(a);
      return;
    }
    case Kind::Leaf:
      LeafNode<K, V>::free(asLeaf(n));
      return;
    case Kind::Collision:
      CollisionNode<K, V>::free(asCollision(n));
      return;
    case Kind::Empty:
      return;
  }
}

// True for Leaf and Collision nodes.
template <class K, class V>
inline bool isLeafOrCollision(const Node<K, V>* n) noexcept {
  const Kind k = kindOf(n);
  return k == Kind::Leaf || k == Kind::Collision;
}
template <class K, class V>
inline bool isLeafOrCollision(Child<K, V> c) noexcept {
  const Kind k = c.kind();
  return k == Kind::Leaf || k == Kind::Collision;
}

// ---------------------------------------------------------------------------------------
// Building nodes for code outside this module. Each returns a fresh node holding one
// reference; child slots of a fresh array node are null (Empty) until set.

template <class K, class V>
inline NodeRef<K, V> newLeaf(Hash h, K k, base::Lazy<V> v) {
  return NodeRef<K, V>::adopt(LeafNode<K, V>::make(h, std::move(k), std::move(v)));
}
template <class K, class V>
inline base::Ref<ArrayNode<K, V>> newBitmapIndexed(Bitmap b, std::size_t n) {
  return base::Ref<ArrayNode<K, V>>::adopt(ArrayNode<K, V>::make(Kind::BitmapIndexed, b, n));
}
template <class K, class V>
inline base::Ref<ArrayNode<K, V>> newFull() {
  return base::Ref<ArrayNode<K, V>>::adopt(
      ArrayNode<K, V>::make(Kind::Full, fullBitmap, static_cast<std::size_t>(maxChildren)));
}
template <class K, class V>
inline NodeRef<K, V> newCollision(Hash h, std::span<const L<K, V>> es) {
  return NodeRef<K, V>::adopt(CollisionNode<K, V>::make(h, es));
}

// ---------------------------------------------------------------------------------------
// The map handle.

template <class K, class V>
class HashMap;

// Walks the nodes below root depth first in trie order with an explicit stack (normal
// form has at most 13 inner levels; malformed deeper tries spill to the heap).
template <class K, class V>
class TrieCursor {
 public:
  using N = Node<K, V>;

  using C = Child<K, V>;

  TrieCursor() = default;
  explicit TrieCursor(const N* root) {
    if (root) push(root);
  }

  // The current Leaf or Collision, or Empty at the end. Advance with next().
  C current() const noexcept { return current_; }

  // Moves to the next Leaf or Collision in trie order; Empty at the end.
  C next() noexcept {
    current_ = C();
    while (depth_ > 0) {
      Frame& f = top();
      if (f.pos >= f.node->length()) {
        pop();
        continue;
      }
      const C c = asArray(f.node)->child(f.pos++);
      const Kind k = c.kind();
      if (k == Kind::Empty) continue;
      if (k == Kind::Leaf || k == Kind::Collision) return current_ = c;
      // Entering an inner node: fetch its children at once, so that the walk through
      // them waits on their loads together rather than on one after another.
      const auto* a = asArray(c);
      for (std::size_t i = 0; i < a->length(); ++i) __builtin_prefetch(a->slots()[i]);
      push(a);
    }
    return C();
  }
  // Starts the walk: the first Leaf or Collision.
  C first() noexcept {
    if (depth_ == 1 && isLeafOrCollision(top().node)) {
      const C n(top().node);
      pop();
      return current_ = n;
    }
    return next();
  }

 private:
  struct Frame {
    const N* node;
    std::size_t pos;
  };
  static constexpr std::size_t inlineFrames = 14;

  Frame& top() noexcept {
    return depth_ <= inlineFrames ? frames_[depth_ - 1] : spill_[depth_ - 1 - inlineFrames];
  }
  void push(const N* n) {
    if (depth_ < inlineFrames)
      frames_[depth_] = Frame{n, 0};
    else
      spill_.push_back(Frame{n, 0});
    ++depth_;
  }
  void pop() noexcept {
    if (depth_ > inlineFrames) spill_.pop_back();
    --depth_;
  }

  Frame frames_[inlineFrames];
  std::vector<Frame> spill_;
  std::size_t depth_ = 0;
  C current_;
};

// Calls fn(child) for every Leaf and Collision in trie order (a Child view each).
template <class K, class V, class F>
void forEachLeafOrCollision(const Node<K, V>* root, F&& fn) {
  TrieCursor<K, V> c(root);
  for (Child<K, V> n = c.first(); n; n = c.next()) fn(n);
}

// The number of entries of a Leaf (1) or a Collision.
template <class K, class V>
inline std::size_t entryCount(Child<K, V> c) noexcept {
  return c.kind() == Kind::Leaf ? 1 : asCollision(c)->length();
}

// Forward iterator over the entries of a map in trie order. It allocates nothing for a
// trie in normal form.
template <class K, class V>
class EntryIterator {
 public:
  using iterator_concept = std::forward_iterator_tag;
  using iterator_category = std::forward_iterator_tag;
  using value_type = L<K, V>;
  using difference_type = std::ptrdiff_t;
  using pointer = const L<K, V>*;
  using reference = const L<K, V>&;

  EntryIterator() = default;
  explicit EntryIterator(const Node<K, V>* root) : cursor_(root) { settle(cursor_.first()); }

  reference operator*() const noexcept { return *entry_; }
  pointer operator->() const noexcept { return entry_; }
  EntryIterator& operator++() {
    if (node_.kind() == Kind::Collision && ++pos_ < asCollision(node_)->length())
      entry_ = &asCollision(node_)->entry(pos_);
    else
      settle(cursor_.next());
    return *this;
  }
  EntryIterator operator++(int) {
    EntryIterator old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const EntryIterator& a, const EntryIterator& b) noexcept {
    return a.entry_ == b.entry_;
  }

 private:
  void settle(Child<K, V> n) {
    node_ = n;
    pos_ = 0;
    entry_ = nullptr;
    for (; node_; node_ = cursor_.next()) {
      if (node_.kind() == Kind::Leaf) {
        entry_ = &asLeaf(node_).entry;
        return;
      }
      if (asCollision(node_)->length() > 0) {  // an empty collision array holds no entry
        entry_ = &asCollision(node_)->entry(0);
        return;
      }
    }
  }

  TrieCursor<K, V> cursor_;
  Child<K, V> node_;
  std::size_t pos_ = 0;
  const L<K, V>* entry_ = nullptr;
};

template <class K, class V>
class HashMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = L<K, V>;
  using NodeType = Node<K, V>;
  using const_iterator = EntryIterator<K, V>;
  using iterator = const_iterator;

  // The empty map.
  HashMap() noexcept = default;
  explicit HashMap(NodeRef<K, V> root) noexcept : root_(std::move(root)) {}

  const NodeType* root() const noexcept { return root_.get(); }
  const NodeRef<K, V>& rootRef() const& noexcept { return root_; }
  NodeRef<K, V> rootRef() && noexcept { return std::move(root_); }

  const_iterator begin() const { return root_ ? const_iterator(root_.get()) : const_iterator(); }
  const_iterator end() const noexcept { return const_iterator(); }

 private:
  NodeRef<K, V> root_;
};

// The empty map, shared by every key and value type (the null root).
template <class K, class V>
inline HashMap<K, V> empty() noexcept {
  return HashMap<K, V>();
}

}  // namespace Data::HashMap::Internal

// "The very same map": the same root node.
template <class K, class V>
struct base::Identical<Data::HashMap::Internal::HashMap<K, V>> {
  static bool identical(const Data::HashMap::Internal::HashMap<K, V>& a,
                        const Data::HashMap::Internal::HashMap<K, V>& b) noexcept {
    return a.root() == b.root();
  }
};
