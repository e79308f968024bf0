// decoy::Item: a key and element type from a caller's namespace that also holds functions
// named like the libraries' own helpers.
//
// The containers and instances may reach an Item only through what it declares for them: ==
// and <=> (by id), and the tables specialised at the end of this file: base::Hashable (hash
// = hashWithSalt(defaultSalt, id)), base::Show (`Item 3`) and base::NFData. The functions of
// namespace decoy answer differently from every one of those: the hash is 0 for every Item,
// the text is "decoy", sizes are 0, membership is false, and what would return a structure
// returns decoy::Wrong. A library template that calls one of its helpers by an unqualified
// name, with an argument whose type involves Item (an Item, a List<Item>, a HashMap<Item,
// V>, a node of one), lets lookup by argument pick the decoy or makes the call ambiguous:
// the test then fails to compile, or sees a miss, a wrong count or a wrong text.
//
// Two kinds of decoys stand here: exact ones taking an Item, as a caller writes for its own
// type, and generic ones taking anything, as a caller's utilities do (a forwarding template
// is an exact match for any argument, so it wins over the library's own const& overloads
// for non-const and temporary arguments, and ties with the rest). Names that the standard
// library itself looks up by argument (size, empty, data) have only exact decoys: a generic
// one would be the caller's own fault, for std::ranges too. swap, begin, end and get have
// none: they are the standard's customisation points, where a type's own function is meant
// to answer (std::reverse swaps through the type's swap).
//
// decoy::item(id) makes one; decoy::items(n) makes ids 0 .. n-1.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "qxbase/Hash.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Show.hpp"

namespace decoy {

struct Item {
  std::int64_t id = 0;
  friend bool operator==(const Item&, const Item&) = default;
  friend std::strong_ordering operator<=>(const Item&, const Item&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const Item& x) { return os << "Item " << x.id; }

inline Item item(std::int64_t id) { return Item{id}; }
inline std::vector<Item> items(std::int64_t n) {
  std::vector<Item> out;
  for (std::int64_t i = 0; i < n; ++i) out.push_back(Item{i});
  return out;
}

// What a decoy returns where the library expects a structure or a function's result.
struct Wrong {};

// The caller's own helpers for its type, unrelated to the libraries' (the shape of the
// reported fault: a hash of another width beside the key's hashing table).
inline std::uint32_t hash(Item) { return 0; }
inline std::int64_t hashWithSalt(std::int64_t, Item) { return 0; }
inline std::string show(const Item&) { return "decoy"; }
inline void showsPrec(int, const Item&, std::string& out) { out += "decoy"; }
inline int compare(const Item&, const Item&) { return 0; }
inline std::size_t size(const Item&) { return 0; }
inline bool empty(const Item&) { return true; }
inline Wrong rnf(const Item&) { return {}; }

// The caller's generic utilities, three of each name: one taking an Item exactly (it wins
// over any template of the library's), one taking anything by const reference (as exact as a
// library template of one const& parameter, so the call is ambiguous), and one forwarding
// anything (an exact match for non-const and temporary arguments, where the library's
// const& overloads need a conversion).
#define QX_DECOY_GENERIC(result, value, name) \
  template <class T>                          \
  result name(const T&) {                     \
    return value;                             \
  }                                           \
  template <class... A>                       \
  result name(A&&...) {                       \
    return value;                             \
  }
#define QX_DECOY_RETURNING(result, value, name) QX_DECOY_GENERIC(result, value, name)
#define QX_DECOY(name)                          \
  inline Wrong name(const Item&) { return {}; } \
  QX_DECOY_GENERIC(Wrong, Wrong{}, name)
QX_DECOY_RETURNING(std::int64_t, 0, hash)
QX_DECOY_RETURNING(std::int64_t, 0, hashWithSalt)
QX_DECOY_RETURNING(std::string, "decoy", show)
QX_DECOY_RETURNING(int, 0, compare)
QX_DECOY_RETURNING(std::int64_t, 0, length)
QX_DECOY_RETURNING(bool, true, null)
QX_DECOY_RETURNING(bool, false, member)
QX_DECOY_RETURNING(bool, false, elem)
QX_DECOY_RETURNING(bool, false, identical)
QX_DECOY(showsPrec)
QX_DECOY(showList)
QX_DECOY(showListWith)
QX_DECOY(showsUnaryWith)
QX_DECOY(showsBinaryWith)
QX_DECOY(fmap)
QX_DECOY(toList)
QX_DECOY(fromList)
QX_DECOY(foldr)
QX_DECOY(foldr_)
QX_DECOY(foldl)
QX_DECOY(foldl_)
QX_DECOY(foldMap)
QX_DECOY(traverse)
QX_DECOY(sequenceA)
QX_DECOY(lookup)
QX_DECOY(insert)
QX_DECOY(insertWith)
QX_DECOY(delete_)
QX_DECOY(adjust)
QX_DECOY(alter)
QX_DECOY(update)
QX_DECOY(singleton)
QX_DECOY(union_)
QX_DECOY(unionWith)
QX_DECOY(unions)
QX_DECOY(intersection)
QX_DECOY(difference)
QX_DECOY(filter)
QX_DECOY(map)
QX_DECOY(mapWithKey)
QX_DECOY(keys)
QX_DECOY(elems)
QX_DECOY(at)
QX_DECOY(index)
QX_DECOY(cons)
QX_DECOY(reverse)
QX_DECOY(span)
QX_DECOY(take)
QX_DECOY(drop)
QX_DECOY(splitAt)
QX_DECOY(init)
QX_DECOY(snoc)
QX_DECOY(append)
QX_DECOY(concat)
QX_DECOY(sappend)
QX_DECOY(mappend)
QX_DECOY(mempty)
QX_DECOY(pure)
QX_DECOY(ap)
QX_DECOY(bind)
QX_DECOY(liftEq)
QX_DECOY(liftCompare)
QX_DECOY(liftShowsPrec)
QX_DECOY(liftHashWithSalt)
QX_DECOY(liftRnf)
QX_DECOY(align)
QX_DECOY(alignWith)
QX_DECOY(zip)
QX_DECOY(zipWith)
QX_DECOY(unzip)
QX_DECOY(imap)
QX_DECOY(ifoldr)
QX_DECOY(ifoldMap)
QX_DECOY(itraverse)
QX_DECOY(extract)
QX_DECOY(duplicate)
QX_DECOY(extend)

// ---- generated decoys: every other function the libraries' templates call by a dependent
// name (scripts/check_adl.py --write-decoys keeps the list current).
#include "DecoyNames.hpp"
#undef QX_DECOY
#undef QX_DECOY_RETURNING
#undef QX_DECOY_GENERIC

}  // namespace decoy

template <>
struct base::Hashable<decoy::Item> {
  static std::int64_t hashWithSalt(std::int64_t s, const decoy::Item& x) noexcept {
    return base::hashWithSalt(s, x.id);
  }
};

template <>
struct base::Show<decoy::Item> : base::ShowDefaults<decoy::Item> {
  static void showsPrec(int d, const decoy::Item& x, std::string& out) {
    base::showCon(d, out, "Item", x.id);
  }
};

template <>
struct base::NFData<decoy::Item> : base::NFDataNothing<decoy::Item> {};
