// The tables of the std types (std::optional, std::pair, std::tuple, std::vector) exist only
// where their parts have theirs: every table's concept answers for the whole type, so it is
// false for a std type that holds a type without that table, at any depth, and true for one
// whose parts all have it.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Generic.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Serialize.hpp"
#include "qxbase/Show.hpp"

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

}  // namespace std_tables_test
