// Reflection of a UUID: an opaque value without fields, named by its canonical text.
#include <gtest/gtest.h>

#include "Data/Quorvid.hpp"
#include "quorvid/Support.hpp"

using namespace Data::Quorvid::Internal;

namespace {

// The words are chosen so that neighbouring groups differ, which makes exchanged words or bytes
// visible in the canonical text.
const UUID u = fromWords(0x0123abcd, 0xef456789, 0x89abcdef, 0xfedcba98);

// Runs f, which must fail as a broken contract; returns the failure.
template <class F>
base::ContractError contractFailure(F&& f) {
  try {
    f();
  } catch (const base::ContractError& e) {
    return e;
  }
  // ADD_FAILURE records the failure without leaving the function, so a value must still be
  // returned; the empty error then fails the caller's comparisons too. Exceptions of other types
  // are not caught here and pass through to the test framework.
  ADD_FAILURE() << "no broken contract";
  return base::ContractError("");
}

TEST(UUIDReflection, DataTypeAndConstructor) {
  const base::DataType t = base::dataTypeOf(u);
  EXPECT_EQ(t.name(), "Data.Quorvid.UUID");
  // A UUID has no constructors to enumerate, so its representation is None, and its constructor is
  // named by the value itself.
  EXPECT_EQ(t.rep(), base::DataRep::None);
  EXPECT_FALSE(t.isAlgebraic());
  EXPECT_EQ(t, uuidType());
  const base::Constructor c = base::toConstr(u);
  EXPECT_EQ(c.name(), "0123abcd-ef45-6789-89ab-cdeffedcba98");
  EXPECT_TRUE(c.fields().empty());
  EXPECT_EQ(c.dataType(), uuidType());
  EXPECT_EQ(base::toConstr(nil).name(), "00000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(base::fieldValues(u).empty());
}

TEST(UUIDReflection, FixityAndGunfoldFailWithTheirSites) {
  struct Case {
    const char* text;
    std::function<void()> run;
    int line, startCol, endCol;
  };
  // The numbers are the line and the start and end columns of the reported call site. fromConstr
  // is expected to fail with the text and site of gunfold, the same as the direct gunfold call in
  // the third row.
  const Case cases[] = {
      {"fixity", [] { (void)base::toConstr(u).fixity(); }, 570, 52, 57},
      {"gunfold", [] { (void)base::fromConstr<UUID>(base::toConstr(u)); }, 571, 20, 25},
      {"gunfold",
       [] {
         (void)base::gunfold<UUID>([](const base::DataInfo&) -> base::AnyData { return nil; },
                                   base::toConstr(u));
       },
       571, 20, 25},
  };
  for (const auto& c : cases) {
    const base::ContractError e = contractFailure(c.run);
    EXPECT_EQ(e.text(), c.text);
    // ASSERT rather than EXPECT: without exactly one site, the index below could read past the
    // end.
    ASSERT_EQ(e.sites().size(), 1u) << c.text;
    // The line is given twice because the site starts and ends on it; only the columns differ.
    const base::CallSite expected{"error",
                                  "quorvid",
                                  "Data.Quorvid.Internal",
                                  "src/Data/Quorvid/Internal",
                                  c.line,
                                  c.startCol,
                                  c.line,
                                  c.endCol};
    EXPECT_EQ(e.sites()[0], expected) << c.text;
  }
}

TEST(UUIDReflection, GenericMapsSeeNoFields) {
  // Shared by the counting callbacks of this test. It must still be 0 after the fold and again
  // after all the maps.
  int steps = 0;
  // gfoldl hands the start function the UUID's own constructor function; rebuilding from no
  // fields gives the UUID back, and the step function is never called.
  const UUID folded = base::gfoldl(
      [&](auto acc, const base::AnyData&) {
        ++steps;
        return acc;
      },
      [](const base::ConstrFn<UUID>& k) { return k({}); }, u);
  EXPECT_EQ(folded, u);
  EXPECT_EQ(steps, 0);

  auto never = [&](const base::AnyData& d) {
    ++steps;
    return d;
  };
  EXPECT_EQ(base::gmapT(never, u), u);
  EXPECT_TRUE(base::gmapQ([&](const base::AnyData&) { return ++steps; }, u).empty());
  // With no fields to visit, both folds return their start value, 7 from the left and 9 from the
  // right; a single visit would have added 1.
  EXPECT_EQ(base::gmapQl([](int a, int b) { return a + b; }, 7,
                         [](const base::AnyData&) { return 1; }, u),
            7);
  EXPECT_EQ(base::gmapQr([](int a, int b) { return a + b; }, 9,
                         [](const base::AnyData&) { return 1; }, u),
            9);
  auto some = [&](const base::AnyData& d) {
    ++steps;
    return std::optional<base::AnyData>(d);
  };
  // some succeeds on whatever it gets, so the results depend only on the missing fields: gmapM has
  // nothing that can fail and gives u back, while gmapMp and gmapMo find no field to succeed on
  // and give nothing.
  EXPECT_EQ(base::gmapM(some, u), u);
  EXPECT_EQ(base::gmapMp(some, u), std::nullopt);
  EXPECT_EQ(base::gmapMo(some, u), std::nullopt);
  EXPECT_EQ(steps, 0);
  // Index 0 is already out of range for a value without fields, so it must throw just as 1 and 5
  // do.
  for (std::size_t i : {0u, 1u, 5u})
    EXPECT_THROW(base::gmapQi(
                     i, [](const base::AnyData&) { return 0; }, u),
                 base::ContractError);
  // No casts for type constructors of one or two parameters.
  EXPECT_FALSE(base::dataCast1<UUID>(base::typeRep<std::optional<int>>()));
  EXPECT_FALSE(base::dataCast2<UUID>(base::typeRep<std::pair<int, int>>()));
}

TEST(UUIDReflection, AsAFieldOfAnotherValue) {
  const std::pair<UUID, int> p{u, 3};
  const auto names =
      base::gmapQ([](const base::AnyData& d) { return base::toConstr(d).name(); }, p);
  // Inside a pair the UUID is visited as one whole field, named by its text; the int beside it is
  // named by its value, "3".
  EXPECT_EQ(names, (std::vector<std::string>{toString(u), "3"}));
  // Rebuilding the pair from its unchanged fields must give an equal pair, so the UUID survives
  // the passage through AnyData.
  EXPECT_EQ(base::gmapT([](const base::AnyData& d) { return d; }, p), p);
}

}  // namespace
