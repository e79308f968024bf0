// The tables of the std types (std::optional, std::pair, std::tuple, std::vector) and of
// qxbase's own templates (the wrappers, the functor compositions, the monoid wrappers, the
// containers) exist only where their parts have theirs: every table's concept answers for the
// whole type, so it is false for a type that holds a type without that table, at any depth,
// and true for one whose parts all have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Arg.hpp"
#include "qxbase/Bifunctor.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/GenericInstances.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/IdentityT.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/Monoids.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/Serialize.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadIdentity.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Tree.hpp"
#include "qxbase/Vector.hpp"
#include "qxbase/WithIndex.hpp"
#include "qxbase/ZipList.hpp"

namespace std_tables_test {

// A type with no table at all. It holds a string, so it is not trivially copyable and gets
// no deep evaluation by default either.
struct Bare {
  std::string text;
  bool operator==(const Bare&) const = default;
};

// A type with a hashing table and no other.
struct OnlyHashing {
  std::string text;
  bool operator==(const OnlyHashing&) const = default;
};

// A trivially copyable type without tables of its own: it is deeply evaluated by doing
// nothing, and so are the std types that hold it.
struct Plain {
  int x = 0;
};

}  // namespace std_tables_test

template <>
struct base::Hashable<std_tables_test::OnlyHashing> {
  static std::int64_t hashWithSalt(std::int64_t s, const std_tables_test::OnlyHashing& x) {
    return base::hashWithSalt(s, x.text);
  }
};
// Its C++ spelling, std::hash, as qxbase's own types with a hashing table have.
template <>
inline constexpr bool base::enableInterop<std_tables_test::OnlyHashing> = true;

namespace std_tables_test {

// The std types with tables, over the element type T in each place it can take; a set of
// them is a set of bits, bit i for shapeNames[i].
constexpr std::array<const char*, 6> shapeNames{"optional<T>",  "pair<T, string>",
                                                "pair<int, T>", "tuple<int, T, string>",
                                                "vector<T>",    "vector<optional<pair<int, T>>>"};
constexpr unsigned everyShape = (1u << shapeNames.size()) - 1;
constexpr unsigned tupleShape = 1u << 3;

// The shapes over T whose table the trait `Has` finds, as a set of bits.
template <template <class> class Has, class T>
constexpr unsigned shapesWithTable() {
  const std::array<bool, 6> has{
      Has<std::optional<T>>::value,  Has<std::pair<T, std::string>>::value,
      Has<std::pair<int, T>>::value, Has<std::tuple<int, T, std::string>>::value,
      Has<std::vector<T>>::value,    Has<std::vector<std::optional<std::pair<int, T>>>>::value,
  };
  unsigned bits = 0;
  for (std::size_t i = 0; i < has.size(); ++i)
    if (has[i]) bits |= 1u << i;
  return bits;
}

// Each table's concept as a trait.
template <class T>
using Hashing = std::bool_constant<base::HashableType<T>>;
template <class T>
using Showing = std::bool_constant<base::ShowType<T>>;
template <class T>
using Reading = std::bool_constant<base::ReadType<T>>;
template <class T>
using DeepEvaluation = std::bool_constant<base::NFDataType<T>>;
template <class T>
using Serialising = std::bool_constant<base::BinaryType<T>>;
template <class T>
using Lifting = std::bool_constant<base::LiftType<T>>;
template <class T>
using Reflecting = std::bool_constant<base::GenericType<T>>;

// One table: its name, what it answers for every shape over a type with no table, over a type
// with only a hashing table, and over types with every table (int, std::string), against
// the shapes it has a table for (serialising and reflection have none for tuples).
struct TableCase {
  const char* table;
  unsigned overBare;
  unsigned overOnlyHashing;
  unsigned overInt;
  unsigned overString;
  unsigned shapes;
};

template <template <class> class Has>
constexpr TableCase tableCase(const char* table, unsigned shapes) {
  return {table,
          shapesWithTable<Has, Bare>(),
          shapesWithTable<Has, OnlyHashing>(),
          shapesWithTable<Has, int>(),
          shapesWithTable<Has, std::string>(),
          shapes};
}

// The names of the shapes among `bits`, for the failure messages.
std::string shapeList(unsigned bits) {
  std::string out;
  for (std::size_t i = 0; i < shapeNames.size(); ++i)
    if ((bits >> i) & 1u) out += std::string(out.empty() ? "" : ", ") + shapeNames[i];
  return "{" + out + "}";
}

TEST(StdTables, ExistOnlyWhereEveryPartHasTheTable) {
  const TableCase cases[] = {
      tableCase<Hashing>("Hashable", everyShape),
      tableCase<Showing>("Show", everyShape),
      tableCase<Reading>("Read", everyShape),
      tableCase<DeepEvaluation>("NFData", everyShape),
      tableCase<Serialising>("Binary", everyShape & ~tupleShape),
      tableCase<Lifting>("Lift", everyShape),
      tableCase<Reflecting>("Generic", everyShape & ~tupleShape),
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(shapeList(c.overBare), shapeList(0)) << "over a type without tables";
    const bool isHashing = std::string(c.table) == "Hashable";
    EXPECT_EQ(shapeList(c.overOnlyHashing), shapeList(isHashing ? c.shapes : 0))
        << "over a type with only a hashing table";
    EXPECT_EQ(shapeList(c.overInt), shapeList(c.shapes)) << "over int";
    EXPECT_EQ(shapeList(c.overString), shapeList(c.shapes)) << "over std::string";
  }
}

// The tables hold at any depth and across mixed parts: one part without the table anywhere
// takes it away from the whole type.
TEST(StdTables, AnyPartWithoutTheTableTakesItAway) {
  using Deep = std::vector<std::pair<std::optional<int>, std::tuple<std::string, int>>>;
  static_assert(base::HashableType<Deep> && base::ShowType<Deep> && base::ReadType<Deep> &&
                base::NFDataType<Deep> && base::LiftType<Deep>);
  using DeepBare = std::vector<std::pair<std::optional<int>, std::tuple<std::string, Bare>>>;
  static_assert(!base::HashableType<DeepBare> && !base::ShowType<DeepBare> &&
                !base::ReadType<DeepBare> && !base::NFDataType<DeepBare> &&
                !base::LiftType<DeepBare>);
  // Every element of a tuple counts, not only the first.
  static_assert(base::HashableType<std::tuple<int, std::string, OnlyHashing>>);
  static_assert(!base::HashableType<std::tuple<int, std::string, OnlyHashing, Bare>>);
  // Tables that hold only some parts' tables: a pair of a hashable and an unhashable part.
  static_assert(!base::HashableType<std::pair<OnlyHashing, Bare>>);
  static_assert(!base::HashableType<std::pair<Bare, OnlyHashing>>);
  static_assert(base::HashableType<std::vector<std::optional<OnlyHashing>>>);
  static_assert(!base::ShowType<std::vector<std::optional<OnlyHashing>>>);
  // Hashing and deep evaluation stay defined for the std types over a type with the table, and
  // give what the parts give in order.
  const std::pair<OnlyHashing, int> p{OnlyHashing{"x"}, 3};
  EXPECT_EQ(base::hashWithSalt(7, p),
            base::hashWithSalt(base::hashWithSalt(7, OnlyHashing{"x"}), 3));
  EXPECT_EQ(base::hash(std::optional<OnlyHashing>()), base::hash(std::optional<int>()));
}

// Deep evaluation reaches trivially copyable types by default (they hold nothing deferred):
// the std types that hold one have the table, as before.
TEST(StdTables, TriviallyCopyablePartsKeepDeepEvaluation) {
  static_assert(base::NFDataType<Plain>);
  EXPECT_EQ(shapeList(shapesWithTable<DeepEvaluation, Plain>()), shapeList(everyShape));
  EXPECT_EQ(shapeList(shapesWithTable<Hashing, Plain>()), shapeList(0));
  base::rnf(std::vector<std::optional<std::pair<int, Plain>>>{std::pair<int, Plain>{1, Plain{2}}});
}

// The combining tables: an optional value combines its elements' values, so it needs their
// table; vectors concatenate, whatever their elements.
TEST(StdTables, CombiningNeedsTheElementsTableOnlyForOptionalValues) {
  static_assert(base::SemigroupType<std::optional<std::string>> &&
                base::MonoidType<std::optional<std::string>>);
  static_assert(!base::SemigroupType<std::optional<Bare>> &&
                !base::MonoidType<std::optional<Bare>>);
  static_assert(base::SemigroupType<std::vector<Bare>> && base::MonoidType<std::vector<Bare>>);
}

// A table that is defined for X (its class template has a definition for X).
template <template <class, class> class Table, class X>
constexpr bool defined = requires {
  sizeof(Table<X, void>);
};

// The lifted tables work over the last element with the caller's operation; the other parts
// of a pair (its first component) use their own table, so the lifted table of a pair exists
// only where the first component has that table. Over optional values and vectors it exists
// for any element.
TEST(StdTables, LiftedTablesOfPairsNeedTheFirstComponentsTable) {
  static_assert(defined<base::Show1, std::pair<int, Bare>>);
  static_assert(!defined<base::Show1, std::pair<Bare, int>>);
  static_assert(defined<base::Read1, std::pair<int, Bare>>);
  static_assert(!defined<base::Read1, std::pair<Bare, int>>);
  static_assert(base::Hashable1Type<std::pair<OnlyHashing, Bare>>);
  static_assert(!base::Hashable1Type<std::pair<Bare, int>>);
  static_assert(base::NFData1Type<std::pair<int, Bare>>);
  static_assert(!base::NFData1Type<std::pair<Bare, int>>);
  static_assert(defined<base::Show1, std::optional<Bare>> &&
                defined<base::Show1, std::vector<Bare>>);
  static_assert(defined<base::Read1, std::optional<Bare>> &&
                defined<base::Read1, std::vector<Bare>>);
  static_assert(base::Hashable1Type<std::optional<Bare>> && base::Hashable1Type<std::vector<Bare>>);
  // The operations themselves, with the element's operation given.
  std::string out;
  base::liftShowsPrec([](int, const Bare& b, std::string& o) { o += b.text; },
                      [](const auto&, std::string&) {}, 0, std::pair<int, Bare>{1, Bare{"b"}}, out);
  EXPECT_EQ(out, "(1,b)");
}

// ---- Every template with tables, asked about every table ------------------------------------

// Container kinds for the parameters F, G and W of Compose, Product, Sum and IdentityT: one
// without any table (the label keeps it from being trivially copyable, so it has no deep
// evaluation by default either) and one with only a hashing table and its lifted form.
template <class A>
struct NoTablesBox {
  A value;
  std::string label;
};
template <class A>
struct HashingBox {
  A value;
  std::string label;
};

}  // namespace std_tables_test

template <base::HashableType A>
struct base::Hashable<std_tables_test::HashingBox<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const std_tables_test::HashingBox<A>& x) {
    return base::hashWithSalt(s, x.value);
  }
};
template <class A>
struct base::Hashable1<std_tables_test::HashingBox<A>>
    : base::Hashable1Defaults<std_tables_test::HashingBox<A>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s,
                                       const std_tables_test::HashingBox<A>& x) {
    return std::invoke(h, s, x.value);
  }
};

namespace std_tables_test {

// The tables, one bit each, in the order of tableNames.
enum : unsigned {
  kHash = 1u << 0,
  kShow = 1u << 1,
  kRead = 1u << 2,
  kNF = 1u << 3,
  kBinary = 1u << 4,
  kLift = 1u << 5,
  kGeneric = 1u << 6,
  kSemigroup = 1u << 7,
  kMonoid = 1u << 8,
  kShow1 = 1u << 9,
  kRead1 = 1u << 10,
  kHash1 = 1u << 11,
  kNF1 = 1u << 12,
  kEq1 = 1u << 13,
  kOrd1 = 1u << 14,
  kFunctor = 1u << 15,
  kFoldable = 1u << 16,
  kTraversable = 1u << 17,
  kIMap = 1u << 18,
  kIFold = 1u << 19,
  kITraverse = 1u << 20,
  kStdHash = 1u << 21,
};
constexpr std::size_t tableCount = 22;
constexpr std::string_view tableNames =
    "Hashable Show Read NFData Binary Lift Generic Semigroup Monoid Show1 Read1 Hashable1 NFData1 "
    "Eq1 Ord1 Functor Foldable Traversable FunctorWithIndex FoldableWithIndex "
    "TraversableWithIndex std::hash";

// The tables over the element alone (lifted), over the shape (containers) and all of both.
constexpr unsigned kLifted = kShow1 | kRead1 | kHash1 | kNF1 | kEq1 | kOrd1;
constexpr unsigned kShape = kFunctor | kFoldable | kTraversable;
constexpr unsigned kIndexed = kIMap | kIFold | kITraverse;
constexpr unsigned kValue = kHash | kShow | kRead | kNF;
// The same with std::hash, which qxbase's types with a hashing table have too (the std types
// have their own std::hash, or none).
constexpr unsigned kSpelled = kValue | kStdHash;
// The tables a type with only a hashing table lends to the types made of it.
constexpr unsigned kHashing = kHash | kHash1 | kStdHash;
// The tables of the std types that hold a type (std::vector, std::optional) follow their
// element's; std::optional's combining table too.
constexpr unsigned kElementwise = kHash | kShow | kRead | kNF | kBinary | kLift | kGeneric;

template <class X>
constexpr bool stdHashes = requires(const X& x) {
  std::hash<X>{}(x);
};

// The tables X has, as a set of bits.
template <class X>
constexpr unsigned tablesOf() {
  const std::array<bool, tableCount> has{
      base::HashableType<X>,
      base::ShowType<X>,
      base::ReadType<X>,
      base::NFDataType<X>,
      base::BinaryType<X>,
      base::LiftType<X>,
      base::GenericType<X>,
      base::SemigroupType<X>,
      base::MonoidType<X>,
      defined<base::Show1, X>,
      defined<base::Read1, X>,
      base::Hashable1Type<X>,
      base::NFData1Type<X>,
      base::Eq1Type<X>,
      base::Ord1Type<X>,
      base::FunctorType<X>,
      base::FoldableType<X>,
      base::TraversableType<X>,
      base::FunctorWithIndexType<X>,
      base::FoldableWithIndexType<X>,
      base::TraversableWithIndexType<X>,
      stdHashes<X>,
  };
  unsigned bits = 0;
  for (std::size_t i = 0; i < has.size(); ++i)
    if (has[i]) bits |= 1u << i;
  return bits;
}

std::string tableList(unsigned bits) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < tableCount; ++i) {
    const std::size_t to = std::min(tableNames.find(' ', from), tableNames.size());
    if ((bits >> i) & 1u)
      out += std::string(out.empty() ? "" : ", ") + std::string(tableNames.substr(from, to - from));
    from = to + 1;
  }
  return "{" + out + "}";
}

// The name of X as the compiler spells it, for the failure messages.
template <class X>
std::string typeName() {
  const std::string f = __PRETTY_FUNCTION__;
  const auto from = f.find("X = ");
  if (from == std::string::npos) return f;
  return f.substr(from + 4, f.find_first_of(";]", from) - from - 4);
}

// What a part holds: no table (a Bare, or an optional one), only a hashing table, every table
// (int), or every table but arithmetic (std::string). Bare and OnlyHashing compare with ==
// but have no ordering.
enum class Holds { nothing, onlyHashing, everything, text };
template <class T, Holds H>
struct Part {
  using Type = T;
  static constexpr Holds holds = H;
};
using Elements = std::tuple<Part<Bare, Holds::nothing>, Part<std::optional<Bare>, Holds::nothing>,
                            Part<OnlyHashing, Holds::onlyHashing>,
                            Part<std::optional<OnlyHashing>, Holds::onlyHashing>,
                            Part<int, Holds::everything>, Part<std::string, Holds::text>>;
using Kinds = std::tuple<Part<NoTablesBox<base::Hole>, Holds::nothing>,
                         Part<HashingBox<base::Hole>, Holds::onlyHashing>,
                         Part<std::vector<base::Hole>, Holds::everything>,
                         Part<base::List<base::Hole>, Holds::everything>>;

// One template: W<P> for a part P, the tables it has over int (or a kind with every table),
// those of them it has whatever the part holds, and the tables it has over std::string.
template <template <class> class W, unsigned OverInt, unsigned Always = 0,
          unsigned OverText = OverInt>
struct Row {
  template <class P>
  using Of = W<P>;
  static constexpr unsigned expected(Holds h) {
    switch (h) {
      case Holds::nothing:
        return Always;
      case Holds::onlyHashing:
        return Always | (OverInt & kHashing);
      case Holds::everything:
        return OverInt;
      case Holds::text:
        return OverText;
    }
    return 0;
  }
};

struct TaggedTag {};
using Hole = base::Hole;
using VecH = std::vector<Hole>;
using OptH = std::optional<Hole>;
template <class T>
using VectorOf = std::vector<T>;
template <class T>
using OptionalOf = std::optional<T>;
template <class T>
using PairFirst = std::pair<T, int>;
template <class T>
using PairSecond = std::pair<int, T>;
template <class T>
using TupleOf = std::tuple<int, T>;
template <class T>
using ConstOf = base::Const<T, int>;
template <class T>
using ConstOver = base::Const<int, T>;
template <class T>
using TaggedOf = base::Tagged<TaggedTag, T>;
template <class T>
using ComposeOf = base::Compose<VecH, OptH, T>;
template <class T>
using ProductOf = base::Product<VecH, OptH, T>;
template <class T>
using SumOf = base::Sum<VecH, OptH, T>;
template <class T>
using ArgTag = base::Arg<T, int>;
template <class T>
using ArgPayload = base::Arg<int, T>;
template <class T>
using IdentityTOf = base::IdentityT<OptH, T>;
template <class T>
using EitherLeft = base::Either<T, int>;
template <class T>
using EitherRight = base::Either<int, T>;
template <class T>
using TheseFirst = base::These<T, int>;
template <class T>
using TheseSecond = base::These<int, T>;
template <class T>
using MapKey = base::Map<T, int>;
template <class T>
using MapValue = base::Map<int, T>;

// Every template with tables over an element type. The lifted tables of a type over two
// elements work over the last with the caller's operation and use the first's own table; Bare
// has ==, so the lifted equality of Either<Bare, int> exists.
using ElementRows = std::tuple<
    Row<OptionalOf, kSpelled | kBinary | kLift | kGeneric | kLifted | kShape | kIndexed,
        kLifted | kShape | kIndexed,
        kSpelled | kBinary | kLift | kGeneric | kSemigroup | kMonoid | kLifted | kShape | kIndexed>,
    Row<VectorOf,
        kValue | kBinary | kLift | kGeneric | kSemigroup | kMonoid | kLifted | kShape | kIndexed,
        kSemigroup | kMonoid | kLifted | kShape | kIndexed>,
    Row<PairFirst, kValue | kBinary | kLift | kGeneric | kLifted | kShape, kEq1 | kShape>,
    Row<PairSecond, kValue | kBinary | kLift | kGeneric | kLifted | kShape, kLifted | kShape>,
    Row<TupleOf, kValue | kLift>,
    Row<base::Identity, kSpelled | kGeneric | kShape | kIndexed, kShape | kIndexed>,
    Row<ConstOf, kSpelled | kShape, kShape>,               // the held value
    Row<ConstOver, kSpelled | kShape, kSpelled | kShape>,  // the element is never held
    Row<base::Proxy, kSpelled | kLifted | kShape | kIndexed,
        kSpelled | kLifted | kShape | kIndexed>,
    Row<TaggedOf, kSpelled | kLifted | kShape, kLifted | kShape>,
    Row<base::Solo, kSpelled | kLifted | kShape, kLifted | kShape>,
    Row<ComposeOf, kSpelled | kLifted | kShape | kIndexed, kLifted | kShape | kIndexed>,
    Row<ProductOf, kSpelled | kLifted | kShape | kIndexed, kLifted | kShape | kIndexed>,
    Row<SumOf, kSpelled | kLifted | kShape, kLifted | kShape>,
    Row<ArgTag, kSpelled | kShape, kShape>,
    Row<ArgPayload, kSpelled | kShape, kHash | kStdHash | kShape>,
    Row<IdentityTOf, kSpelled | kShape, kShape>,
    Row<EitherLeft, kSpelled | kGeneric | kLifted | kShape, kEq1 | kShape>,
    Row<EitherRight, kSpelled | kGeneric | kLifted | kShape, kLifted | kShape>,
    Row<TheseFirst, kSpelled | kGeneric | kLifted | kShape, kEq1 | kShape>,
    Row<TheseSecond, kSpelled | kGeneric | kLifted | kShape, kLifted | kShape>,
    Row<base::First, kSpelled | kSemigroup | kMonoid, kSemigroup | kMonoid>,
    Row<base::Last, kSpelled | kSemigroup | kMonoid, kSemigroup | kMonoid>,
    Row<base::Additive, kSpelled | kSemigroup | kMonoid, 0, kSpelled | kSemigroup>,
    Row<base::Multiplicative, kSpelled | kSemigroup | kMonoid, 0, kSpelled>,
    Row<base::List, kSpelled | kGeneric | kSemigroup | kMonoid | kLifted | kShape | kIndexed,
        kSemigroup | kMonoid | kLifted | kShape | kIndexed>,
    Row<base::NonEmpty, kSpelled | kGeneric | kSemigroup | kLifted | kShape | kIndexed,
        kSemigroup | kLifted | kShape | kIndexed>,
    Row<base::ZipList, kSpelled | kShape | kIMap, kShape | kIMap>,
    Row<base::Seq, kSpelled | kSemigroup | kMonoid | kShape | kIndexed,
        kSemigroup | kMonoid | kShape | kIndexed>,
    Row<base::Vector, kSpelled | kShape | kIndexed, kShape | kIndexed>,
    Row<base::Tree, kSpelled | kShape, kShape>,
    Row<MapKey, kSpelled | kShape | kIndexed, kShape | kIndexed>,
    Row<MapValue, kSpelled | kShape | kIndexed, kShape | kIndexed>,
    Row<base::IntMap, kSpelled | kShape | kIndexed, kShape | kIndexed>,
    Row<base::Lazy, kNF>>;  // deep evaluation alone

// The templates made of container kinds, over a kind K: each table exists only where every
// kind has it (with its lifted form, for the lifted and container tables of Compose).
template <class K>
using ComposeOuter = base::Compose<K, OptH, int>;
template <class K>
using ComposeInner = base::Compose<OptH, K, int>;
template <class K>
using ProductFirst = base::Product<K, VecH, int>;
template <class K>
using ProductSecond = base::Product<VecH, K, int>;
template <class K>
using SumLeft = base::Sum<K, OptH, int>;
template <class K>
using SumRight = base::Sum<OptH, K, int>;
template <class K>
using IdentityTOver = base::IdentityT<K, int>;
using KindRows = std::tuple<Row<ComposeOuter, kSpelled | kLifted | kShape | kIndexed>,
                            Row<ComposeInner, kSpelled | kLifted | kShape | kIndexed>,
                            Row<ProductFirst, kSpelled | kLifted | kShape | kIndexed>,
                            Row<ProductSecond, kSpelled | kLifted | kShape | kIndexed>,
                            Row<SumLeft, kSpelled | kLifted | kShape>,
                            Row<SumRight, kSpelled | kLifted | kShape>,
                            Row<IdentityTOver, kSpelled | kShape>>;  // the inner container's tables

// W<P> against its row, and inside a std::vector and a std::optional, whose tables follow it.
template <class R, class P>
void checkTables() {
  using X = typename R::template Of<typename P::Type>;
  const unsigned expected = R::expected(P::holds);
  SCOPED_TRACE(typeName<X>());
  EXPECT_EQ(tableList(tablesOf<X>()), tableList(expected));
  EXPECT_EQ(tableList(tablesOf<std::vector<X>>() & kElementwise),
            tableList(expected & kElementwise))
      << "inside a std::vector";
  EXPECT_EQ(tableList(tablesOf<std::optional<X>>() & (kElementwise | kSemigroup)),
            tableList(expected & (kElementwise | kSemigroup)))
      << "inside a std::optional";
}
template <class R, class... Ps>
void checkRow(std::tuple<Ps...>*) {
  (checkTables<R, Ps>(), ...);
}
template <class Parts, class... Rs>
void checkRows(std::tuple<Rs...>*) {
  (checkRow<Rs>(static_cast<Parts*>(nullptr)), ...);
}

TEST(StdTables, TemplatesHaveATableOnlyWhereTheirPartsHaveIt) {
  checkRows<Elements>(static_cast<ElementRows*>(nullptr));
}

TEST(StdTables, TemplatesOfContainerKindsHaveATableOnlyWhereTheKindsHaveIt) {
  checkRows<Kinds>(static_cast<KindRows*>(nullptr));
}

}  // namespace std_tables_test
