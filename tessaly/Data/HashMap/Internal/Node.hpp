// The nodes of the hash array mapped trie behind HashMap, and the map handle itself.
//
// This is the node layer of module Data.HashMap.Internal, kept in its own header so that
// the invariant checker (Debug.hpp) depends on it alone, and the operations (Core.hpp) build
// on it. The layout is stable:
//
//   Node<K, V>         header of every node: an atomic reference count and a 32-bit word
//                      holding the kind (bits 0-2), the class of the node's storage block
//                      (bits 3-8) and the length of the node's array (bits 9-31).
//   ArrayNode<K, V>    kinds BitmapIndexed and Full: a 32-bit bitmap and a 32-bit entry
//                      map (the slot of fragment f holds an entry inline when bit f is
//                      set; a subset of the bitmap), then the inline entries, then the
//                      child pointers, each array in fragment order. A Full node
//                      keeps bitmap == fullBitmap (lookups step through both kinds alike)
//                      and exactly 32 slots. Entries are inline only for keys that copy as
//                      plain bytes (storesInline); a slot may also point at a Leaf node.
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
#include <cstring>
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
// Every operation that places or finds a key hashes it here first: a key type without base's
// hashing table is refused here, with what is missing as the first error.
template <class K>
  requires(!base::HashableType<K>)
inline Hash hash(const K&) {
  static_assert(base::HashableType<K>,
                "a HashMap or HashSet key type needs a base::Hashable specialisation with "
                "static std::int64_t hashWithSalt(std::int64_t salt, const K& key) "
                "(std::hash is not used; see docs/tessaly.md)");
  return 0;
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

// Longest array a node can record (22 bits of its header word; the top bit marks an array
// node built by hand with bitmap bits above 31, see ArrayNode::fullBitmapWord).
inline constexpr std::size_t maxNodeLength = (std::size_t{1} << 22) - 1;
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
  std::size_t length() const noexcept { return (meta_ & ~wideFlag) >> 9; }
  // An array node built by hand with bitmap bits above 31 (see ArrayNode::fullBitmapWord).
  bool wide() const noexcept { return (meta_ & wideFlag) != 0; }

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
    meta_ = (meta_ & (0x1ffu | wideFlag)) | static_cast<std::uint32_t>(n << 9);
  }
  static constexpr std::uint32_t wideFlag = 0x80000000u;
  void setWide() noexcept { meta_ |= wideFlag; }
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
  if (n && Internal::dropRef(n))
    base::detail::destroyIteratively(n, &base::detail::destroyNode<Node<K, V>>);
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

// An entry held inline in its parent's array: the key's full hash where it is stored (see
// recomputesHash), then the entry, laid out as a Leaf node holds its own.
template <class K, class V>
struct InlineEntry {
  [[no_unique_address]] detail::LeafHash<K> hash_;
  L<K, V> entry;

  InlineEntry(Hash h, const L<K, V>& e) : hash_{h}, entry(e) {}
  InlineEntry(Hash h, K&& k, base::Lazy<V>&& v) : hash_{h}, entry{std::move(k), std::move(v)} {}

  Hash hash() const noexcept(noexcept(hash_.get(entry.key))) { return hash_.get(entry.key); }
  bool hashMayBe(Hash h) const noexcept { return hash_.matches(h); }
};

// Whether entries of a map with keys K are held inline in their parent (keys that copy as
// plain bytes: copying a path then copies bytes instead of taking a count on a leaf node).
// Other keys keep a Leaf node per entry.
template <class K, class V>
inline constexpr bool storesInline = std::is_trivially_copyable_v<K> &&
                                     alignof(InlineEntry<K, V>) <= 8 &&
                                     sizeof(InlineEntry<K, V>) % 8 == 0;

namespace detail {
// Whether entries copy as their bytes plus a count on a deferred value's cell: a key and an
// evaluated value that copy as plain bytes (an int64 map's entries, a set's elements). The
// copy of such an entry never throws.
template <class K, class V>
inline constexpr bool entryCopiesAsBytes = storesInline<K, V> && (std::is_trivially_copyable_v<V> ||
                                                                  base::lazyHoldsNoValue<V>);

// Copies the n entries from s into the raw storage d (no overlap). Entries that copy as bytes
// go over as their bytes, and a deferred value's cell then gets the count its copy holds (the
// bytes of base::Lazy are its evaluated value, or its cell pointer and form), instead of the
// copy constructor's branches on the value's form. Other entries are copied one by
// one; if a copy throws, those made are destroyed and the exception passes on.
template <class K, class V>
[[gnu::always_inline]] inline void copyEntries(InlineEntry<K, V>* d, const InlineEntry<K, V>* s,
                                               std::size_t n) {
  if constexpr (entryCopiesAsBytes<K, V>) {
    // An entry at a time at a constant size: moves in registers, no call into the C
    // library for the few entries a union copies at a time.
    using Cell = typename base::Lazy<V>::Cell;
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(static_cast<void*>(d + i), static_cast<const void*>(s + i), sizeof(*s));
      if (Cell* c = s[i].entry.value.cell()) (void)base::Ref<Cell>::share(c).leak();
    }
  } else {
    std::size_t made = 0;
    try {
      for (; made < n; ++made) new (d + made) InlineEntry<K, V>(s[made]);
    } catch (...) {
      std::destroy_n(d, made);
      throw;
    }
  }
}
}  // namespace detail

// One slot of an inner node as a reader sees it: Empty, a node of any kind, or an entry held
// inline (which reads as a Leaf). Every walk reads the children of an inner node through
// this view (kindOf, asLeaf, asArray, asCollision and isLeafOrCollision take it as they take
// a node pointer), so the walks do not depend on how a slot stores what it holds. A view is
// valid while the node it was read from lives. A node pointer converts to the view of a slot
// holding that node.
template <class K, class V>
class Child {
 public:
  using N = Node<K, V>;
  using E = InlineEntry<K, V>;

  constexpr Child() noexcept = default;
  constexpr Child(const N* n) noexcept : node_(n) {}  // implicit: a node is a child
  explicit constexpr Child(const E* e) noexcept : entry_(e) {}

  Kind kind() const noexcept {
    return inlineEntry() ? Kind::Leaf : node_ ? node_->kind() : Kind::Empty;
  }
  explicit operator bool() const noexcept { return node_ != nullptr || inlineEntry() != nullptr; }
  // The node held in the slot (null for Empty and for an entry held inline).
  const N* node() const noexcept { return node_; }
  // The entry held inline in the slot (null otherwise; always null, known at compile time,
  // for keys that do not store inline, so that the walks' tests on it fold away).
  const E* inlineEntry() const noexcept {
    if constexpr (storesInline<K, V>)
      return entry_;
    else
      return nullptr;
  }
  // An owning reference to what the slot holds (null for Empty); an entry held inline is
  // copied into a Leaf node of its own (which may throw).
  NodeRef<K, V> share() const;

  // The same slot contents (for a node: the very same node).
  friend bool operator==(Child a, Child b) noexcept {
    return a.node_ == b.node_ && a.entry_ == b.entry_;
  }

 private:
  const N* node_ = nullptr;
  const E* entry_ = nullptr;
};

template <class K, class V>
inline Kind kindOf(Child<K, V> c) noexcept {
  return c.kind();
}

namespace detail {
// The bit of slot i's fragment in bitmap b: the i-th lowest set bit, 0 when b has no more
// than i bits (the slots past fragment 31 of a node built by hand, which hold no entries).
// A step per slot below i: for readers that know only the slot (tests, the checker, the
// constructors); the walks carry the bit along instead.
constexpr Bitmap slotBit(Bitmap b, std::size_t i) noexcept {
  if (b == fullBitmap && i < 32) return Bitmap{1} << i;
  for (; i > 0 && b != 0; --i) b &= b - 1;
  return b & (~b + 1);
}
// The entries of entry map em held by slots before the slot of fragment bit `bit` (bit 0:
// a slot past every fragment of the entry map, so every entry is before it).
constexpr std::size_t entriesBelow(std::uint32_t em, Bitmap bit) noexcept {
  return static_cast<std::size_t>(popCount(em & (bit - 1)));
}
}  // namespace detail

// The slots of an inner node in fragment order, read as Child views.
template <class K, class V>
class ChildRange {
 public:
  using N = Node<K, V>;
  using E = InlineEntry<K, V>;
  // What both directions' iterators declare.
  struct Traits {
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::forward_iterator_tag;
    using value_type = Child<K, V>;
    using difference_type = std::ptrdiff_t;
  };
  class iterator : public Traits {
   public:
    iterator() = default;
    iterator(const E* e, N* const* p, std::uint32_t b, std::uint32_t m) noexcept
        : e_(e), p_(p), b_(b), m_(m) {}
    Child<K, V> operator*() const noexcept {
      return isEntry() ? Child<K, V>(e_) : Child<K, V>(*p_);
    }
    iterator& operator++() noexcept {
      if (isEntry())
        ++e_;
      else
        ++p_;
      b_ &= b_ - 1;
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(iterator a, iterator b) noexcept { return a.e_ == b.e_ && a.p_ == b.p_; }

   private:
    bool isEntry() const noexcept {
      if constexpr (storesInline<K, V>)
        return (m_ & b_ & (~b_ + 1)) != 0;
      else
        return false;
    }
    const E* e_ = nullptr;
    N* const* p_ = nullptr;
    std::uint32_t b_ = 0;  // the bitmap from this slot's fragment on (lowest bit: this slot)
    std::uint32_t m_ = 0;  // the entry map (by fragment)
  };

  // The slots from the last to the first, stepping through the bitmap from its top bit.
  class reverse_iterator : public Traits {
   public:
    reverse_iterator() = default;
    reverse_iterator(const E* e, N* const* p, std::uint32_t b, std::size_t extra,
                     std::uint32_t m) noexcept
        : e_(e), p_(p), b_(b), extra_(extra), m_(m) {}
    Child<K, V> operator*() const noexcept {
      return isEntry() ? Child<K, V>(e_ - 1) : Child<K, V>(p_[-1]);
    }
    reverse_iterator& operator++() noexcept {
      if (extra_ > 0) {
        --extra_;
        --p_;
        return *this;
      }
      if (isEntry())
        --e_;
      else
        --p_;
      b_ &= ~top();
      return *this;
    }
    reverse_iterator operator++(int) noexcept {
      reverse_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(reverse_iterator a, reverse_iterator b) noexcept {
      return a.e_ == b.e_ && a.p_ == b.p_;
    }

   private:
    std::uint32_t top() const noexcept {
      return b_ == 0 ? 0 : std::uint32_t{1} << (31 - std::countl_zero(b_));
    }
    bool isEntry() const noexcept {
      if constexpr (storesInline<K, V>)
        return extra_ == 0 && (m_ & top()) != 0;
      else
        return false;
    }
    const E* e_ = nullptr;   // one past the next entry
    N* const* p_ = nullptr;  // one past the next pointer
    std::uint32_t b_ = 0;    // the fragments of the slots not yet visited (highest: the next)
    std::size_t extra_ = 0;  // slots without a fragment below 32 still to visit (built by hand)
    std::uint32_t m_ = 0;    // the entry map (by fragment)
  };
  struct Reversed {
    reverse_iterator first, last;
    reverse_iterator begin() const noexcept { return first; }
    reverse_iterator end() const noexcept { return last; }
  };

  // es/ps: ne entries and np pointers; b: the bitmap; m: the entry map (a subset of b).
  ChildRange(const E* es, std::size_t ne, N* const* ps, std::size_t np, std::uint32_t b,
             std::uint32_t m) noexcept
      : es_(es), ne_(ne), ps_(ps), np_(np), b_(b), m_(m) {}
  iterator begin() const noexcept { return iterator(es_, ps_, b_, m_); }
  iterator end() const noexcept { return iterator(es_ + ne_, ps_ + np_, 0, m_); }
  // The iterator at slot i (a step per slot below i to find its fragment).
  iterator at(std::size_t i) const noexcept {
    if (!storesInline<K, V> || m_ == 0) return iterator(es_, ps_ + i, 0, 0);
    const Bitmap bit = detail::slotBit(b_, i);
    const std::size_t before = detail::entriesBelow(m_, bit);
    return iterator(es_ + before, ps_ + (i - before), static_cast<std::uint32_t>(b_ & ~(bit - 1)),
                    m_);
  }
  // The slots in reverse order, a step each (as the forward walk).
  Reversed reversed() const noexcept {
    std::uint32_t b = b_;
    auto bits = static_cast<std::size_t>(detail::popCount(b));
    for (; bits > size(); --bits) b &= ~(std::uint32_t{1} << (31 - std::countl_zero(b)));
    return {reverse_iterator(es_ + ne_, ps_ + np_, b, size() - bits, m_),
            reverse_iterator(es_, ps_, 0, 0, m_)};
  }
  std::size_t size() const noexcept { return ne_ + np_; }
  bool empty() const noexcept { return size() == 0; }
  // Slot i (a step per slot below i; walks go through the iterators).
  Child<K, V> operator[](std::size_t i) const noexcept { return *at(i); }

 private:
  const E* es_;
  std::size_t ne_;
  N* const* ps_;
  std::size_t np_;
  std::uint32_t b_;
  std::uint32_t m_;
};

// BitmapIndexed and Full nodes: a 16-byte header (count, meta word, bitmap, entry map), the
// entries held inline, then the child pointers, each array in fragment order. Room is
// counted in bytes and serves either array.
//
// The entry map is indexed by fragment, as the bitmap is: for the slot of fragment bit
// `bit`, (entryMap & bit) says whether it holds an entry, popcount(entryMap & (bit - 1)) is
// the entry's index and popcount((bitmap & ~entryMap) & (bit - 1)) the pointer's. Neither
// depends on the slot's rank, so a lookup reads its slot without waiting on that count.
// Helpers that also take the slot index i use i - (entries below) for the pointer's index,
// which holds for the slots past fragment 31 of a node built by hand too.
template <class K, class V>
class ArrayNode final : public Node<K, V> {
 public:
  using N = Node<K, V>;
  using E = InlineEntry<K, V>;

  // The fragments present (BitmapIndexed); fullBitmap for a Full node.
  std::uint32_t bitmap;
  // Bit f set: the slot of fragment f holds an entry inline (bits of the bitmap only).
  // Always 0 for keys that do not store inline.
  std::uint32_t entryMap = 0;

  // The bitmap with bits above 31 of a node built by hand (Internal constructors given such
  // a bitmap; the checker reports them). Nodes of the trie's own operations never have any.
  // The high word sits after the entries and pointers; such a node is never changed in place
  // (the walks that edit in place copy it, as they copy a shared node).
  Bitmap fullBitmapWord() const noexcept {
    if (!this->wide()) return bitmap;
    Bitmap high;
    std::memcpy(&high, bytes() + headerBytes + usedBytes(), sizeof high);
    return high << 32 | bitmap;
  }

  // The entry map as the walks read it: 0, known at compile time, for keys that do not store
  // inline (their tests on it then fold away).
  std::uint32_t inlineMap() const noexcept {
    if constexpr (storesInline<K, V>)
      return entryMap;
    else
      return 0;
  }
  std::size_t entryCount() const noexcept {
    if constexpr (storesInline<K, V>)
      return static_cast<std::size_t>(detail::popCount(entryMap));
    else
      return 0;
  }
  std::size_t pointerCount() const noexcept { return this->length() - entryCount(); }
  // Whether the slot of fragment bit `bit` holds an entry inline.
  bool isEntryBit(Bitmap bit) const noexcept { return (inlineMap() & bit) != 0; }
  // Entries held inline before the slot of fragment bit `bit` (bit 0: all of them).
  std::size_t entriesBelow(Bitmap bit) const noexcept {
    return detail::entriesBelow(inlineMap(), bit);
  }

  // The slots in fragment order, as views.
  ChildRange<K, V> children() const noexcept {
    const std::size_t ne = entryCount();
    return {entries(), ne, pointers(), this->length() - ne, bitmap, inlineMap()};
  }
  // Slot i, whose fragment bit is `bit`.
  [[gnu::always_inline]] Child<K, V> child(std::size_t i, Bitmap bit) const noexcept {
    if (inlineMap() == 0) return Child<K, V>(pointersOnly()[i]);
    const std::size_t before = entriesBelow(bit);
    return isEntryBit(bit) ? Child<K, V>(entries() + before) : Child<K, V>(pointers()[i - before]);
  }
  // Slot i, its fragment found from the bitmap (a step per slot below i; walks that know
  // the fragment pass its bit).
  Child<K, V> child(std::size_t i) const noexcept {
    if (inlineMap() == 0) return Child<K, V>(pointersOnly()[i]);
    return child(i, detail::slotBit(bitmap, i));
  }
  // The storage of the entries and of the child pointers, each in slot order.
  E* entries() noexcept { return std::launder(reinterpret_cast<E*>(bytes() + headerBytes)); }
  const E* entries() const noexcept {
    return std::launder(reinterpret_cast<const E*>(bytes() + headerBytes));
  }
  N** pointers() noexcept {
    return std::launder(reinterpret_cast<N**>(bytes() + headerBytes + entryCount() * sizeof(E)));
  }
  N* const* pointers() const noexcept {
    return std::launder(
        reinterpret_cast<N* const*>(bytes() + headerBytes + entryCount() * sizeof(E)));
  }

  // The pointers of a node that holds no entries (entryMap == 0), without counting them.
  N* const* pointersOnly() const noexcept {
    assert(entryMap == 0);
    return std::launder(reinterpret_cast<N* const*>(bytes() + headerBytes));
  }

  // Replaces the child of slot i, which holds a pointer (the old child is released). The
  // slot's fragment is found from the bitmap where the node holds entries.
  void setChild(std::size_t i, NodeRef<K, V> c) noexcept {
    const Bitmap bit = inlineMap() == 0 ? 0 : detail::slotBit(bitmap, i);
    assert(!isEntryBit(bit));
    N*& p = pointers()[i - entriesBelow(bit)];
    N* old = p;
    p = c.leak();
    Internal::releaseNode(old);
  }

  // A fresh node of n null child pointers and no entries (with storage for at least `room`
  // slots); kind BitmapIndexed or Full. A bitmap with bits above 31 (only a node built by
  // hand has one) is kept in a word after the pointers.
  static ArrayNode* make(Kind kind, Bitmap bitmap, std::size_t n, std::size_t room = 0) {
    if (n > detail::maxNodeLength) detail::nodeTooLong();
    const bool wide = kind != Kind::Full && bitmap > fullBitmap;
    ArrayNode* a = allocate(kind, static_cast<std::uint32_t>(bitmap), 0, n,
                            std::max(n, room) * sizeof(N*) + (wide ? sizeof(Bitmap) : 0));
    std::uninitialized_fill_n(a->pointerStorage(0), n, nullptr);
    if (wide) a->setHighWord(bitmap);
    return a;
  }
  // Keeps the bits above 31 of `bitmap` after the slots (their storage allotted; see
  // fullBitmapWord).
  void setHighWord(Bitmap b) noexcept {
    this->setWide();
    const Bitmap high = b >> 32;
    std::memcpy(bytes() + headerBytes + usedBytes(), &high, sizeof high);
  }
  // Raw storage for a node of n slots, the entry map given, with `payload` bytes after the
  // header (at least what the slots take); the caller constructs the entries and writes the
  // pointers before anything reads them.
  [[gnu::always_inline]] static ArrayNode* allocate(Kind kind, std::uint32_t bitmap,
                                                    std::uint32_t entryMap, std::size_t n,
                                                    std::size_t payload) {
    const std::size_t bytes = headerBytes + payload;
    const unsigned cls = detail::blockClass(bytes, alignof(ArrayNode));
    void* mem = detail::allocateNode(bytes, alignof(ArrayNode));
    return new (mem)
        ArrayNode(kind, kind == Kind::Full ? std::uint32_t{0xffffffff} : bitmap, entryMap, n, cls);
  }
  // Bytes after the header for ne entries and np pointers.
  static constexpr std::size_t payloadFor(std::size_t ne, std::size_t np) noexcept {
    return ne * sizeof(E) + np * sizeof(N*);
  }
  static constexpr std::size_t bytesFor(std::size_t slots) noexcept {
    return headerBytes + slots * sizeof(N*);
  }
  // The bytes the node's slots take (entries and pointers).
  std::size_t usedBytes() const noexcept { return payloadFor(entryCount(), pointerCount()); }

  // Frees the storage without releasing the children or destroying the entries (they have
  // been moved elsewhere or destroyed).
  static void freeShell(ArrayNode* a) noexcept {
    detail::freeNode(a, a->blockClass(), alignof(ArrayNode));
  }

  // The bytes after the header that the storage holds.
  std::size_t capacityBytes() const noexcept {
    const unsigned cls = this->blockClass();
    return cls == detail::unpooled ? usedBytes() : detail::blockBytes(cls) - headerBytes;
  }
  // Child pointers the storage can hold with the entries it holds.
  std::size_t capacity() const noexcept {
    return entryCount() + (capacityBytes() - entryCount() * sizeof(E)) / sizeof(N*);
  }
  // Cuts the array to its first n slots in place (the others must be null pointers).
  void shrinkTo(std::size_t n) noexcept {
    assert(entriesBelow(detail::slotBit(bitmap, n)) == entryCount());
    this->setLength(n);
  }
  // Room for one more child pointer in place.
  bool canGrow() const noexcept { return usedBytes() + sizeof(N*) <= capacityBytes(); }
  // Room for one more entry in place.
  bool canGrowEntry() const noexcept { return usedBytes() + sizeof(E) <= capacityBytes(); }
  // Makes slot i, of a fragment bit `bit` not yet in the bitmap, a free (null) pointer slot
  // by moving the pointers of slots i.. one up (requires canGrow()). The caller sets the
  // bit in the bitmap; the entry map does not change.
  void openSlot(std::size_t i, Bitmap bit) noexcept {
    const std::size_t n = this->length();
    N** p = pointers();
    const std::size_t pi = i - entriesBelow(bit);
    const std::size_t np = n - entryCount();
    std::copy_backward(p + pi, p + np, p + np + 1);
    p[pi] = nullptr;
    this->setLength(n + 1);
  }
  // Removes pointer slot i (fragment bit `bit`; 0 for a slot past every entry) in place
  // (its child has been dealt with); the storage keeps the bytes as room, so this always
  // succeeds (true). The caller clears the bit in the bitmap.
  bool closeSlot(std::size_t i, Bitmap bit) noexcept {
    assert(!isEntryBit(bit));
    const std::size_t n = this->length();
    N** p = pointers();
    const std::size_t pi = i - entriesBelow(bit);
    std::copy(p + pi + 1, p + (n - entryCount()), p + pi);
    this->setLength(n - 1);
    return true;
  }
  // Makes the node a BitmapIndexed or a Full one (a Full node's bitmap is fullBitmap).
  void becomeKind(Kind k) noexcept {
    this->setKind(k);
    if (k == Kind::Full) bitmap = 0xffffffff;
  }
  // Sets the number of slots of a node held alone whose slots have been rearranged.
  void setLengthInPlace(std::size_t n) noexcept { this->setLength(n); }

  static constexpr std::size_t headerBytes = 16;

  // Storage of entries and pointers for code that constructs them (no object there yet).
  E* entryStorage() noexcept { return reinterpret_cast<E*>(bytes() + headerBytes); }
  N** pointerStorage(std::size_t ne) noexcept {
    return reinterpret_cast<N**>(bytes() + headerBytes + ne * sizeof(E));
  }

 private:
  std::byte* bytes() noexcept { return reinterpret_cast<std::byte*>(this); }
  const std::byte* bytes() const noexcept { return reinterpret_cast<const std::byte*>(this); }
  ArrayNode(Kind kind, std::uint32_t b, std::uint32_t m, std::size_t n, unsigned cls)
      : N(kind, n, cls), bitmap(b), entryMap(m) {}
};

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
  explicit LeafView(const InlineEntry<K, V>* e) noexcept : entry(e->entry), inline_(e) {}

  const L<K, V>& entry;

  [[gnu::always_inline]] Hash hash() const
      noexcept(noexcept(std::declval<const LeafNode<K, V>&>().hash())) {
    if constexpr (storesInline<K, V>)
      return leaf_ ? leaf_->hash() : inline_->hash();
    else
      return leaf_->hash();
  }
  bool hashMayBe(Hash h) const noexcept {
    if constexpr (storesInline<K, V>)
      return leaf_ ? leaf_->hashMayBe(h) : inline_->hashMayBe(h);
    else
      return leaf_->hashMayBe(h);
  }
  // The Leaf node the entry lives in (null for an entry held inline in its parent).
  const LeafNode<K, V>* node() const noexcept { return leaf_; }
  // The entry held inline (null for a Leaf node).
  const InlineEntry<K, V>* inlineEntry() const noexcept { return inline_; }
  // An owning reference to a Leaf node of this entry (for an entry held inline, a new Leaf
  // node holding a copy of it, which may throw).
  NodeRef<K, V> share() const {
    if (leaf_) return NodeRef<K, V>::share(const_cast<LeafNode<K, V>*>(leaf_));
    return NodeRef<K, V>::adopt(LeafNode<K, V>::make(inline_->hash(), inline_->entry));
  }
  // The view of the slot (for a Leaf node: the node).
  Child<K, V> child() const noexcept { return leaf_ ? Child<K, V>(leaf_) : Child<K, V>(inline_); }
  const LeafView* operator->() const noexcept { return this; }

 private:
  const LeafNode<K, V>* leaf_ = nullptr;
  const InlineEntry<K, V>* inline_ = nullptr;
};

template <class K, class V>
inline LeafView<K, V> asLeaf(Child<K, V> c) noexcept {
  if (c.inlineEntry()) return LeafView<K, V>(c.inlineEntry());
  return LeafView<K, V>(Internal::asLeaf(c.node()));
}
template <class K, class V>
NodeRef<K, V> Child<K, V>::share() const {
  if (inlineEntry())
    return NodeRef<K, V>::adopt(LeafNode<K, V>::make(entry_->hash(), entry_->entry));
  return NodeRef<K, V>::share(const_cast<N*>(node_));
}
template <class K, class V>
inline const ArrayNode<K, V>* asArray(Child<K, V> c) noexcept {
  return Internal::asArray(c.node());
}
template <class K, class V>
inline const CollisionNode<K, V>* asCollision(Child<K, V> c) noexcept {
  return Internal::asCollision(c.node());
}

// Builds a fresh inner node of n slots, each set once (a node taken over, or what a slot of
// another node holds, shared); the node is laid out and handed out by finish() once every
// slot is set, so no reader sees a half-made node. Where entries are held inline, a Leaf
// node set or shared into a slot and an entry shared from another node's slot become an
// inline entry of the new node (copied). Until finish() the builder owns what it was given:
// a throw (or a builder dropped unfinished) releases it. Slots are set by index: slot i is
// the bitmap's i-th fragment, which finish() reads off the bitmap in the one pass that lays
// the node out (every caller fills the slots in fragment order from a bitmap it holds).
template <class K, class V>
class ArrayBuilder {
 public:
  using N = Node<K, V>;
  using E = InlineEntry<K, V>;

  // kind BitmapIndexed or Full; storage for at least `room` child pointers' bytes.
  ArrayBuilder(Kind kind, Bitmap bitmap, std::size_t n, std::size_t room = 0)
      : kind_(kind), bitmap_(bitmap), n_(n), room_(room) {
    if (n > inlineSlots) big_.resize(n);
  }
  ArrayBuilder(const ArrayBuilder&) = delete;
  ArrayBuilder& operator=(const ArrayBuilder&) = delete;
  ~ArrayBuilder() {
    Pending* p = pending();
    for (std::size_t i = 0; i < n_; ++i) Internal::releaseNode(p[i].node);
  }

  std::size_t size() const noexcept { return n_; }

  // Slot i holds c (taken over).
  void set(std::size_t i, NodeRef<K, V> c) noexcept {
    assert(i < size() && !pending()[i].node && !pending()[i].entry);
    pending()[i].node = c.leak();
  }
  // Slot i holds what c holds (shared; an inline entry is copied when the node is laid out,
  // from c's node, which must live until then).
  void share(std::size_t i, Child<K, V> c) noexcept {
    assert(i < size());
    if (c.inlineEntry())
      pending()[i].entry = c.inlineEntry();
    else
      pending()[i].node = Internal::retainNode(const_cast<N*>(c.node()));
  }
  // Slots to .. to+n-1 hold what slots from .. from+n-1 of a hold (shared). The children's
  // counts are fetched first, so that the cache misses of scattered children overlap
  // instead of waiting one after another behind each atomic increment.
  void shareRange(std::size_t to, const ArrayNode<K, V>* a, std::size_t from,
                  std::size_t n) noexcept {
    assert(to + n <= size() && from + n <= a->length());
    const auto start = a->children().at(from);
    auto it = start;
    for (std::size_t j = 0; j < n; ++j, ++it) __builtin_prefetch((*it).node(), 1);
    it = start;
    for (std::size_t j = 0; j < n; ++j, ++it) share(to + j, *it);
  }

  // The finished node (laying it out may throw: an entry's copy, the allocation). Slot i
  // gets the i-th fragment of the bitmap, in one pass over both; a slot without a fragment
  // below 32 (a node built by hand) keeps a pointer.
  base::Ref<ArrayNode<K, V>> finishArray() && {
    Pending* p = pending();
    std::uint32_t m = 0;      // the entry map, by fragment
    std::uint32_t slots = 0;  // the same entries by slot (slots past 31 hold no entry)
    std::size_t ne = 0;
    if constexpr (storesInline<K, V>) {
      auto rest = static_cast<std::uint32_t>(bitmap_);
      for (std::size_t i = 0; i < n_ && rest != 0; ++i, rest &= rest - 1) {
        if (p[i].entry || (p[i].node && p[i].node->kind() == Kind::Leaf)) {
          m |= rest & (~rest + 1);
          slots |= std::uint32_t{1} << i;
          ++ne;
        }
      }
    }
    const std::size_t np = n_ - ne;
    const bool wide = kind_ != Kind::Full && bitmap_ > fullBitmap;  // built by hand
    const std::size_t payload = std::max(ArrayNode<K, V>::payloadFor(ne, np), room_ * sizeof(N*)) +
                                (wide ? sizeof(Bitmap) : 0);
    ArrayNode<K, V>* a =
        ArrayNode<K, V>::allocate(kind_, static_cast<std::uint32_t>(bitmap_), m, n_, payload);
    E* es = a->entryStorage();
    std::size_t made = 0;
    try {
      for (std::size_t i = 0; i < n_ && made < ne; ++i) {
        if (!(slots >> i & 1u)) continue;
        if (p[i].entry) {
          new (es + made) E(*p[i].entry);
        } else {
          const auto* l = static_cast<const LeafNode<K, V>*>(p[i].node);
          new (es + made) E(l->hash(), l->entry);
        }
        ++made;
      }
    } catch (...) {
      std::destroy_n(es, made);
      ArrayNode<K, V>::freeShell(a);
      throw;
    }
    N** ps = a->pointerStorage(ne);
    for (std::size_t i = 0; i < n_; ++i) {
      if (i < 32 && (slots >> i & 1u)) {
        Internal::releaseNode(p[i].node);  // a Leaf node taken apart (null for a shared entry)
      } else {
        new (ps++) N*(p[i].node);
      }
      p[i].node = nullptr;
    }
    if (wide) a->setHighWord(bitmap_);
    return base::Ref<ArrayNode<K, V>>::adopt(a);
  }
  NodeRef<K, V> finish() && { return NodeRef<K, V>(std::move(*this).finishArray()); }

 private:
  struct Pending {
    N* node = nullptr;         // owned
    const E* entry = nullptr;  // shared: copied when the node is laid out
  };
  static constexpr std::size_t inlineSlots = 32;
  Pending* pending() noexcept { return n_ > inlineSlots ? big_.data() : small_; }

  Kind kind_;
  Bitmap bitmap_;
  std::size_t n_;
  std::size_t room_;
  Pending small_[inlineSlots];
  std::vector<Pending> big_;
};

// A node of bitmap b whose slots of the entry map em (bits of b) hold entries, allocated at
// its exact size and filled in one pass per array: entry(d, bit) constructs the entry of
// fragment bit `bit` at d (it may throw: the entries made are destroyed and the block freed),
// then pointer(bit) gives the node of each other fragment, owned by the new node (asked only
// once every entry is made, so that nothing is handed over before the last throw).
template <class K, class V, class MakeEntry, class TakePointer>
[[gnu::always_inline]] inline NodeRef<K, V> layOut(std::uint32_t b, std::uint32_t em,
                                                   MakeEntry&& entry, TakePointer&& pointer) {
  using E = InlineEntry<K, V>;
  const auto n = static_cast<std::size_t>(detail::popCount(b));
  const auto ne = static_cast<std::size_t>(detail::popCount(em));
  ArrayNode<K, V>* r = ArrayNode<K, V>::allocate(b == fullBitmap ? Kind::Full : Kind::BitmapIndexed,
                                                 b, em, n, ArrayNode<K, V>::payloadFor(ne, n - ne));
  E* d = r->entryStorage();
  std::size_t made = 0;
  try {
    for (std::uint32_t rest = em; rest != 0; rest &= rest - 1, ++made)
      entry(d + made, rest & (~rest + 1));
  } catch (...) {
    std::destroy_n(d, made);
    ArrayNode<K, V>::freeShell(r);
    throw;
  }
  Node<K, V>** q = r->pointerStorage(ne);
  for (std::uint32_t rest = b & ~em; rest != 0; rest &= rest - 1)
    *q++ = pointer(rest & (~rest + 1));
  return NodeRef<K, V>::adopt(r);
}

template <class K, class V>
std::size_t Node<K, V>::storageBytes() const noexcept {
  const unsigned cls = blockClass();
  if (cls != detail::unpooled) return detail::blockBytes(cls);
  switch (kind()) {
    case Kind::BitmapIndexed:
    case Kind::Full:
      return ArrayNode<K, V>::headerBytes + static_cast<const ArrayNode<K, V>*>(this)->usedBytes();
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
      auto* a = Internal::asArray(n);
      std::destroy_n(a->entries(), a->entryCount());
      // The children are scattered: fetch all their counts before the atomic decrements.
      const std::span<Node* const> cs(a->pointers(), a->pointerCount());
      for (Node* c : cs) __builtin_prefetch(c, 1);
      for (Node* c : cs) {
        if (!c || !Internal::dropRef(c)) continue;
        if (c->kind() == Kind::Leaf)
          LeafNode<K, V>::free(Internal::asLeaf(c));
        else if (depth < 16)
          destroyTree(c, depth + 1);
        else
          base::detail::destroyIteratively(c, &base::detail::destroyNode<Node>);
      }
      ArrayNode<K, V>::freeShell(a);
      return;
    }
    case Kind::Leaf:
      LeafNode<K, V>::free(Internal::asLeaf(n));
      return;
    case Kind::Collision:
      CollisionNode<K, V>::free(Internal::asCollision(n));
      return;
    case Kind::Empty:
      return;
  }
}

// True for Leaf and Collision nodes.
template <class K, class V>
inline bool isLeafOrCollision(const Node<K, V>* n) noexcept {
  const Kind k = Internal::kindOf(n);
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
  using E = InlineEntry<K, V>;
  using C = Child<K, V>;

  TrieCursor() = default;
  explicit TrieCursor(const N* root) {
    if (Internal::isLeafOrCollision(root))
      root_ = root;
    else if (root)
      push(Internal::asArray(root));
  }

  // The current Leaf or Collision, or Empty at the end. Advance with next().
  C current() const noexcept { return current_; }

  // Moves to the next Leaf or Collision in trie order; Empty at the end.
  C next() noexcept {
    root_ = nullptr;
    while (depth_ > 0)
      if (const C c = step()) return current_ = c;
    return current_ = C();
  }
  // Starts the walk: the first Leaf or Collision.
  C first() noexcept {
    if (root_) {
      const C n(root_);
      root_ = nullptr;
      return current_ = n;
    }
    return next();
  }
  // The entry of the next slot when that slot holds an entry inline in the node being
  // walked (the cursor moves past it), else null (the cursor does not move). The entry
  // iterator's common step: it does not record the entry as current().
  const E* nextInlineEntry() noexcept {
    if constexpr (storesInline<K, V>) {
      if (depth_ - 1 >= inlineFrames) return nullptr;  // at the end, or deeper than normal form
      Frame& f = frames_[depth_ - 1];
      const std::uint32_t low = f.b & (~f.b + 1);
      if ((f.m & low) == 0) return nullptr;
      f.b ^= low;
      const E* e = f.e++;
      if (e == nullptr) __builtin_unreachable();  // a frame with an entry left has entries
      return e;
    } else {
      return nullptr;
    }
  }
  // One step of the walk (not at the end): past the next slot of the node being walked, or
  // out of that node when it has no slot left. A slot that holds an inner node is entered.
  // Gives what the slot holds when it is a Leaf, a Collision or an entry, else Empty. It
  // does not record it as current().
  C step() noexcept {
    Frame& f = top();
    const N* n;
    if (f.b != 0) {
      const std::uint32_t low = f.b & (~f.b + 1);
      f.b ^= low;
      if constexpr (storesInline<K, V>) {
        if (f.m & low) return C(f.e++);
      }
      n = *f.p++;
    } else if (f.extra != 0) {
      --f.extra;
      n = *f.p++;
    } else {
      pop();
      return C();
    }
    const Kind k = Internal::kindOf(n);
    if (k == Kind::BitmapIndexed || k == Kind::Full) {
      push(Internal::asArray(n));
      return C();
    }
    return C(n);
  }
  // Whether no slot is left to step through (a Leaf or Collision root is first()'s).
  bool done() const noexcept { return depth_ == 0; }

 private:
  // An inner node being walked: its next entry and next pointer, the fragments of the slots
  // not yet visited (lowest: the next slot), the entry map, and the slots without a
  // fragment below 32 left after them (a node built by hand).
  struct Frame {
    const E* e = nullptr;
    N* const* p = nullptr;
    std::uint32_t b = 0;
    std::uint32_t m = 0;
    std::uint32_t extra = 0;
  };
  static constexpr std::size_t inlineFrames = 14;

  Frame& top() noexcept {
    return depth_ <= inlineFrames ? frames_[depth_ - 1] : spill_[depth_ - 1 - inlineFrames];
  }
  // Enters an inner node. Its children are fetched at once, so that the walk through them
  // waits on their loads together rather than on one after another.
  void push(const ArrayNode<K, V>* a) {
    const std::size_t n = a->length();
    const E* es = a->entries();
    const std::size_t ne = a->entryCount();
    N* const* ps = std::launder(reinterpret_cast<N* const*>(es + ne));
    for (N* const p : std::span<N* const>(ps, n - ne)) __builtin_prefetch(p);
    Frame& f = depth_ < inlineFrames ? frames_[depth_] : spill_.emplace_back();
    ++depth_;
    f.e = es;
    f.p = ps;
    f.b = a->bitmap;
    f.m = a->inlineMap();
    f.extra = 0;
    // Slots and fragments below 32 agree but for nodes built by hand: more slots (those
    // past fragment 31) or fewer (the bitmap's lowest fragments name them).
    if (const auto bits = static_cast<std::size_t>(detail::popCount(f.b)); bits < n)
      f.extra = static_cast<std::uint32_t>(n - bits);
    else
      for (std::size_t i = bits; i > n; --i)
        f.b &= ~(std::uint32_t{1} << (31 - std::countl_zero(f.b)));
  }
  void pop() noexcept {
    if (depth_ > inlineFrames) spill_.pop_back();
    --depth_;
  }

  Frame frames_[inlineFrames];
  std::vector<Frame> spill_;
  std::size_t depth_ = 0;
  const N* root_ = nullptr;  // a Leaf or Collision root, until first() hands it out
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
  return c.kind() == Kind::Leaf ? 1 : Internal::asCollision(c)->length();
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
  explicit EntryIterator(const Node<K, V>* root) : cursor_(root) {
    if (!Internal::isLeafOrCollision(root) || !settle(cursor_.first())) advance();
  }

  reference operator*() const noexcept { return *entry_; }
  pointer operator->() const noexcept { return entry_; }
  EntryIterator& operator++() {
    if (coll_) {
      if (++pos_ < coll_->length()) {
        entry_ = &coll_->entry(pos_);
        return *this;
      }
      coll_ = nullptr;
    }
    advance();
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
  // Moves to the next entry after the cursor's position (the end when there is none); no
  // collision node is being walked (coll_ null). An entry held inline in the node being
  // walked is the common step; the cursor's steps enter and leave nodes and hand out the
  // other entries.
  void advance() {
    for (;;) {
      if (const auto* e = cursor_.nextInlineEntry()) {
        entry_ = &e->entry;
        return;
      }
      if (cursor_.done()) {
        entry_ = nullptr;
        return;
      }
      if (const Child<K, V> n = cursor_.step(); n && settle(n)) return;
    }
  }
  // Settles on the first entry of n (not Empty); false for a collision node without
  // entries. Keeps no Child view (two words written and read back as one would stall the
  // loop on store forwarding): the entry, and the collision node while its entries are
  // walked.
  bool settle(Child<K, V> n) noexcept {
    if (const auto* e = n.inlineEntry()) {
      entry_ = &e->entry;
      return true;
    }
    const Node<K, V>* node = n.node();
    if (node->kind() == Kind::Leaf) {
      entry_ = &Internal::asLeaf(node)->entry;
      return true;
    }
    const auto* c = Internal::asCollision(node);
    if (c->length() == 0) return false;  // an empty collision array holds no entry
    coll_ = c;
    pos_ = 0;
    entry_ = &c->entry(0);
    return true;
  }

  TrieCursor<K, V> cursor_;
  const CollisionNode<K, V>* coll_ = nullptr;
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
