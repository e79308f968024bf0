// The strict list as a value: equality, ordering, hashing, deep evaluation, text forms,
// reflection and the sum-of-products representation.
#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "Rigget.hpp"
#include "Rigget/Prelude.hpp"
#include "qxbase/GenericInstances.hpp"
#include "rigget/Support.hpp"
#include "support/LateUse.hpp"

using namespace Rigget;
using rigget_test::vec;
using L = List<int>;
using V = std::vector<int>;

namespace {

TEST(RiggetValue, EqualityAndOrdering) {
  EXPECT_TRUE((L{1, 2} == L{1, 2}));
  // The lists agree up to the end of the shorter one, so equality has to look at the length as
  // well as at the elements.
  EXPECT_FALSE((L{1, 2} == L{1, 2, 3}));
  EXPECT_FALSE((L{1} == L()));
  EXPECT_FALSE((L() == L{1}));
  EXPECT_TRUE((L() == L()));
  EXPECT_TRUE((L{1} != L{2}));

  // The first difference decides. If there is none, the list that ends first is the greater: {1,
  // 2} is less than {1}, unlike with std::vector, but {1, 3} is less than {2} because 1 < 2
  // settles it earlier.
  const struct {
    L a, b;
    std::strong_ordering want;
  } cases[] = {
      {L{1, 2}, L{1}, std::strong_ordering::less},
      {L{1}, L{1, 2}, std::strong_ordering::greater},
      {L(), L{5}, std::strong_ordering::greater},
      {L{5}, L(), std::strong_ordering::less},
      {L{1, 3}, L{2}, std::strong_ordering::less},
      {L{2}, L{1, 3}, std::strong_ordering::greater},
      {L{1, 2}, L{1, 2}, std::strong_ordering::equal},
      {L(), L(), std::strong_ordering::equal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a <=> c.b, c.want) << base::show(c.a) << " vs " << base::show(c.b);
    // Each operator is checked against the sign of the expected ordering, so one that disagreed
    // with <=> would be caught.
    EXPECT_EQ(c.a < c.b, c.want < 0);
    EXPECT_EQ(c.a >= c.b, !(c.want < 0));
    EXPECT_EQ(c.a > c.b, c.want > 0);
    EXPECT_EQ(c.a <= c.b, !(c.want > 0));
  }
  // Nil is the greatest list.
  for (const L& l : {L{9, 9, 9}, L{0}, L{-5, 1}}) EXPECT_LT(l, L());

  const L a{1}, b{1};
  // The lists are equal but separate objects, so the addresses tell which argument came back: max
  // gives the second on a tie and min the first. std::max would give the first.
  EXPECT_EQ(&Rigget::max(a, b), &b);
  EXPECT_EQ(&Rigget::min(a, b), &a);
  EXPECT_EQ(Rigget::max(L{1}, L{1, 2}), L{1});  // the shorter list is the greater
}

TEST(RiggetValue, Hashing) {
  // Pins the hash of the empty list under the default salt, so a change to the mixing or to that
  // salt fails here even if all the hashes stay consistent with each other.
  EXPECT_EQ(static_cast<std::uint64_t>(base::hash(L())), 0x6d979832135505d9ULL);
  // Nil mixes in 1 and then 0, whatever the salt; the salts cover zero, a negative number and the
  // default.
  for (std::int64_t s : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-7}, base::defaultSalt})
    EXPECT_EQ(base::hashWithSalt(s, L()), base::mixWord(base::mixWord(s, 1), 0));
  // Each cell mixes 0, then its element with the running salt.
  const std::int64_t s = 12345;
  // Traces the hash of {1, 2} by hand: mix 0, hash 1, mix 0, hash 2, and then 1 and 0 for the end.
  // Each result is the salt of the next step, which is why the order of elements matters below.
  const std::int64_t one = base::hashWithSalt(base::mixWord(s, 0), 1);
  const std::int64_t two = base::hashWithSalt(base::mixWord(one, 0), 2);
  EXPECT_EQ(base::hashWithSalt(s, L{1, 2}), base::mixWord(base::mixWord(two, 1), 0));
  EXPECT_NE(base::hash(L{1, 2}), base::hash(L{2, 1}));
  EXPECT_EQ(std::hash<L>()(L{1, 2}), static_cast<std::size_t>(base::hash(L{1, 2})));
  std::unordered_set<L> set{L{1}, L{1}, L()};
  // The two equal lists must collapse into one entry, which needs the hash and == to agree.
  EXPECT_EQ(set.size(), 2u);
}

TEST(RiggetValue, DeepEvaluation) {
  // Has no expectation: it checks that deep evaluation compiles for string elements and returns.
  base::rnf(List<std::string>{"a", "b"});
  V seen;
  // The given action runs once per element, from front to back, as the recorded values show.
  base::liftRnf([&](int x) { seen.push_back(x); }, L{1, 2, 3});
  EXPECT_EQ(seen, (V{1, 2, 3}));
  static_assert(base::NFDataType<L> && base::NFData1Type<L>);
}

TEST(RiggetValue, Rendering) {
  // Here d is the surrounding precedence. A cell gets parentheses at 11 but not at 10, Nil never
  // needs them, and a negative element is wrapped even when d is 0.
  const struct {
    int d;
    L l;
    const char* want;
  } cases[] = {
      {0, L{1, 2}, "Cons 1 (Cons 2 Nil)"}, {0, L(), "Nil"},
      {11, L{1}, "(Cons 1 Nil)"},          {11, L(), "Nil"},
      {0, L{-1}, "Cons (-1) Nil"},         {10, L{1}, "Cons 1 Nil"},
  };
  for (const auto& c : cases) {
    // showsPrec writes into the string it is given, so each case starts with a fresh one.
    std::string out;
    base::showsPrec(c.d, c.l, out);
    EXPECT_EQ(out, c.want);
  }
  std::string out;
  base::showList(std::vector<L>{L{1}, L()}, out);
  EXPECT_EQ(out, "[Cons 1 Nil,Nil]");
  // The inner lists are arguments of Cons, so the one with a cell is put in parentheses while the
  // empty one stays bare.
  EXPECT_EQ(base::show(List<L>{L{1}, L()}), "Cons (Cons 1 Nil) (Cons Nil Nil)");
  std::ostringstream os;
  os << L{3};
  EXPECT_EQ(os.str(), "Cons 3 Nil");
}

TEST(RiggetValue, Reading) {
  // An expected nullopt marks text that must be refused. Extra spaces and repeated parentheses are
  // accepted, but the whole text has to be used up: in "Cons 1 (Cons 2 Nil))" a closing
  // parenthesis is left over. A bare -1 and the bracket form are refused too.
  const struct {
    const char* text;
    std::optional<L> want;
  } cases[] = {
      {"Cons 1 (Cons 2 Nil)", L{1, 2}},
      {" ( Cons 1 ( Cons 2 Nil ) ) ", L{1, 2}},
      {"((Nil))", L()},
      {"Nil", L()},
      {"Cons (-1) Nil", L{-1}},
      {"(Cons 1 ((Cons 2 (Nil))))", L{1, 2}},
      {"[1,2]", std::nullopt},
      {"Cons 1 Cons 2 Nil", std::nullopt},
      {"Cons 1 (Cons 2 Nil", std::nullopt},
      {"Cons 1 (Cons 2 Nil))", std::nullopt},
      {"Cons 1", std::nullopt},
      {"Nill", std::nullopt},
      {"Cons -1 Nil", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(base::readMaybe<L>(c.text), c.want) << c.text;

  // At precedence 11 a cell must be in parentheses; Nil needs none.
  EXPECT_TRUE(base::readsPrec<L>(11, "Cons 1 Nil").empty());
  // Each parse is a pair of the value and the unread text. Reading stops right after the closing
  // parenthesis, so the rest keeps its leading space.
  const auto inParens = base::readsPrec<L>(11, "(Cons 1 Nil) rest");
  ASSERT_EQ(inParens.size(), 1u);
  EXPECT_EQ(inParens[0].first, L{1});
  EXPECT_EQ(inParens[0].second, " rest");
  EXPECT_EQ(base::readsPrec<L>(11, "Nil").size(), 1u);

  // readList takes the bracketed, comma-separated form and gives a std::vector of lists, not a
  // strict list of them.
  const auto lists = base::readList<L>("[Cons 1 Nil, Nil]");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].first, (std::vector<L>{L{1}, L()}));

  // Nested lists and other element types read back what was rendered.
  const List<L> nested{L{1, 2}, L(), L{3}};
  EXPECT_EQ(base::readMaybe<List<L>>(base::show(nested)), nested);
  // The strings hold a space and single parentheses, so reading fails if characters inside quotes
  // are taken for grouping.
  const List<std::string> strings{"a b", "(", ")"};
  EXPECT_EQ(base::readMaybe<List<std::string>>(base::show(strings)), strings);
}

TEST(RiggetValue, Reflection) {
  const L l{1, 2};
  const base::DataType dt = base::dataTypeOf(l);
  EXPECT_EQ(dt.name(), "Rigget.List");
  EXPECT_TRUE(dt.isAlgebraic());
  const auto cons = dt.constructors();
  ASSERT_EQ(cons.size(), 2u);
  EXPECT_EQ(cons[0].name(), "Cons");
  // Constructor indexes count from 1, while the vector that holds them counts from 0.
  EXPECT_EQ(cons[0].index(), 1);
  EXPECT_EQ(cons[1].name(), "Nil");
  EXPECT_EQ(cons[1].index(), 2);
  EXPECT_TRUE(cons[0].fields().empty());
  EXPECT_EQ(cons[0].fixity(), base::Fixity::prefix());
  EXPECT_EQ(base::toConstr(l).name(), "Cons");
  EXPECT_EQ(base::toConstr(L()).name(), "Nil");

  const base::TypeRep tr = base::typeRep<L>();
  EXPECT_EQ(tr.tyCon(), (base::TyCon{"rigget", "Rigget", "List"}));
  EXPECT_EQ(tr.args(), (std::vector<base::TypeRep>{base::typeRep<int>()}));
  EXPECT_TRUE(base::dataCast1<L>(base::TypeRep(base::TyCon{"rigget", "Rigget", "List"})));
  // Dropping the one argument of base::List<int> leaves the bare base::List. It also takes one
  // type argument, but it is a different constructor, so the cast must be refused.
  EXPECT_FALSE(base::dataCast1<L>(base::typeRep<base::List<int>>().dropArgs(1).value()));

  // The fields are the element and the tail itself.
  const auto fs = base::fieldValues(l);
  ASSERT_EQ(fs.size(), 2u);
  EXPECT_EQ(fs[0].as<int>(), 1);
  // The second field is a list that starts at l's own second cell: the tail is neither flattened
  // into elements nor copied.
  EXPECT_EQ(fs[1].as<L>().cell(), rigget_test::cellAt(l, 1));
  EXPECT_TRUE(base::fieldValues(L()).empty());

  // The generic left fold applies the constructor to the head, then the tail.
  EXPECT_EQ(base::gmapT(
                [](const base::AnyData& d) -> base::AnyData {
                  // get<int>() gives null for a field of another type, so the tail passes through
                  // unchanged. The function is applied to the direct fields only, which is why {1,
                  // 2} becomes {10, 2} and not {10, 20}.
                  if (const int* x = d.get<int>()) return *x * 10;
                  return d;
                },
                l),
            (L{10, 2}));
  // The fields are given in constructor order, head and then tail: 7 and {8} make {7, 8}. Nil has
  // no fields, so the next line needs only the constructor.
  EXPECT_EQ(base::fromConstrFields<L>(cons[0], {base::AnyData(7), base::AnyData(L{8})}), (L{7, 8}));
  EXPECT_EQ(base::fromConstr<L>(cons[1]), L());
  // For an int field the constructor's name is the value itself, so the head reports "1" and the
  // tail "Cons".
  EXPECT_EQ(base::gmapQ([](const base::AnyData& d) { return d.toConstr().name(); }, l),
            (std::vector<std::string>{"1", "Cons"}));
}

TEST(RiggetValue, SumOfProducts) {
  static_assert(base::GenericRepType<L> && base::GenericRep1Type<L>);
  const L l{1, 2};
  const auto r = base::from(l);
  EXPECT_EQ(r.dataTypeName(), "Rigget.List");
  EXPECT_EQ(base::rep::conName(r), "Cons");
  EXPECT_EQ(base::rep::conIndex(r), 1u);
  // Alternative 0 is Cons, which r holds because l isn't empty. Its position here is 0, while
  // conIndex counts from 1.
  const auto& fields = std::get<0>(r.alternative).product.fields;
  EXPECT_EQ(std::get<0>(fields).value, 1);
  // The representation goes only one level deep: the tail is stored as a list that shares l's
  // cells.
  EXPECT_EQ(std::get<1>(fields).value.cell(), rigget_test::cellAt(l, 1));
  EXPECT_EQ(base::to<L>(r), l);
  EXPECT_EQ(base::rep::conName(base::from(L())), "Nil");
  EXPECT_EQ(base::rep::conIndex(base::from(L())), 2u);
  EXPECT_TRUE(base::to<L>(base::from(L())).isNil());

  const auto r1 = base::from1(l);
  const auto& f1 = std::get<0>(r1.alternative).product.fields;
  // from1 marks what depends on the element type: the head as Par and the tail as Rec. decay_t
  // removes the const and the reference that come from reading through f1.
  static_assert(std::is_same_v<std::decay_t<decltype(std::get<0>(f1))>, base::rep::Par<int>>);
  static_assert(std::is_same_v<std::decay_t<decltype(std::get<1>(f1))>, base::rep::Rec<L>>);
  EXPECT_EQ(std::get<0>(f1).value, 1);
  EXPECT_EQ(base::to1<L>(r1), l);
  EXPECT_EQ(base::rep::conName(base::from1(L())), "Nil");
}

TEST(RiggetValue, PreludeNamesTheSameOperations) {
  using namespace Rigget::Prelude;
  // The names are written in full because Rigget's own are in scope as well, and the test has to
  // go through those of Prelude.
  const Rigget::Prelude::List<int> l = Rigget::Prelude::Cons(1, Rigget::Prelude::Nil);
  EXPECT_EQ(vec(Rigget::Prelude::reverse(l)), (V{1}));
}

// Reading strict lists in a static object's destructor: the parser (made on the first reading)
// is never destroyed.
bool readsStrictLists() {
  // Covers both constructors and one refused text. A failed reading compares unequal to any list,
  // so it makes the result false without a separate check.
  return base::readMaybe<L>("Cons 1 (Cons 2 Nil)") == L{1, 2} && base::readMaybe<L>("Nil") == L() &&
         !base::readMaybe<L>("[1,2]");
}

TEST(RiggetValue, ReadsInAStaticObjectsDestructor) {
  // The function itself is handed over, not its result, so that the reading can take place in the
  // destructor and not here.
  testsupport::expectRightInStaticDestructor("strict lists", readsStrictLists);
}

}  // namespace
