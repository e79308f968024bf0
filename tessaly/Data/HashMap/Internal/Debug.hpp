// Module Data.HashMap.Internal.Debug: the checker of the trie's normal form. valid(m)
// reports the first broken invariant, in depth-first trie order, with the path of hash
// bits that leads to the node breaking it. A diagnostic aid for tests; it changes nothing.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Data/HashMap/Internal/Node.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Show.hpp"

namespace Data::HashMap::Internal::Debug {

// The hash bits fixed by the path from the root: the fragment taken at level i occupies
// bits 5i to 5i + 4; lengthInBits counts them.
struct SubHashPath {
  // Bits at and above lengthInBits stay zero, which the masked comparison in valid relies on.
  // Fragment 3 at the root and then fragment 2 give 3 | (2 << 5) = 67 with lengthInBits 10.
  std::uint64_t partialHash = 0;
  // Grows by bitsPerSubkey per level and is not capped, so it can pass 64 in a trie that is too
  // deep.
  std::int64_t lengthInBits = 0;
  friend bool operator==(const SubHashPath&, const SubHashPath&) = default;
};

// The invariants, in their declared order.
struct INV1_internal_Empty {
  friend bool operator==(const INV1_internal_Empty&, const INV1_internal_Empty&) = default;
};
struct INV2_Bitmap_unexpected_1_bits {
  Bitmap bitmap;
  friend bool operator==(const INV2_Bitmap_unexpected_1_bits&,
                         const INV2_Bitmap_unexpected_1_bits&) = default;
};
// A BitmapIndexed node must have 1 to 31 children; a node with every slot taken has to be of kind
// Full.
struct INV3_bad_BitmapIndexed_size {
  std::int64_t length;
  friend bool operator==(const INV3_bad_BitmapIndexed_size&,
                         const INV3_bad_BitmapIndexed_size&) = default;
};
// Carries both numbers because either one may be the wrong one.
struct INV4_bitmap_array_size_mismatch {
  Bitmap bitmap;
  std::int64_t length;
  friend bool operator==(const INV4_bitmap_array_size_mismatch&,
                         const INV4_bitmap_array_size_mismatch&) = default;
};
// A lone leaf or collision belongs directly in the parent's slot. A lone array child is legal:
// hashes 1 and 33 share fragment 1 at the root and part only one level down.
struct INV5_BitmapIndexed_invalid_single_subtree {
  friend bool operator==(const INV5_BitmapIndexed_invalid_single_subtree&,
                         const INV5_BitmapIndexed_invalid_single_subtree&) = default;
};
struct INV6_misplaced_hash {
  Hash hash;
  friend bool operator==(const INV6_misplaced_hash&, const INV6_misplaced_hash&) = default;
};
// The hash is the one stored in the node, not the one recomputed from the key.
template <class K>
struct INV7_key_hash_mismatch {
  K key;
  Hash hash;
  friend bool operator==(const INV7_key_hash_mismatch& a, const INV7_key_hash_mismatch& b) {
    return a.key == b.key && a.hash == b.hash;
  }
};
struct INV8_bad_Full_size {
  std::int64_t length;
  friend bool operator==(const INV8_bad_Full_size&, const INV8_bad_Full_size&) = default;
};
struct INV9_Collision_size {
  std::int64_t length;
  friend bool operator==(const INV9_Collision_size&, const INV9_Collision_size&) = default;
};
// Holds the entry with the lower index of the equal pair, and the hash shared by the whole node.
template <class K>
struct INV10_Collision_duplicate_key {
  K key;
  Hash hash;
  friend bool operator==(const INV10_Collision_duplicate_key& a,
                         const INV10_Collision_duplicate_key& b) {
    return a.key == b.key && a.hash == b.hash;
  }
};

// A broken invariant: one of the ten constructors above.
template <class K>
struct Error {
  using Rep =
      std::variant<INV1_internal_Empty, INV2_Bitmap_unexpected_1_bits, INV3_bad_BitmapIndexed_size,
                   INV4_bitmap_array_size_mismatch, INV5_BitmapIndexed_invalid_single_subtree,
                   INV6_misplaced_hash, INV7_key_hash_mismatch<K>, INV8_bad_Full_size,
                   INV9_Collision_size, INV10_Collision_duplicate_key<K>>;
  Rep rep;

  // The constraint admits only what Rep can be built from, so valid can pass a bare invariant
  // struct where an Error is expected.
  template <class T>
    requires std::is_constructible_v<Rep, T&&> Error(T&& x) : rep(std::forward<T>(x)) {}
    friend bool operator==(const Error& a, const Error& b) { return a.rep == b.rep; }
};

// The path ends at the failing node itself: an array node's own fragments are not part of it, and
// a failure at the root has the path {0, 0}.
template <class K>
struct Invalid {
  Error<K> error;
  SubHashPath path;
  friend bool operator==(const Invalid& a, const Invalid& b) {
    return a.error == b.error && a.path == b.path;
  }
};
struct Valid {
  friend bool operator==(const Valid&, const Valid&) = default;
};

// The result of a check: Invalid (the first broken invariant and where), or Valid.
template <class K>
struct Validity {
  // The order of the alternatives matters: isValid tests for index 1 and invalid reads index 0.
  std::variant<Invalid<K>, Valid> rep;

  Validity(Invalid<K> x) : rep(std::move(x)) {}
  Validity(Valid x) : rep(x) {}
  bool isValid() const noexcept { return rep.index() == 1; }
  // Null when the check passed; otherwise a pointer into this object, to be used only while the
  // object lives.
  const Invalid<K>* invalid() const noexcept { return std::get_if<0>(&rep); }
  friend bool operator==(const Validity& a, const Validity& b) { return a.rep == b.rep; }
};

// x <> y: the left operand when it is Invalid (the right is then not evaluated),
// otherwise the right.
template <class K>
Validity<K> sappend(const Validity<K>& x, const base::Lazy<Validity<K>>& y) {
  return x.isValid() ? y.force() : x;
}
// The strict form: both checks have already run, and this only selects which result to keep.
template <class K>
Validity<K> sappend(const Validity<K>& x, const Validity<K>& y) {
  return x.isValid() ? y : x;
}
template <class K>
Validity<K> mappend(const Validity<K>& x, const Validity<K>& y) {
  return Debug::sappend(x, y);
}
// The identity of sappend: Valid on the left yields the right operand, and on the right it leaves
// an Invalid left operand as it is. K cannot be deduced and has to be named by the caller.
template <class K>
Validity<K> mempty() {
  return Valid{};
}

// The check. Node checks come before the children's, children in increasing fragment
// order; the walk keeps an explicit stack, so a malformed trie of any depth is checked
// without recursion.
template <class K, class V>
Validity<K> valid(const HashMap<K, V>& m) {
  struct Item {
    Child<K, V> node;
    SubHashPath path;
  };
  // A map without a root is the legal empty map. An Empty node met during the walk is an error
  // instead.
  if (!m.root()) return Valid{};
  std::vector<Item> stack{Item{Child<K, V>(m.root()), SubHashPath{0, 0}}};
  while (!stack.empty()) {
    // Copied out before the pop: path and fail refer to this item, and pushChildren may reallocate
    // the vector, so a reference into the stack would dangle.
    const Item it = stack.back();
    stack.pop_back();
    const SubHashPath& path = it.path;
    const auto fail = [&](Error<K> e) { return Validity<K>(Invalid<K>{std::move(e), path}); };
    // Selects the hash bits the path has fixed: 0 at the root, where any hash fits, and 1023 at
    // length 10. Shifting a 64-bit word by 64 or more is undefined, hence the separate case.
    const std::uint64_t lowmask =
        path.lengthInBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << path.lengthInBits) - 1;
    // Pushes the children of an array node so that the lowest fragment is checked first.
    const auto pushChildren = [&](const ArrayNode<K, V>* a, Bitmap b) {
      assert((a->entryMap & ~b) == 0);  // entries only at fragments present
      // The stack pops the last push first, so pushing downwards finishes the whole subtree of the
      // lowest fragment before the next begins.
      for (int i = 31; i >= 0; --i) {
        const Bitmap bit = Bitmap{1} << i;
        if (!(b & bit)) continue;
        // Children are stored without gaps, so a slot is the number of present fragments below
        // this one. With b = 0b1010 and i = 3, b & 7 is 0b10 and the slot is 1.
        const auto pos = static_cast<std::size_t>(detail::popCount(b & (bit - 1)));
        // Fragment 2 at length 5 adds 64. At length 60 only the low four bits of i still fit in
        // the word, and beyond 64 the path gains length but no bits.
        const std::uint64_t fragment =
            path.lengthInBits < 64 ? static_cast<std::uint64_t>(i) << path.lengthInBits : 0;
        stack.push_back(Item{a->child(pos, bit), SubHashPath{path.partialHash | fragment,
                                                             path.lengthInBits + bitsPerSubkey}});
      }
    };
    // A case that breaks moves on to the next stacked node; a return ends the walk, which makes
    // the reported failure the first one.
    switch (Internal::kindOf(it.node)) {
      case Kind::Empty:
        return fail(INV1_internal_Empty{});
      case Kind::Leaf: {
        const auto l = Internal::asLeaf(it.node);
        // With path 67 of length 10, hash 1091 fits, since 1091 & 1023 = 67, while hash 1092 is
        // misplaced.
        if ((l.hash() & lowmask) != path.partialHash) return fail(INV6_misplaced_hash{l.hash()});
        if (Internal::hash(l.entry.key) != l.hash())
          return fail(INV7_key_hash_mismatch<K>{l.entry.key, l.hash()});
        break;
      }
      case Kind::Collision: {
        const auto* c = Internal::asCollision(it.node);
        // One test covers all entries, because they share the node's hash; the loop below then
        // ties each key to that hash.
        if ((c->hash & lowmask) != path.partialHash) return fail(INV6_misplaced_hash{c->hash});
        const auto es = c->entries();
        if (es.size() < 2) return fail(INV9_Collision_size{static_cast<std::int64_t>(es.size())});
        for (const auto& e : es)
          if (Internal::hash(e.key) != c->hash)
            return fail(INV7_key_hash_mismatch<K>{e.key, c->hash});
        // Pairs of distinct entries only: a key need not equal itself (a NaN does not), and
        // such keys are still pairwise unequal.
        for (std::size_t i = 0; i < es.size(); ++i)
          for (std::size_t j = 0; j < es.size(); ++j)
            if (i != j && es[j].key == es[i].key)
              return fail(INV10_Collision_duplicate_key<K>{es[i].key, c->hash});
        break;
      }
      case Kind::BitmapIndexed: {
        const auto* a = Internal::asArray(it.node);
        const Bitmap b = a->fullBitmapWord();
        const auto n = static_cast<std::int64_t>(a->length());
        if (b > fullBitmap) return fail(INV2_Bitmap_unexpected_1_bits{b});
        if (n < 1 || n > 31) return fail(INV3_bad_BitmapIndexed_size{n});
        // Must precede any push: slots are computed from the bitmap, so equal counts keep them
        // inside the array. Bitmap 0b1010 with length 3 fails here, as 2 is not 3.
        if (detail::popCount(b) != n) return fail(INV4_bitmap_array_size_mismatch{b, n});
        // The size check above guarantees that child 0 exists.
        if (n == 1 && Internal::isLeafOrCollision(a->child(0)))
          return fail(INV5_BitmapIndexed_invalid_single_subtree{});
        pushChildren(a, b);
        break;
      }
      case Kind::Full: {
        const auto* a = Internal::asArray(it.node);
        const auto n = static_cast<std::int64_t>(a->length());
        // Pushing with fullBitmap reads a slot for each of its bits, so the length has to be right
        // first.
        if (n != maxChildren) return fail(INV8_bad_Full_size{n});
        pushChildren(a, fullBitmap);
        break;
      }
    }
  }
  return Valid{};
}

}  // namespace Data::HashMap::Internal::Debug

// ---------------------------------------------------------------------------------------
// Text forms.

template <>
struct base::Show<Data::HashMap::Internal::Debug::SubHashPath>
    : base::ShowDefaults<Data::HashMap::Internal::Debug::SubHashPath> {
  static void showsPrec(int d, const Data::HashMap::Internal::Debug::SubHashPath& p,
                        std::string& out) {
    base::showRecord(d, out, "SubHashPath", base::showField("partialHash", p.partialHash),
                     base::showField("lengthInBits", p.lengthInBits));
  }
};

// The errors that name a key render it with its own text form.
template <base::ShowType K>
struct base::Show<Data::HashMap::Internal::Debug::Error<K>>
    : base::ShowDefaults<Data::HashMap::Internal::Debug::Error<K>> {
  static void showsPrec(int d, const Data::HashMap::Internal::Debug::Error<K>& e,
                        std::string& out) {
    namespace D = Data::HashMap::Internal::Debug;
    // The last branch takes whatever is left, now INV10; a new invariant needs its own test ahead
    // of it. The tests must be constexpr because the alternatives have different fields, and a
    // discarded branch is not instantiated.
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, D::INV1_internal_Empty>)
            base::showCon(d, out, "INV1_internal_Empty");
          else if constexpr (std::is_same_v<T, D::INV2_Bitmap_unexpected_1_bits>)
            base::showCon(d, out, "INV2_Bitmap_unexpected_1_bits", x.bitmap);
          else if constexpr (std::is_same_v<T, D::INV3_bad_BitmapIndexed_size>)
            base::showCon(d, out, "INV3_bad_BitmapIndexed_size", x.length);
          else if constexpr (std::is_same_v<T, D::INV4_bitmap_array_size_mismatch>)
            base::showCon(d, out, "INV4_bitmap_array_size_mismatch", x.bitmap, x.length);
          else if constexpr (std::is_same_v<T, D::INV5_BitmapIndexed_invalid_single_subtree>)
            base::showCon(d, out, "INV5_BitmapIndexed_invalid_single_subtree");
          else if constexpr (std::is_same_v<T, D::INV6_misplaced_hash>)
            base::showCon(d, out, "INV6_misplaced_hash", x.hash);
          else if constexpr (std::is_same_v<T, D::INV7_key_hash_mismatch<K>>)
            base::showCon(d, out, "INV7_key_hash_mismatch", x.key, x.hash);
          else if constexpr (std::is_same_v<T, D::INV8_bad_Full_size>)
            base::showCon(d, out, "INV8_bad_Full_size", x.length);
          else if constexpr (std::is_same_v<T, D::INV9_Collision_size>)
            base::showCon(d, out, "INV9_Collision_size", x.length);
          else
            base::showCon(d, out, "INV10_Collision_duplicate_key", x.key, x.hash);
        },
        e.rep);
  }
};

template <base::ShowType K>
struct base::Show<Data::HashMap::Internal::Debug::Validity<K>>
    : base::ShowDefaults<Data::HashMap::Internal::Debug::Validity<K>> {
  static void showsPrec(int d, const Data::HashMap::Internal::Debug::Validity<K>& v,
                        std::string& out) {
    // A null pointer means the check passed. Valid has no arguments and so never needs
    // parentheses, whatever d is.
    if (const auto* i = v.invalid())
      base::showCon(d, out, "Invalid", i->error, i->path);
    else
      out.append("Valid");
  }
};

// The C++ spellings of their tables (qxbase/Interop.hpp).
template <>
inline constexpr bool base::enableInterop<Data::HashMap::Internal::Debug::SubHashPath> = true;
// Switched on for every K, although the Show table above exists only for a K with a text form.
template <class K>
inline constexpr bool base::enableInterop<Data::HashMap::Internal::Debug::Error<K>> = true;
template <class K>
inline constexpr bool base::enableInterop<Data::HashMap::Internal::Debug::Validity<K>> = true;
namespace Data::HashMap::Internal::Debug {
using base::operator<<;
}  // namespace Data::HashMap::Internal::Debug
