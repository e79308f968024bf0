// Text forms of Identity and Const, reflection of base's own value types, hashing of
// code-point strings, and tables that define one member of a default pair.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/NumberSupport.hpp"
#include "base/TextSupport.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/GenericInstances.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Rational.hpp"
#include "qxbase/ShowReadIdentity.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/These.hpp"
#include "support/Laws.hpp"
#include "support/TestTypes.hpp"

namespace {

using base::AnyData;
using base::Integer;
using base::List;
using base::NonEmpty;

using testsupport::showAt;

TEST(IdentityConstText, RenderingAndReading) {
  EXPECT_EQ(base::show(base::Identity<int>{3}), "Identity 3");
  // At precedence 11 the whole text gains parentheses, as an argument of another constructor
  // needs; the -3 inside has its own pair already, since a bare minus after the constructor name
  // would not stand as an argument.
  EXPECT_EQ(showAt(11, base::Identity<int>{-3}), "(Identity (-3))");
  EXPECT_EQ(base::show(base::Const<std::string, int>{"x"}), "Const \"x\"");
  EXPECT_EQ(showAt(11, base::Const<int, bool>{1}), "(Const 1)");
  // The reader takes spare spaces and redundant parentheses, around the whole value as well as
  // around its argument. A missing argument or another constructor's name gives nullopt instead of
  // an exception.
  EXPECT_EQ(base::readMaybe<base::Identity<int>>(" ( Identity ( 4 ) ) "), base::Identity<int>{4});
  EXPECT_EQ(base::readMaybe<base::Identity<int>>("Identity"), std::nullopt);
  EXPECT_EQ(base::readMaybe<base::Identity<int>>("Const 4"), std::nullopt);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument list.
  EXPECT_EQ((base::readMaybe<base::Const<int, std::string>>("Const 4")),
            (base::Const<int, std::string>{4}));
  testsupport::checkShowRead(
      rc::gen::map(rc::gen::arbitrary<int>(), [](int x) { return base::Identity<int>{x}; }));
  testsupport::checkShowRead(rc::gen::map(rc::gen::arbitrary<std::string>(), [](std::string s) {
    return base::Const<std::string, bool>{std::move(s)};
  }));
  // The doubled braces build one Identity inside another around a generated Either, so the text
  // has to nest parentheses more than one level deep.
  testsupport::checkShowRead(rc::gen::map(
      rc::gen::arbitrary<base::Either<int, bool>>(),
      [](auto e) { return base::Identity<base::Identity<base::Either<int, bool>>>{{e}}; }));
}

// Reflection round trip: the fields rebuild the value through its constructor.
template <class T>
void checkRebuilds(const T& x, const std::string& constr, std::size_t fields) {
  const base::Constructor c = base::toConstr(x);
  EXPECT_EQ(c.name(), constr);
  const std::vector<AnyData> fs = base::Generic<T>::fieldValues(x);
  EXPECT_EQ(fs.size(), fields);
  // Rebuilding uses nothing of x but its constructor and its field list, so a field that is
  // missing, out of order or of the wrong type shows up here. The streamed name tells which of the
  // many callers failed.
  EXPECT_EQ(base::fromConstrFields<T>(c, fs), x) << constr;
  // Mapping the identity function over the direct fields takes the value apart and puts it
  // together again, and must change nothing.
  EXPECT_EQ(base::gmapT([](const AnyData& d) { return d; }, x), x) << constr;
}

TEST(GenericOfBaseTypes, ConstructorsAndFields) {
  using E = base::Either<int, std::string>;
  using T = base::These<int, bool>;
  checkRebuilds(base::Identity<int>{5}, "Identity", 1);
  checkRebuilds(E(base::Left(1)), "Left", 1);
  checkRebuilds(E(base::Right(std::string("r"))), "Right", 1);
  checkRebuilds(T(base::This(1)), "This", 1);
  checkRebuilds(T(base::That(true)), "That", 1);
  checkRebuilds(T(1, false), "These", 2);
  checkRebuilds(List<int>(), "[]", 0);
  // A non-empty list has two fields whatever its length: {1, 2, 3} gives the head 1 and the tail
  // {2, 3}. The empty list has its own constructor and no fields.
  checkRebuilds(List<int>{1, 2, 3}, "(:)", 2);
  checkRebuilds(NonEmpty<int>(1, List<int>{2}), ":|", 2);
  // An Integer has no fields; its constructor's name is its decimal text, so rebuilding depends on
  // that text alone. The value 2^200 shows that this holds beyond 64 bits too.
  checkRebuilds(Integer(-42), "-42", 0);
  checkRebuilds(Integer(1).shiftL(200), Integer(1).shiftL(200).toString(), 0);

  EXPECT_EQ(base::dataTypeOf(List<int>()).name(), "base::List");
  EXPECT_EQ(base::dataTypeOf(Integer(0)).rep(), base::DataRep::None);
  EXPECT_EQ(base::toConstr(List<int>{1}).fixity(), base::Fixity::infix(5));
  EXPECT_EQ(base::toConstr(base::Identity<int>{1}).fields(),
            (std::vector<std::string>{"runIdentity"}));
  EXPECT_EQ((base::typeRep<base::Either<int, Integer>>().show()), "Either<int, Integer>");
  // The type constructor is built by hand from its three name parts, so these strings must agree
  // with those registered for the type. Either takes two type arguments and goes through
  // dataCast2, List takes one and goes through dataCast1.
  EXPECT_TRUE(base::dataCast2<E>(base::TypeRep(base::TyCon{"qxbase", "base", "Either"})));
  EXPECT_TRUE(base::dataCast1<List<int>>(base::TypeRep(base::TyCon{"qxbase", "base", "List"})));

  // A list's tail field is the rest itself, so a deep generic walk is linear.
  const List<int> xs{1, 2, 3};
  const auto fs = base::Generic<List<int>>::fieldValues(xs);
  // Identity is asked for here, not equality: a tail copied element by element would be equal to
  // xs.tail() and still fail.
  EXPECT_TRUE(base::identical(fs[1].as<List<int>>(), xs.tail()));

  // A constructor of another type, or a text that is no number, does not build an Integer.
  EXPECT_THROW(base::fromConstrFields<Integer>(base::toConstr(std::string("12")), {}),
               base::ContractError);
  // This constructor carries Integer's own data type, so the text "1x" is the one ground for
  // refusing it.
  EXPECT_THROW(base::fromConstrFields<Integer>(
                   base::Constructor::opaque(base::dataTypeOf(Integer(0)), "1x"), {}),
               base::ContractError);
}

TEST(HashU32String, CodePointsThenCount) {
  // The second character lies above U+FFFF but is still one char32_t, so the size mixed in below
  // is 2.
  const std::u32string s = U"a\U0001F600";
  std::int64_t expect = 7;
  // Each code point is hashed with the result so far as its salt, which makes the hash depend on
  // order; the count goes in last.
  for (char32_t c : s) expect = base::hashWithSalt(expect, c);
  expect = base::mixWord(expect, s.size());
  EXPECT_EQ(base::hashWithSalt(7, s), expect);
  EXPECT_EQ(base::hashWithSalt(7, s),
            base::hashWithSalt(7, std::vector<char32_t>(s.begin(), s.end())));
  EXPECT_NE(base::hash(std::u32string(U"ab")), base::hash(std::u32string(U"ba")));
  // The explicit length 1 makes a string holding one NUL. Without it the constructor would stop at
  // the NUL, and the empty string would be compared with itself.
  EXPECT_NE(base::hash(std::u32string()), base::hash(std::u32string(U"\0", 1)));
}

}  // namespace

// One member of each default pair: the other comes from the defaults helper.
namespace base4btest {
// Wraps a Rational so that it can have tables of its own: its Num table defines negate but not
// minus, and its Fractional table divide but not recip.
struct OnlyNegate {
  base::Rational v;
  bool operator==(const OnlyNegate&) const = default;
};
// The mirror image of OnlyNegate: minus without negate, and recip without divide.
struct OnlyMinus {
  base::Rational v;
  bool operator==(const OnlyMinus&) const = default;
};
}  // namespace base4btest

// Each member unwraps the Rational, computes and wraps again. Adding a minus here would hide the
// inherited one and defeat the test below.
template <>
struct base::Num<base4btest::OnlyNegate> : base::NumDefaults<base4btest::OnlyNegate> {
  using T = base4btest::OnlyNegate;
  static T plus(const T& a, const T& b) { return {a.v + b.v}; }
  static T times(const T& a, const T& b) { return {a.v * b.v}; }
  static T negate(const T& a) { return {-a.v}; }
  static T abs(const T& a) { return {a.v.abs()}; }
  static T signum(const T& a) { return {base::Rational(a.v.signum())}; }
  static T fromInteger(const base::Integer& n) { return {base::Rational(n)}; }
};
// Leaves out recip, so that reciprocals have to come from FractionalDefaults.
template <>
struct base::Fractional<base4btest::OnlyNegate> : base::FractionalDefaults<base4btest::OnlyNegate> {
  using T = base4btest::OnlyNegate;
  static T divide(const T& a, const T& b) { return {a.v / b.v}; }
  static T fromRational(const base::Rational& r) { return {r}; }
};
// Leaves out negate, so that negation has to come from NumDefaults.
template <>
struct base::Num<base4btest::OnlyMinus> : base::NumDefaults<base4btest::OnlyMinus> {
  using T = base4btest::OnlyMinus;
  static T plus(const T& a, const T& b) { return {a.v + b.v}; }
  static T minus(const T& a, const T& b) { return {a.v - b.v}; }
  static T times(const T& a, const T& b) { return {a.v * b.v}; }
  static T abs(const T& a) { return {a.v.abs()}; }
  static T signum(const T& a) { return {base::Rational(a.v.signum())}; }
  static T fromInteger(const base::Integer& n) { return {base::Rational(n)}; }
};
// Leaves out divide, so that division has to come from FractionalDefaults.
template <>
struct base::Fractional<base4btest::OnlyMinus> : base::FractionalDefaults<base4btest::OnlyMinus> {
  using T = base4btest::OnlyMinus;
  static T recip(const T& a) { return {a.v.recip()}; }
  static T fromRational(const base::Rational& r) { return {r}; }
};

namespace {

// True when the table accepts a minus with a trailing DefaultSlot; the expression is checked for
// validity and not run. A two-argument minus declared in the table itself hides the inherited
// overload by name, so the three-argument call no longer compiles and the concept is false.
template <class T>
concept DefaultMinus = requires(const T& x) {
  base::Num<T>::minus(x, x, base::DefaultSlot());
};
template <class T>
concept DefaultNegate = requires(const T& x) {
  base::Num<T>::negate(x, base::DefaultSlot());
};

TEST(DefaultPairs, EitherMemberGivesTheOther) {
  using base4btest::OnlyMinus;
  using base4btest::OnlyNegate;
  // With a = 7/2 and b = 1/3 the four results are 19/6, -7/2, 3 and 21/2, so swapped operands or a
  // lost sign would be noticed.
  const base::Rational a(7, 2), b(1, 3);
  EXPECT_EQ(base::minus(OnlyNegate{a}, OnlyNegate{b}).v, a - b);
  EXPECT_EQ(base::negate(OnlyMinus{a}).v, -a);
  EXPECT_EQ(base::recip(OnlyNegate{b}).v, b.recip());
  EXPECT_EQ(base::divide(OnlyMinus{a}, OnlyMinus{b}).v, a / b);
  // The default member is marked by its trailing slot; a table's own member is not.
  static_assert(DefaultMinus<OnlyNegate> && !DefaultNegate<OnlyNegate>);
  static_assert(!DefaultMinus<OnlyMinus> && DefaultNegate<OnlyMinus>);
}

}  // namespace
