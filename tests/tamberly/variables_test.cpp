// Every kind of variable by every operation: how often the function runs and when, what the
// actions yield, and what a failing value or function leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Data/Tamberly.hpp"
#include "support/LabelledContext.hpp"

namespace T = Data::Tamberly;
using base::IO;
using base::Lazy;
using base::Unit;

namespace {

using IntFn = std::function<int(const int&)>;

// One variable of some kind, reached through the interfaces and seen directly.
struct Var {
  // Each call builds a fresh get action, runs it and hands back the lazy result unforced, so a
  // test can tell an action that fails from a value that fails.
  std::function<Lazy<int>()> get;
  std::function<void(Lazy<int>)> assign, assignStrict;
  std::function<void(IntFn)> modify, modifyStrict;
  std::function<Lazy<int>()> content;  // the stored value, seen without the interfaces
  std::shared_ptr<void> keep;          // what the variable needs alive (raw memory)
};

// Every closure holds its own copy of v, so V must be a handle whose copies reach the same
// storage: an assign through one copy has to show up in get and content. Each call builds its
// action and runs it at once, so whatever either step throws reaches the test from that one call.
template <class V>
Var through(V v, std::function<Lazy<int>()> content, std::shared_ptr<void> keep = nullptr) {
  Var r;
  r.get = [v] { return T::get(v).run(); };
  r.assign = [v](Lazy<int> x) { T::assign(v, x).run(); };
  r.assignStrict = [v](Lazy<int> x) { T::assignStrict(v, x).run(); };
  r.modify = [v](IntFn f) { T::modify(v, f).run(); };
  r.modifyStrict = [v](IntFn f) { T::modifyStrict(v, f).run(); };
  r.content = std::move(content);
  r.keep = std::move(keep);
  return r;
}

Var ioRefVar() {
  base::IORef<int> r(1);
  return through(r, [r] { return r.read(); });
}
Var tvarVar() {
  base::TVar<int> v(1);
  return through(v, [v] { return v.readIO(); });
}
// A Tamberly over a reference cell: its getter and setter are the cell's plain read and write.
Var tamberlyVar() {
  base::IORef<int> r(1);
  // Getter, setter and content capture copies of one cell, so content sees what the setter wrote
  // without going through the Tamberly.
  auto t = T::makeTamberly<int>(T::Getter<int>([r] { return r.read(); }),
                                T::Setter<int>([r](Lazy<int> x) {
                                  return IO<Unit>([r, x] {
                                    r.write(x);
                                    return base::unit;
                                  });
                                }));
  return through(t, [r] { return r.read(); });
}
Var ptrVar() {
  // Deliberately misaligned: raw memory is read and written byte-wise.
  auto bytes = std::make_shared<std::vector<unsigned char>>(sizeof(int) + 1);
  // One byte past the start of the buffer, which is why the buffer has sizeof(int) + 1 bytes. The
  // pointer does not keep the bytes alive, so the vector is handed to through as keep and must
  // live as long as the Var.
  base::Ptr<int> p(bytes->data() + 1);
  base::poke(p, 1);
  // The int is read when content is called and wrapped as a finished value, so isEvaluated is true
  // for raw memory whatever was done to it.
  return through(
      p, [p] { return Lazy<int>(base::peek(p)); }, bytes);
}
Var foreignPtrVar() {
  base::ForeignPtr<int> fp = base::mallocForeignPtr<int>();
  base::poke(fp.unsafePtr(), 1);
  // No keep is needed here: the closures hold copies of fp, and those own the memory.
  return through(fp, [fp] { return Lazy<int>(base::peek(fp.unsafePtr())); });
}

// What an action leaves: whether running it fails, and whether the variable then holds its
// old value, the new value, or a value that fails when used.
enum class Left { Old, New, Failing };
// The two parts are independent: an action may return and still leave a failing value behind, or
// throw and leave either the old value or a failing one.
struct Outcome {
  bool fails;
  Left left;
};

struct Row {
  const char* kind;
  Var (*make)();
  int modifyApplies;      // runs of f when modify's action runs (the rest on first use)
  Outcome failingModify;  // modify with a failing f
  Outcome failingStrict;  // modifyStrict with a failing f
  Outcome failingAssign;  // assign of a failing value
};

// The action returns normally and the error waits in the stored value until something forces it.
constexpr Outcome stored{false, Left::Failing};
// The action itself throws and the variable still holds its initial 1.
constexpr Outcome refused{true, Left::Old};

// Kinds that can hold a deferred value store the work and run f zero times in modify; the two raw
// memory kinds must have a finished int to write, so they run f once and refuse every failure.
// IORef stands apart in modifyStrict: the action throws, yet the failed application stays in the
// cell.
const Row rows[] = {
    {"Tamberly", tamberlyVar, 0, stored, refused, stored},
    {"IORef", ioRefVar, 0, stored, {true, Left::Failing}, stored},
    {"TVar", tvarVar, 0, stored, refused, stored},
    {"Ptr", ptrVar, 1, refused, refused, refused},
    {"ForeignPtr", foreignPtrVar, 1, refused, refused, refused},
};

Lazy<int> failingValue() {
  return Lazy<int>::defer([]() -> int { throw std::runtime_error("bad value"); });
}
int failingFn(const int&) { throw std::runtime_error("bad function"); }

// Old is checked against the literal 1, so every make function in the table has to start its
// variable at 1.
void expectLeft(const Var& v, Left left, int newValue) {
  switch (left) {
    case Left::Old:
      EXPECT_EQ(v.content().force(), 1);
      break;
    case Left::New:
      EXPECT_EQ(v.content().force(), newValue);
      break;
    case Left::Failing:
      EXPECT_THROW(v.content().force(), std::runtime_error);
      break;
  }
}

// The action comes as a callable so that it runs inside the EXPECT macro, which can then catch its
// exception. The variable is inspected afterwards through content, not through the get under test.
void expectOutcome(const Var& v, const std::function<void()>& run, Outcome o) {
  if (o.fails)
    EXPECT_THROW(run(), std::runtime_error);
  else
    EXPECT_NO_THROW(run());
  expectLeft(v, o.left, 0);
}

TEST(Variables, UpdatesApplyTheFunctionWhereTheKindSays) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    int calls = 0;
    IntFn addOne = [&calls](const int& x) {
      ++calls;
      return x + 1;
    };
    Var v = row.make();
    v.modify(addOne);
    EXPECT_EQ(calls, row.modifyApplies);
    // Forcing must come after this check: the lines below evaluate the deferred kinds and would
    // hide the difference between them and raw memory.
    EXPECT_EQ(v.content().isEvaluated(), row.modifyApplies == 1);
    EXPECT_EQ(v.get().force(), 2);
    EXPECT_EQ(v.content().force(), 2);
    EXPECT_EQ(calls, 1);  // a deferred application runs once, however often it is used

    // By now the content is evaluated at 2, so the strict update adds exactly one call of its own
    // and gives 3.
    calls = 0;
    v.modifyStrict(addOne);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(v.content().isEvaluated());
    EXPECT_EQ(v.get().force(), 3);
  }
}

// Each block makes a new variable, since a failure may leave a value behind that would make the
// next operation fail too.
TEST(Variables, FailingFunctionsAndValuesLeaveWhatTheKindSays) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    {
      SCOPED_TRACE("modify");
      Var v = row.make();
      expectOutcome(
          v, [&] { v.modify(failingFn); }, row.failingModify);
    }
    {
      SCOPED_TRACE("modifyStrict");
      Var v = row.make();
      expectOutcome(
          v, [&] { v.modifyStrict(failingFn); }, row.failingStrict);
    }
    {
      SCOPED_TRACE("assign");
      Var v = row.make();
      expectOutcome(
          v, [&] { v.assign(failingValue()); }, row.failingAssign);
      // Kinds whose assign throws stored nothing new, so there is no failing value for get to
      // yield.
      if (!row.failingAssign.fails) {
        Lazy<int> got;
        EXPECT_NO_THROW(got = v.get());  // get yields the stored value; using it fails
        EXPECT_THROW(got.force(), std::runtime_error);
      }
    }
    {
      SCOPED_TRACE("assignStrict");
      Var v = row.make();
      // The expectation is the same for every kind, IORef included: unlike its modifyStrict, a
      // strict assign of a failing value leaves the old 1 in place.
      expectOutcome(
          v, [&] { v.assignStrict(failingValue()); }, refused);
      // The same variable is used again on purpose: after a refused assign it must still accept a
      // value. The deferred 7 is computed once, during assignStrict, and the later get does not
      // compute it again.
      int calls = 0;
      v.assignStrict(Lazy<int>::defer([&] {
        ++calls;
        return 7;
      }));
      EXPECT_EQ(calls, 1);
      EXPECT_TRUE(v.content().isEvaluated());
      EXPECT_EQ(v.get().force(), 7);
    }
  }
}

TEST(Variables, AssignStoresValuesAsGiven) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    Var v = row.make();
    int calls = 0;
    v.assign(Lazy<int>::defer([&] {
      ++calls;
      return 5;
    }));
    // A kind whose assign throws on a failing value must have evaluated that value, so the table's
    // failure column also tells which kinds run the computation early.
    const bool evaluates = row.failingAssign.fails;  // raw memory evaluates what it writes
    EXPECT_EQ(calls, evaluates ? 1 : 0);
    EXPECT_EQ(v.get().force(), 5);
    EXPECT_EQ(calls, 1);
  }
}

// A Tamberly whose getter and setter count their runs.
struct Counted {
  int getterRuns = 0;
  int setterRuns = 0;
  base::IORef<int> cell{1};
  // The closures capture this, so the Counted must stay in place and outlive every Tamberly and
  // action made from it.
  T::Tamberly<int> var() {
    return T::makeTamberly<int>(T::Getter<int>([this] {
                                  ++getterRuns;
                                  return cell.read();
                                }),
                                T::Setter<int>([this](Lazy<int> x) {
                                  // The count is raised inside the returned action, so calling the
                                  // setter to build an action counts nothing; running that action
                                  // does.
                                  return IO<Unit>([this, x] {
                                    ++setterRuns;
                                    cell.write(x);
                                    return base::unit;
                                  });
                                }));
  }
};

TEST(Variables, TamberlyRunsItsGetterAndSetterOnceEach) {
  struct Case {
    const char* op;
    // All rows share the type IO<Unit>. The action of get yields a Lazy<int> instead, so its row
    // wraps it in one that runs it and drops the result.
    std::function<IO<Unit>(const T::Tamberly<int>&)> action;
    int getterRuns, setterRuns;
  };
  auto addOne = [](const int& x) { return x + 1; };
  const Case cases[] = {
      {"get", [](auto& t) { return IO<Unit>([a = T::get(t)] { return a.run(), base::unit; }); }, 1,
       0},
      {"assign", [](auto& t) { return T::assign(t, 5); }, 0, 1},
      {"assignStrict", [](auto& t) { return T::assignStrict(t, 5); }, 0, 1},
      {"modify", [&](auto& t) { return T::modify(t, addOne); }, 1, 1},
      {"modifyStrict", [&](auto& t) { return T::modifyStrict(t, addOne); }, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    Counted k;
    // The Tamberly is a temporary that is gone before a.run(), so the action has to carry the
    // getter and setter it needs, while k outlives both. A new k per case starts the counts at
    // zero.
    IO<Unit> a = c.action(k.var());
    EXPECT_EQ(k.getterRuns + k.setterRuns, 0);  // building the action runs nothing
    a.run();
    EXPECT_EQ(k.getterRuns, c.getterRuns);
    EXPECT_EQ(k.setterRuns, c.setterRuns);
  }
}

TEST(Variables, TamberlyFieldsAreForcedOnlyByTheActionsThatNeedThem) {
  base::IORef<int> cell(1);
  // The getter field is itself a deferred value that throws when forced, while the setter works.
  // Any operation that touches the getter therefore shows itself by failing.
  T::Tamberly<int> t{Lazy<T::Getter<int>>::defer(
                         []() -> T::Getter<int> { throw std::runtime_error("no getter"); }),
                     T::Setter<int>([cell](Lazy<int> x) {
                       return IO<Unit>([cell, x] {
                         cell.write(x);
                         return base::unit;
                       });
                     })};
  T::assign(t, 4).run();
  EXPECT_EQ(cell.read().force(), 4);
  IO<Lazy<int>> g = T::get(t);  // built without the getter
  EXPECT_THROW(g.run(), std::runtime_error);
  // Modify needs the old value, so it fails at the getter before anything is written, and the cell
  // keeps the 4 from the assign above.
  EXPECT_THROW(T::modify(t, [](const int& x) { return x; }).run(), std::runtime_error);
  EXPECT_EQ(cell.read().force(), 4);
}

TEST(Variables, GettersOfActionsAndTransactions) {
  int runs = 0;
  IO<int> plain([&] { return ++runs; });
  IO<Lazy<int>> lazy([] { return Lazy<int>::defer([] { return 9; }); });
  IO<Lazy<int>> g = T::get(plain);
  EXPECT_EQ(runs, 0);
  // The adapted getter reruns the action on every run and caches nothing between runs: the first
  // yields 1, the second 2.
  EXPECT_EQ(g.run().force(), 1);
  EXPECT_EQ(g.run().force(), 2);
  EXPECT_TRUE(base::identical(T::get(lazy), lazy));  // an action of the right type is its getter
  EXPECT_TRUE(base::identical(T::makeGettableTamberly(lazy), lazy));
  EXPECT_EQ(T::get(T::makeGettableTamberly(lazy)).run().force(), 9);

  base::TVar<int> a(2), b(3);
  // Both variables are read in one transaction, which get runs as a whole: 2 + 3 gives 5.
  base::STM<int> sum([a, b] { return a.read().force() + b.read().force(); });
  EXPECT_EQ(T::get(sum).run().force(), 5);
  EXPECT_EQ(T::get(base::readTVar(a)).run().force(), 2);
  static_assert(T::HasGetterType<base::STM<int>> && !T::HasSetterType<base::STM<int>>);
  static_assert(T::HasGetterType<IO<int>> && !T::HasSetterType<IO<int>>);
}

TEST(Variables, MapTamberlyAppliesTheReadSideOnGetAndTheWriteSideOnAssign) {
  Counted k;
  int reads = 0, writes = 0;
  // The two functions are not inverses: writing stores a string's length, reading renders that
  // number as text. Writing "abcd" therefore reads back as "4".
  auto size = [&](const std::string& s) {
    ++writes;
    return static_cast<int>(s.size());
  };
  auto render = [&](const int& x) {
    ++reads;
    return std::to_string(x);
  };
  T::Tamberly<std::string> m = T::mapTamberly(size, render, k.var());  // write side first
  Lazy<std::string> got = T::get(m).run();
  EXPECT_EQ(k.getterRuns, 1);
  EXPECT_EQ(reads, 0);  // the application is deferred
  EXPECT_EQ(got.force(), "1");
  EXPECT_EQ(reads, 1);

  T::assign(m, std::string("abcd")).run();
  EXPECT_EQ(k.setterRuns, 1);
  EXPECT_EQ(writes, 0);
  // Forcing the cell's content is what finally runs size on "abcd", so writes goes from 0 to 1
  // here.
  EXPECT_EQ(k.cell.read().force(), 4);
  EXPECT_EQ(writes, 1);

  // The cell holds 4, which render turns into "4"; the function doubles it to "44", and size
  // stores its length, 2.
  T::modifyStrict(m, [](const std::string& s) { return s + s; }).run();  // "4" -> "44"
  EXPECT_EQ(k.cell.read().force(), 2);
  EXPECT_EQ(T::get(m).run().force(), "2");
}

TEST(Variables, SettableTamberlyMapsItsInput) {
  std::vector<Lazy<int>> stored;
  // The setter keeps each input unforced in the vector, so the test can see when the mapping
  // function runs.
  auto s = T::makeSettableTamberly<int>([&stored](Lazy<int> x) {
    return IO<Unit>([&stored, x] {
      stored.push_back(x);
      return base::unit;
    });
  });
  static_assert(T::HasSetterType<T::SettableTamberly<int>>);
  static_assert(!T::HasGetterType<T::SettableTamberly<int>>);
  static_assert(!T::HasUpdateType<T::SettableTamberly<int>>);
  static_assert(base::ContravariantType<T::SettableTamberly<int>>);

  int calls = 0;
  T::SettableTamberly<std::string> lengths = base::contramap<std::string>(
      [&calls](const std::string& x) {
        ++calls;
        return static_cast<int>(x.size());
      },
      s);
  T::assign(lengths, std::string("abc")).run();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(stored[0].force(), 3);

  // Whatever is assigned, 7 is what reaches s. The input is not needed for that, so even the
  // deferred string that throws is accepted by assign.
  T::SettableTamberly<std::string> sevens = base::contraAs<std::string>(7, s);
  T::assign(sevens, std::string("x")).run();
  T::assignStrict(sevens, std::string("yz")).run();
  T::assign(sevens,
            Lazy<std::string>::defer([]() -> std::string { throw std::runtime_error("ignored"); }))
      .run();
  ASSERT_EQ(stored.size(), 4u);
  // Index 0 is the length 3 stored through lengths; the three assigns through sevens follow it.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(stored[i].force(), 7);
}

using qx_test::Labelled;

TEST(Variables, OperationsYieldInTheCallersContext) {
  using Ctx = Labelled<base::Hole>;
  // Ctx is passed as an explicit template argument and picks the type the operation returns: a
  // Labelled around the action instead of a bare IO.
  base::IORef<int> r(1);
  Labelled<Unit> m = T::modify<Ctx>(r, [](const int& x) { return x + 10; });
  EXPECT_EQ(m.label, "lifted");
  EXPECT_EQ(r.read().force(), 1);  // nothing happens before the action runs
  m.action.run();
  Labelled<Lazy<int>> g = T::get<Ctx>(r);
  EXPECT_EQ(g.action.run().force(), 11);
  T::assignStrict<Ctx>(r, 3).action.run();
  T::modifyStrict<Ctx>(r, [](const int& x) { return x * 2; }).action.run();
  // This action is built for its label and never run, so the 0 is not stored and the cell keeps 3
  // * 2 = 6.
  EXPECT_EQ(T::assign<Ctx>(r, 0).label, "lifted");
  EXPECT_EQ(r.read().force(), 6);
}

TEST(Variables, OwnedMemoryStaysAliveForTheWholeUpdate) {
  int released = 0;
  auto* block = new unsigned char[sizeof(double) + 3];
  // The double sits three bytes into the block, so the finalizer has to free block itself and not
  // the pointer it is given.
  base::Ptr<double> p(block + 3);
  base::poke(p, 1.5);
  auto fp = base::newForeignPtr(p, [&released, block](base::Ptr<double>) {
    ++released;
    delete[] block;
  });
  // Starts at -1 so that the later check for 0 also proves that the function ran.
  int during = -1;
  IO<Unit> update = T::modify(fp, [&](const double& x) {
    during = released;
    return x * 2;
  });
  fp = base::ForeignPtr<double>();  // the action holds the only handle now
  EXPECT_EQ(released, 0);
  update.run();
  EXPECT_EQ(during, 0);
  EXPECT_EQ(released, 0);
  // This read has to come before the action is replaced below, since that frees the block p points
  // into. The view has no finalizer, so dropping it leaves the release count alone; 1.5 * 2 gives
  // 3.0.
  EXPECT_EQ(T::get(base::newForeignPtr_(p)).run().force(), 3.0);  // a view without an owner
  update = IO<Unit>([] { return base::unit; });  // the last handle goes with the action
  EXPECT_EQ(released, 1);
}

}  // namespace
