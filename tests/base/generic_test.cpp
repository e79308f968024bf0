/*
 * Checks generic programming over values: describing a type's constructors, taking a value apart
 * into type-erased fields, rebuilding it, and mapping or querying one level of fields at a time.
 * Three local types each join in through a specialisation of base::Generic: a record, a set that
 * normalises itself, and an opaque value without fields. A value goes through toConstr and
 * fieldValues into a Constructor and a list of AnyData, and comes back through gunfold, which
 * pulls the fields one by one from a FieldReader. So the order of fieldValues and the order of
 * reads in gunfold must agree. Broken contracts are compared by text, and by call site where one
 * is attached.
 */
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Generic.hpp"
#include "support/Draws.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"

using base::AnyData;
using base::Constructor;
using base::DataInfo;
using base::DataRep;
using base::DataType;
using base::Fixity;
using testsupport::contractText;

namespace gtest_types {

// A record with named fields.
struct Point {
  int x = 0;
  std::string label;
  bool operator==(const Point&) const = default;
};

// A structure that hides its representation behind one constructor "fromList" applied to
// its sorted, duplicate-free element list; rebuilding normalises again.
struct SortedSet {
  std::vector<int> elems;  // sorted, unique
  // Sorting has to come first, because std::unique drops only neighbouring duplicates: {1, 2, 3,
  // 2, 9} becomes {1, 2, 2, 3, 9} and then {1, 2, 3, 9}.
  static SortedSet fromList(std::vector<int> xs) {
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    return {std::move(xs)};
  }
  // Comparing the vectors is the same as comparing the sets only as long as both sides are sorted
  // and free of duplicates.
  bool operator==(const SortedSet&) const = default;
};

// An opaque value without fields, named by its text; it cannot be built generically.
struct Token {
  std::uint64_t w = 0;
  bool operator==(const Token&) const = default;
};

// One static object handed out by reference, so the specialisation of Generic that raises with
// this site and the test that expects it compare the same data.
const base::CallSite& tokenSite() {
  static const base::CallSite s{"error", "tests", "Tests.Token", "tests/Token", 7, 3, 7, 8};
  return s;
}

}  // namespace gtest_types

using gtest_types::Point;
using gtest_types::SortedSet;
using gtest_types::Token;

namespace base {

// The field order is stated three times, in the names of dataTypeOf, in fieldValues and in the
// reads of gunfold. All three must be changed together, or a rebuilt value gets its fields mixed
// up or fails the type check of the reader.
template <>
struct Generic<Point> {
  static TypeRep typeRep() { return TypeRep(TyCon{"tests", "Tests.Point", "Point"}); }
  static DataType dataTypeOf() {
    static const DataType dt = DataType::algebraic("Tests.Point", {{"Point", {"x", "label"}}});
    return dt;
  }
  // Constructor indices start at 1, so the single constructor is number 1.
  static Constructor toConstr(const Point&) { return dataTypeOf().indexConstr(1); }
  static std::vector<AnyData> fieldValues(const Point& p) { return {p.x, p.label}; }
  // Each read asks the supplier for the next field with the type given. Reading in separate
  // statements fixes the order, x before label, which the tests observe as "int" and then
  // "string".
  static Point gunfold(const Constructor& c, FieldReader& r) {
    if (c.index() != 1) raise("gunfold");
    Point p;
    p.x = r.read<int>();
    p.label = r.read<std::string>();
    return p;
  }
};

// The whole element vector is shown as one field, so a generic map sees the list and not the
// single elements.
template <>
struct Generic<SortedSet> {
  static TypeRep typeRep() { return TypeRep(TyCon{"tests", "Tests.SortedSet", "SortedSet"}); }
  static DataType dataTypeOf() {
    static const DataType dt = DataType::algebraic("Tests.SortedSet.SortedSet", {{"fromList"}});
    return dt;
  }
  static Constructor toConstr(const SortedSet&) { return dataTypeOf().indexConstr(1); }
  static std::vector<AnyData> fieldValues(const SortedSet& s) { return {s.elems}; }
  // Looks only at the index, as a one-constructor type may.
  static SortedSet gunfold(const Constructor& c, FieldReader& r) {
    if (c.index() != 1) raise("gunfold", gtest_types::tokenSite());
    // Going through fromList restores the order and uniqueness of the elements whatever vector the
    // supplier returns.
    return SortedSet::fromList(r.read<std::vector<int>>());
  }
};

// A type with DataRep::None has no indexed constructors, so its constructor is made with
// Constructor::opaque. Since gunfold always raises here, rebuild returns the original value, which
// lets maps and folds over a Token still give a result.
template <>
struct Generic<Token> {
  static TypeRep typeRep() { return TypeRep(TyCon{"tests", "Tests.Token", "Token"}); }
  static DataType dataTypeOf() {
    static const DataType dt = DataType::primitive("Tests.Token", DataRep::None);
    return dt;
  }
  // The name carries the value, as in "tok42" for 42. The ContractError is only stored here; it is
  // thrown when somebody asks the constructor for its fixity.
  static Constructor toConstr(const Token& t) {
    return Constructor::opaque(dataTypeOf(), "tok" + std::to_string(t.w),
                               ContractError("fixity", {gtest_types::tokenSite()}));
  }
  static std::vector<AnyData> fieldValues(const Token&) { return {}; }
  static Token rebuild(const Token& t, FieldReader&) { return t; }
  static Token gunfold(const Constructor&, FieldReader&) {
    raise("gunfold", gtest_types::tokenSite());
  }
};

}  // namespace base

namespace {

std::vector<std::string> names(const std::vector<Constructor>& cs) {
  std::vector<std::string> out;
  for (const auto& c : cs) out.push_back(c.name());
  return out;
}

// Adds one to every int anywhere inside a value, by generic recursion over its fields.
AnyData bumpInts(const AnyData& d) {
  // The test for int must come before the recursion, since an int has no fields for gmapT to
  // change. A vector is split into head and tail, so the recursion gets one level deeper with each
  // element.
  if (const int* i = d.get<int>()) return AnyData(*i + 1);
  return base::gmapT(bumpInts, d);
}

// Counts the constructors of a value and all values inside it.
std::size_t countNodes(const AnyData& d) {
  // The start value 1 stands for the node itself and each field adds its own count, so the pair
  // (1, Nothing) gives 1 + 1 + 1 = 3.
  return base::gmapQl([](std::size_t a, std::size_t b) { return a + b; }, std::size_t{1},
                      countNodes, d);
}

TEST(Generic, DescriptionsOfBasicTypes) {
  struct Row {
    DataType dt;
    std::string name;
    std::vector<std::string> constrs;
  };
  // Constructor names are listed in index order. The list is empty for int and std::string, which
  // are not algebraic.
  const std::vector<Row> rows = {
      {base::dataTypeOf<bool>(), "bool", {"False", "True"}},
      {base::dataTypeOf<base::Unit>(), "base::Unit", {"()"}},
      {base::dataTypeOf<std::optional<int>>(), "std::optional", {"Nothing", "Just"}},
      {base::dataTypeOf<std::pair<int, bool>>(), "std::pair", {"(,)"}},
      {base::dataTypeOf<std::vector<int>>(), "std::vector", {"[]", "(:)"}},
      {base::dataTypeOf<int>(), "int", {}},
      {base::dataTypeOf<std::string>(), "std::string", {}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.dt.name(), r.name);
    EXPECT_EQ(names(r.dt.constructors()), r.constrs) << r.name;
    int i = 0;
    for (const auto& c : r.dt.constructors()) {
      // Incrementing before the comparison makes the expected indices 1, 2 and so on.
      EXPECT_EQ(c.index(), ++i);
      EXPECT_EQ(c.dataType(), r.dt);
      EXPECT_TRUE(c.fields().empty());
    }
  }
  EXPECT_EQ(base::dataTypeOf<int>().rep(), DataRep::Int);
  EXPECT_EQ(base::dataTypeOf<double>().rep(), DataRep::Float);
  EXPECT_EQ(base::dataTypeOf<char32_t>().rep(), DataRep::Char);
  EXPECT_EQ(base::dataTypeOf<std::string>().rep(), DataRep::None);
  // The constructor of a non-empty vector is an infix operator, while the empty one is prefix.
  EXPECT_EQ(base::dataTypeOf<std::vector<int>>().indexConstr(2).fixity(), Fixity::infix(5));
  EXPECT_EQ(base::dataTypeOf<std::vector<int>>().indexConstr(1).fixity(), Fixity::prefix());
  EXPECT_EQ(base::dataTypeOf<unsigned char>().name(), "unsigned char");
  EXPECT_EQ(base::dataTypeOf<long long>().name(), "long long");
}

TEST(Generic, QualifiedNamesSplit) {
  // The split is at the last separator, either a dot or "::", and the separator belongs to neither
  // part. A name without one has an empty module.
  const std::vector<std::tuple<std::string, std::string, std::string>> rows = {
      {"Data.HashMap.Internal.HashMap", "Data.HashMap.Internal", "HashMap"},
      {"Rigget.List", "Rigget", "List"},
      {"std::optional", "std", "optional"},
      {"bool", "", "bool"},
  };
  for (const auto& [name, module, unq] : rows) {
    DataType dt = DataType::algebraic(name, {{"C"}});
    EXPECT_EQ(dt.module(), module);
    EXPECT_EQ(dt.unqualifiedName(), unq);
  }
}

TEST(Generic, RecordConstructorKeepsFieldNames) {
  Constructor c = base::toConstr(Point{1, "a"});
  EXPECT_EQ(c.name(), "Point");
  EXPECT_EQ(c.fields(), (std::vector<std::string>{"x", "label"}));
  EXPECT_EQ(c.dataType().name(), "Tests.Point");
  EXPECT_EQ(c.fixity(), Fixity::prefix());
}

TEST(Generic, ToConstrPicksTheValuesConstructor) {
  EXPECT_EQ(base::toConstr(true).name(), "True");
  EXPECT_EQ(base::toConstr(false).name(), "False");
  EXPECT_EQ(base::toConstr(std::optional<int>()).name(), "Nothing");
  EXPECT_EQ(base::toConstr(std::optional<int>(3)).name(), "Just");
  // A vector has two constructors, chosen by whether it is empty, and not by its length.
  EXPECT_EQ(base::toConstr(std::vector<int>{}).name(), "[]");
  EXPECT_EQ(base::toConstr(std::vector<int>{1}).name(), "(:)");
  EXPECT_EQ(base::toConstr(std::pair<int, int>(1, 2)).name(), "(,)");
  EXPECT_EQ(base::toConstr(base::unit).name(), "()");
  // A string is its own constructor name, without quotes or escapes, unlike the characters tested
  // below.
  EXPECT_EQ(base::toConstr(std::string("héllo")).name(), "héllo");
}

TEST(Generic, PrimitiveConstructorsCarryTheirValue) {
  // intValue is an __int128, wide enough for both the smallest signed and the largest unsigned
  // 64-bit number.
  const Constructor lo = base::toConstr(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(lo.name(), "-9223372036854775808");
  EXPECT_EQ(lo.intValue(), std::optional<__int128>(std::numeric_limits<std::int64_t>::min()));
  EXPECT_EQ(base::toConstr(std::numeric_limits<std::uint64_t>::max()).name(),
            "18446744073709551615");
  EXPECT_EQ(base::toConstr(0).name(), "0");
  EXPECT_EQ(base::toConstr(0.1).name(), "0.1");
  EXPECT_EQ(base::toConstr(-2.5f).name(), "-2.5");
  EXPECT_EQ(base::toConstr(std::nan("")).name(), "NaN");
  EXPECT_EQ(base::toConstr(-std::numeric_limits<double>::infinity()).name(), "-Infinity");
  EXPECT_EQ(base::toConstr(U'a').name(), "'a'");
  EXPECT_EQ(base::toConstr(U'\'').name(), "'\\''");
  // Characters outside printable ASCII are escaped by their decimal code: 0xE9 is 14 * 16 + 9 =
  // 233, and a newline is 10.
  EXPECT_EQ(base::toConstr(U'\u00e9').name(), "'\\233'");
  EXPECT_EQ(base::toConstr(U'\n').name(), "'\\10'");
  EXPECT_EQ(base::toConstr(U'x').charValue(), std::optional<char32_t>(U'x'));
  EXPECT_EQ(base::toConstr(1.5).floatValue(), std::optional<double>(1.5));
  // Asking for a value of another kind gives an empty optional and does not raise.
  EXPECT_FALSE(base::toConstr(1.5).intValue());

  EXPECT_EQ(base::toConstr(5), base::toConstr(5));
  EXPECT_FALSE(base::toConstr(5) == base::toConstr(6));
  EXPECT_FALSE(base::toConstr(5) == base::toConstr(5L));  // another data type
  // Constructors of NaN count as equal, although a NaN double is unequal to itself.
  EXPECT_EQ(base::toConstr(std::nan("")), base::toConstr(std::nan("")));
}

TEST(Generic, BrokenContractsOfDescriptions) {
  EXPECT_EQ(contractText([] { base::dataTypeOf<bool>().indexConstr(3); }),
            "indexConstr: no constructor with index 3 in bool");
  // Index 0 is out of range like 3, because counting starts at 1.
  EXPECT_EQ(contractText([] { base::dataTypeOf<bool>().indexConstr(0); }),
            "indexConstr: no constructor with index 0 in bool");
  EXPECT_EQ(contractText([] { base::dataTypeOf<int>().indexConstr(1); }),
            "indexConstr: not an algebraic data type: int");
  EXPECT_EQ(contractText([] { base::toConstr(7).index(); }),
            "index: not an algebraic data type: int");
  EXPECT_EQ(contractText([] { base::toConstr(Token{1}).index(); }),
            "index: not an algebraic data type: Tests.Token");
  EXPECT_EQ(contractText([] { Constructor::intConstr(base::dataTypeOf<bool>(), 1); }),
            "intConstr: not an Int data type: bool");
  // opaque accepts only types declared with DataRep::None, and int has a representation of its
  // own.
  EXPECT_EQ(contractText([] { Constructor::opaque(base::dataTypeOf<int>(), "x"); }),
            "opaque: not a data type without representation: int");
}

TEST(Generic, FailingFixityRaisesTheGivenContract) {
  const Constructor c = base::toConstr(Token{42});
  EXPECT_EQ(c.name(), "tok42");
  EXPECT_TRUE(c.fields().empty());
  // A plain try block is used here because the call sites are checked as well as the text. FAIL
  // catches the case where nothing is thrown.
  try {
    (void)c.fixity();
    FAIL() << "fixity did not fail";
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "fixity");
    // The assertion stops the test before sites()[0] is read from an empty list.
    ASSERT_EQ(e.sites().size(), 1u);
    EXPECT_EQ(e.sites()[0], gtest_types::tokenSite());
  }
}

TEST(Generic, FieldValuesInOrder) {
  auto fs = base::fieldValues(std::pair<int, std::string>(3, "x"));
  ASSERT_EQ(fs.size(), 2u);
  EXPECT_EQ(fs[0].as<int>(), 3);
  EXPECT_EQ(fs[1].as<std::string>(), "x");
  // A non-empty vector has exactly two fields, its first element and the vector of the rest, so
  // {1, 2, 3} gives 1 and {2, 3}.
  auto vs = base::fieldValues(std::vector<int>{1, 2, 3});
  ASSERT_EQ(vs.size(), 2u);
  EXPECT_EQ(vs[0].as<int>(), 1);
  EXPECT_EQ(vs[1].as<std::vector<int>>(), (std::vector<int>{2, 3}));
  EXPECT_TRUE(base::fieldValues(std::optional<int>()).empty());
  EXPECT_TRUE(base::fieldValues(Token{1}).empty());
}

TEST(Generic, AnyDataKeepsItsType) {
  AnyData d = std::vector<int>{1, 2};
  EXPECT_TRUE(d.is<std::vector<int>>());
  // get answers a wrong type with a null pointer, while as raises. Neither converts, so a vector
  // of int is not seen as a vector of long.
  EXPECT_EQ(d.get<std::vector<long>>(), nullptr);
  EXPECT_EQ(d.typeRep().show(), "vector<int>");
  EXPECT_EQ(d.toConstr().name(), "(:)");
  EXPECT_EQ(contractText([&] { (void)d.as<int>(); }),
            "AnyData: a value of type vector<int> used as int");
}

TEST(Generic, TypeRepsAndCasts) {
  using P = std::pair<int, std::vector<bool>>;
  EXPECT_EQ(base::typeRep<P>().show(), "pair<int, vector<bool>>");
  EXPECT_EQ(base::typeRep<P>().tyCon().module, "std");
  const base::TypeRep optCon(base::TyCon{"", "std", "optional"});
  const base::TypeRep pairCon(base::TyCon{"", "std", "pair"});
  // This is pair with its first argument already filled in. dataCast2 wants the bare constructor
  // with both arguments open, so it refuses this one.
  const base::TypeRep pairInt(base::TyCon{"", "std", "pair"}, {base::typeRep<int>()});
  EXPECT_TRUE(base::dataCast1<std::optional<int>>(optCon));
  EXPECT_FALSE(base::dataCast1<std::optional<int>>(pairCon));
  EXPECT_FALSE(base::dataCast1<P>(pairInt));  // the pair offers only the two-parameter cast
  EXPECT_TRUE(base::dataCast2<P>(pairCon));
  EXPECT_FALSE(base::dataCast2<P>(pairInt));
  EXPECT_FALSE(base::dataCast1<bool>(optCon));
  EXPECT_FALSE(base::dataCast2<Token>(pairCon));
}

TEST(Generic, GfoldlGivesTheConstructorFunctionAndTheFields) {
  const Point p{4, "four"};
  // The accumulator keeps the constructor function apart from the fields seen, so that the
  // function can be applied afterwards to any suitable list.
  struct Acc {
    std::function<Point(const std::vector<AnyData>&)> build;
    std::vector<AnyData> seen;
  };
  // The second function turns the constructor function into the starting accumulator; the first
  // then runs once per field, in field order.
  Acc acc = base::gfoldl(
      [](Acc a, const AnyData& f) {
        a.seen.push_back(f);
        return a;
      },
      [](base::ConstrFn<Point> fn) {
        return Acc{fn, {}};
      },
      p);
  ASSERT_EQ(acc.seen.size(), 2u);
  EXPECT_EQ(acc.seen[0].as<int>(), 4);
  EXPECT_EQ(acc.build(acc.seen), p);
  // The constructor function builds from the list it is given, not from p, so other fields give
  // another Point.
  EXPECT_EQ(acc.build({AnyData(5), AnyData(std::string("five"))}), (Point{5, "five"}));
  // An opaque value: the step function is never called, the constructor function gives it back.
  int steps = 0;
  Token t = base::gfoldl(
      [&](Token x, const AnyData&) {
        ++steps;
        return x;
      },
      [](base::ConstrFn<Token> fn) { return fn({}); }, Token{9});
  EXPECT_EQ(t, Token{9});
  EXPECT_EQ(steps, 0);
}

TEST(Generic, GunfoldAsksForEachFieldWithItsType) {
  std::vector<std::string> asked;
  // The supplier gets a description of the wanted field, not a value. The fallback works for a
  // vector because its constructor 1 is the empty list; a first constructor that needs fields
  // would make fromConstr raise.
  auto supply = [&](const DataInfo& field) -> AnyData {
    asked.push_back(field.typeRep().show());
    if (field.is<int>()) return 7;
    if (field.is<std::string>()) return std::string("seven");
    // Any algebraic field: its first constructor, without fields.
    return field.fromConstr(field.dataTypeOf().indexConstr(1));
  };
  EXPECT_EQ(base::gunfold<Point>(supply, base::dataTypeOf<Point>().indexConstr(1)),
            (Point{7, "seven"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"int", "string"}));
  // A one-field structure rebuilt from a supplied empty list is empty.
  EXPECT_EQ(base::gunfold<SortedSet>(supply, base::dataTypeOf<SortedSet>().indexConstr(1)),
            SortedSet{});
  // Any algebraic constructor of index 1 is accepted; index 2 of another type is not.
  EXPECT_EQ(base::gunfold<SortedSet>(supply, base::dataTypeOf<bool>().indexConstr(1)), SortedSet{});
  // True is constructor 2 of bool, so it fails the index check in gunfold, which raises with the
  // token's site.
  try {
    base::gunfold<SortedSet>(supply, base::dataTypeOf<bool>().indexConstr(2));
    FAIL();
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "gunfold");
    EXPECT_EQ(e.sites(), std::vector<base::CallSite>{gtest_types::tokenSite()});
  }
  EXPECT_EQ(contractText([&] { base::gunfold<Token>(supply, base::toConstr(Token{1})); }),
            "gunfold");
  // A supplier that answers with the wrong type.
  auto wrong = [](const DataInfo&) -> AnyData { return true; };
  // Fields are numbered from 0 in the message. The first read wants the int x and gets a bool, so
  // label is not asked for.
  EXPECT_EQ(contractText([&] { base::gunfold<Point>(wrong, base::toConstr(Point{})); }),
            "gunfold: field 0 has type bool, expected int");
}

TEST(Generic, GunfoldOfBasicTypesByIndex) {
  // For constructor 2 of a vector, the head is answered with 5 and the tail with the empty list,
  // which gives {5}.
  auto five = [](const DataInfo& f) -> AnyData {
    if (f.is<int>()) return 5;
    return f.fromConstr(f.dataTypeOf().indexConstr(1));
  };
  const DataType opt = base::dataTypeOf<std::optional<int>>();
  EXPECT_EQ(base::gunfold<std::optional<int>>(five, opt.indexConstr(1)), std::nullopt);
  EXPECT_EQ(base::gunfold<std::optional<int>>(five, opt.indexConstr(2)), std::optional<int>(5));
  EXPECT_EQ(
      base::gunfold<std::vector<int>>(five, base::dataTypeOf<std::vector<int>>().indexConstr(2)),
      (std::vector<int>{5}));
  EXPECT_EQ(base::fromConstr<bool>(base::dataTypeOf<bool>().indexConstr(2)), true);
  EXPECT_EQ(contractText([&] { base::fromConstr<base::Unit>(opt.indexConstr(2)); }), "gunfold");
  EXPECT_EQ(contractText([&] { base::fromConstr<int>(base::toConstr(true)); }), "gunfold");
  // The constructor must belong to the very type being built. 300 would not fit anyway, but 200 as
  // an int is refused too, and is accepted only when made from an unsigned char.
  EXPECT_EQ(contractText([&] { base::fromConstr<unsigned char>(base::toConstr(300u)); }),
            "gunfold");
  EXPECT_EQ(contractText([&] { base::fromConstr<unsigned char>(base::toConstr(200)); }), "gunfold");
  EXPECT_EQ(base::fromConstr<unsigned char>(base::toConstr(static_cast<unsigned char>(200))), 200);
  EXPECT_EQ(base::fromConstr<std::string>(base::toConstr(std::string("abc"))), "abc");
  // Token and std::string are both DataRep::None, yet a constructor of one does not build the
  // other.
  EXPECT_EQ(contractText([&] { base::fromConstr<std::string>(base::toConstr(Token{1})); }),
            "gunfold");
}

TEST(Generic, FromConstrFieldsChecksCountAndTypes) {
  const Constructor just = base::toConstr(std::optional<int>(1));
  EXPECT_EQ(base::fromConstrFields<std::optional<int>>(just, {AnyData(9)}), std::optional<int>(9));
  EXPECT_EQ(contractText([&] { base::fromConstrFields<std::optional<int>>(just, {}); }),
            "fromConstrFields: too few fields");
  EXPECT_EQ(contractText([&] {
              base::fromConstrFields<std::optional<int>>(just, {AnyData(1), AnyData(2)});
            }),
            "fromConstrFields: too many fields");
  // Field types must match exactly; a long is not narrowed to int, even for the value 1.
  EXPECT_EQ(contractText([&] { base::fromConstrFields<std::optional<int>>(just, {AnyData(1L)}); }),
            "fromConstrFields: field 0 has type long, expected int");
  // fromConstr supplies no fields, so it serves only constructors that need none.
  EXPECT_EQ(contractText([&] { base::fromConstr<std::optional<int>>(just); }),
            "fromConstr: too few fields");
}

TEST(Generic, GmapTReplacesEachField) {
  auto plusOne = [](const AnyData& d) -> AnyData {
    if (const int* i = d.get<int>()) return *i + 1;
    return d;
  };
  EXPECT_EQ(base::gmapT(plusOne, std::pair<int, int>(1, 2)), (std::pair<int, int>(2, 3)));
  EXPECT_EQ(base::gmapT(plusOne, std::optional<int>(1)), std::optional<int>(2));
  EXPECT_EQ(base::gmapT(plusOne, std::optional<int>()), std::nullopt);
  // One level only: the tail of a list is one field, left as it is.
  EXPECT_EQ(base::gmapT(plusOne, std::vector<int>{1, 2, 3}), (std::vector<int>{2, 2, 3}));
  EXPECT_EQ(base::gmapT(plusOne, Token{3}), Token{3});
  // A transformation may change a field's value but not its type: adding 1L makes the result a
  // long, which cannot go back into an int field.
  auto toLong = [](const AnyData& d) -> AnyData { return 1L + d.as<int>(); };
  EXPECT_EQ(contractText([&] { base::gmapT(toLong, std::pair<int, int>(1, 2)); }),
            "gmapT: field 0 has type long, expected int");
}

TEST(Generic, GmapTThroughANormalisingConstructor) {
  const SortedSet s = SortedSet::fromList({3, 1, 2});
  // The reversed list {3, 2, 1} is sorted again while rebuilding, so the set comes back unchanged.
  auto reverse = [](const AnyData& d) -> AnyData {
    auto v = d.as<std::vector<int>>();
    std::reverse(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(base::gmapT(reverse, s), s);
  // The field becomes {1, 2, 3, 2, 9}; rebuilding drops the second 2.
  auto appendDup = [](const AnyData& d) -> AnyData {
    auto v = d.as<std::vector<int>>();
    v.push_back(2);
    v.push_back(9);
    return v;
  };
  EXPECT_EQ(base::gmapT(appendDup, s), SortedSet::fromList({1, 2, 3, 9}));
  // There is one result per field, and the set has one field even when empty, hence {0} and not an
  // empty list.
  auto count = [](const AnyData& d) { return d.as<std::vector<int>>().size(); };
  EXPECT_EQ(base::gmapQ(count, s), std::vector<std::size_t>{3});
  EXPECT_EQ(base::gmapQ(count, SortedSet{}), std::vector<std::size_t>{0});
}

TEST(Generic, QueriesVisitFieldsInOrder) {
  const Point p{3, "c"};
  auto show = [](const AnyData& d) { return d.toConstr().name(); };
  EXPECT_EQ(base::gmapQ(show, p), (std::vector<std::string>{"3", "c"}));
  // The brackets show how the results are combined: the left fold starts with z and the first
  // field, the right fold with the last field and z.
  auto cat = [](std::string a, std::string b) { return "(" + a + "." + b + ")"; };
  EXPECT_EQ(base::gmapQl(cat, std::string("z"), show, p), "((z.3).c)");
  EXPECT_EQ(base::gmapQr(cat, std::string("z"), show, p), "(3.(c.z))");
  std::vector<std::string> order;
  // Logging shows that the right fold still runs the query on the first field first, though it
  // combines from the last.
  auto logShow = [&](const AnyData& d) {
    order.push_back(show(d));
    return show(d);
  };
  base::gmapQr(cat, std::string("z"), logShow, p);
  EXPECT_EQ(order, (std::vector<std::string>{"3", "c"}));
  // Field positions count from 0, unlike constructor indices. A Token has no fields, so even
  // position 0 is out of range.
  EXPECT_EQ(base::gmapQi(1, show, p), "c");
  EXPECT_EQ(contractText([&] { base::gmapQi(2, show, p); }), "gmapQi: index out of range");
  EXPECT_EQ(contractText([&] { base::gmapQi(0, show, Token{1}); }), "gmapQi: index out of range");
  EXPECT_TRUE(base::gmapQ(show, Token{1}).empty());
  EXPECT_EQ(base::gmapQl(cat, std::string("z"), show, Token{1}), "z");
  EXPECT_EQ(base::gmapQr(cat, std::string("z"), show, Token{1}), "z");
}

TEST(Generic, EffectfulMapsWithFailure) {
  using P = std::pair<int, int>;
  std::vector<int> calls;
  // Succeeds on even numbers (halving them), fails on odd ones.
  auto half = [&](const AnyData& d) -> std::optional<AnyData> {
    const int i = d.as<int>();
    calls.push_back(i);
    if (i % 2) return std::nullopt;
    return AnyData(i / 2);
  };
  struct Row {
    P in;
    std::optional<P> m, mp, mo;
    std::vector<int> callsM, callsMp, callsMo;
  };
  // gmapM needs every field to succeed and stops at the first failure. gmapMp tries all fields,
  // keeps the old value where one fails, and fails only if none succeeds. gmapMo changes the first
  // field that succeeds and then stops. For {3, 6}, gmapM gives up after 3, while the other two go
  // on to 6 and give {3, 3}.
  const std::vector<Row> rows = {
      {{4, 6}, P{2, 3}, P{2, 3}, P{2, 6}, {4, 6}, {4, 6}, {4}},
      {{3, 6}, std::nullopt, P{3, 3}, P{3, 3}, {3}, {3, 6}, {3, 6}},
      {{4, 5}, std::nullopt, P{2, 5}, P{2, 5}, {4, 5}, {4, 5}, {4}},
      {{1, 3}, std::nullopt, std::nullopt, std::nullopt, {1}, {1, 3}, {1, 3}},
  };
  for (const auto& r : rows) {
    // The log is shared by the three maps, so it is emptied before each one.
    calls.clear();
    EXPECT_EQ(base::gmapM(half, r.in), r.m);
    EXPECT_EQ(calls, r.callsM);
    calls.clear();
    EXPECT_EQ(base::gmapMp(half, r.in), r.mp);
    EXPECT_EQ(calls, r.callsMp);
    calls.clear();
    EXPECT_EQ(base::gmapMo(half, r.in), r.mo);
    EXPECT_EQ(calls, r.callsMo);
  }
  // A value without fields: gmapM gives it back; the other two have nothing to change.
  EXPECT_EQ(base::gmapM(half, Token{2}), std::optional<Token>(Token{2}));
  EXPECT_EQ(base::gmapMp(half, Token{2}), std::nullopt);
  EXPECT_EQ(base::gmapMo(half, Token{2}), std::nullopt);
}

TEST(Generic, GenericRecursionReachesNestedValues) {
  using V = std::vector<std::pair<int, std::optional<int>>>;
  const V v = {{1, std::nullopt}, {2, 5}};
  // Both ints of the second pair grow, the 5 inside the optional too, while the empty optional has
  // nothing to change.
  const AnyData out = bumpInts(AnyData(v));
  EXPECT_EQ(out.as<V>(), (V{{2, std::nullopt}, {3, 6}}));
  // (:) ((,) 1 Nothing) ((:) ((,) 2 (Just 5)) []): ten constructors.
  EXPECT_EQ(countNodes(AnyData(v)), 10u);
  EXPECT_EQ(bumpInts(AnyData(Point{1, "p"})).as<Point>(), (Point{2, "p"}));
}

QX_PROPERTY(Generic, RebuildingFromConstructorAndFieldsGivesTheValue) {
  auto raw = *rc::gen::arbitrary<std::vector<std::tuple<int, bool, std::string>>>();
  auto b = testsupport::anyBool();
  auto d = *rc::gen::arbitrary<double>();
  auto u = *rc::gen::arbitrary<std::uint8_t>();
  auto cw = testsupport::anyUint32();
  using V = std::vector<std::pair<int, std::optional<std::string>>>;
  // The remainder lies between -999 and 999, so adding one cannot overflow. The bool of each tuple
  // decides whether its string is kept or the optional is left empty.
  V v;
  for (const auto& [i, present, s] : raw)  // i kept small: room for bumpInts below
    v.emplace_back(i % 1000, present ? std::optional<std::string>(s) : std::nullopt);
  // The cast checks no range, so the round trip below has to hold for numbers that are not valid
  // characters as well.
  const auto c = static_cast<char32_t>(cw);
  RC_ASSERT(base::fromConstrFields<V>(base::toConstr(v), base::fieldValues(v)) == v);
  // A bool has no fields, so its constructor alone must bring the value back.
  RC_ASSERT(base::fromConstrFields<bool>(base::toConstr(b), base::fieldValues(b)) == b);
  RC_ASSERT(base::fromConstr<std::uint8_t>(base::toConstr(u)) == u);
  RC_ASSERT(base::fromConstr<char32_t>(base::toConstr(c)) == c);
  const double back = base::fromConstr<double>(base::toConstr(d));
  // NaN needs its own case because it never compares equal. Zeros of either sign compare equal, so
  // a lost sign of zero would go unnoticed here.
  RC_ASSERT((back == d || (std::isnan(back) && std::isnan(d))));
  // The identity transformation changes nothing, at every level.
  RC_ASSERT(base::gmapT([](const AnyData& x) { return x; }, v) == v);
  // The expected value is computed with an ordinary loop. Only the first half of each pair holds
  // an int, so the optional strings must come through untouched.
  RC_ASSERT(bumpInts(AnyData(v)).as<V>() == [&] {
    V w = v;
    for (auto& [i, s] : w) i += 1;
    return w;
  }());
}

}  // namespace
