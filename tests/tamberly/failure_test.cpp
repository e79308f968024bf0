// The state variables of reference cells and transactional variables when a copy or move of
// the element, the caller's function or an allocation fails, at each point in turn: the
// failure reaches the caller, the variable holds its old value (or the new one when the action
// returned), the next get and assign return (no lock left held), and no element is left
// behind or lost.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Data/Tamberly.hpp"
#include "support/Faults.hpp"

namespace T = Data::Tamberly;
using base::Lazy;
using faults::Point;
using faults::Val;

namespace {

const auto tamberlyAddTen = faults::failing([](const Val& x) { return Val(x.value() + 10); });

// One variable holding Val(1), reached through the interfaces only.
struct FailingVar {
  std::function<Lazy<Val>()> get;
  std::function<void(Lazy<Val>)> assign, assignStrict;
  std::function<void()> modify, modifyStrict;  // with tamberlyAddTen
};

template <class V>
std::unique_ptr<FailingVar> failingVarOf(V v) {
  auto r = std::make_unique<FailingVar>();
  r->get = [v] { return T::get(v).run(); };
  r->assign = [v](Lazy<Val> x) { T::assign(v, std::move(x)).run(); };
  r->assignStrict = [v](Lazy<Val> x) { T::assignStrict(v, std::move(x)).run(); };
  r->modify = [v] { T::modify(v, tamberlyAddTen).run(); };
  r->modifyStrict = [v] { T::modifyStrict(v, tamberlyAddTen).run(); };
  return r;
}

struct FailingVarState {
  std::unique_ptr<FailingVar> var;
  Lazy<Val> five{Val(5)};
  // The content before the action, shared where the action may drop it (the cell's strict
  // update drops the value that its failed f(old) was applied to).
  Lazy<Val> before;
};

// A deferred 5 whose computation is a call of the caller's function.
Lazy<Val> failingVarDeferredFive() {
  return Lazy<Val>::defer(faults::failing([] { return Val(5); }));
}

struct FailingVarKind {
  const char* name;
  std::function<std::unique_ptr<FailingVar>()> make;
  bool strictFailureStays;  // modifyStrict leaves a failed f(old) installed (the cell's)
};

struct FailingVarAction {
  const char* name;
  std::function<void(FailingVarState&)> act;
  std::int64_t after;
  bool strict;  // modifyStrict
};

// The content as get finds it, read on a thread of its own (a lock left held ends the test
// instead of hanging it); nothing when it is a value whose evaluation failed by injection.
std::optional<std::int64_t> failingVarContent(const FailingVar& v) {
  std::optional<std::int64_t> out;
  faults::completes("get", [&] {
    Lazy<Val> x = v.get();
    try {
      out = x.force().value();
    } catch (const faults::Injected&) {
    }
  });
  return out;
}

void expectFailingVarAssignable(const FailingVar& v) {
  faults::completes("assign", [&] { v.assign(Val(40)); });
  EXPECT_EQ(failingVarContent(v), 40);
}

const std::vector<FailingVarKind>& failingVarKinds() {
  static const std::vector<FailingVarKind> kinds = {
      {"IORef", [] { return failingVarOf(base::IORef<Val>(Val(1))); }, true},
      {"TVar", [] { return failingVarOf(base::TVar<Val>(Val(1))); }, false},
  };
  return kinds;
}

const std::vector<FailingVarAction>& failingVarActions() {
  static const std::vector<FailingVarAction> actions = {
      {"assign", [](FailingVarState& st) { st.var->assign(st.five); }, 5, false},
      {"assign of a deferred value",
       [](FailingVarState& st) { st.var->assign(failingVarDeferredFive()); }, 5, false},
      {"assignStrict", [](FailingVarState& st) { st.var->assignStrict(st.five); }, 5, false},
      {"assignStrict of a deferred value",
       [](FailingVarState& st) { st.var->assignStrict(failingVarDeferredFive()); }, 5, false},
      {"modify", [](FailingVarState& st) { st.var->modify(); }, 11, false},
      {"modifyStrict", [](FailingVarState& st) { st.var->modifyStrict(); }, 11, true},
  };
  return actions;
}

using FailingVarParam = std::tuple<std::size_t, std::size_t, Point>;

class VariableFailures : public ::testing::TestWithParam<FailingVarParam> {};

TEST_P(VariableFailures, KeepTheVariableWhole) {
  const FailingVarKind& kind = failingVarKinds()[std::get<0>(GetParam())];
  const FailingVarAction& action = failingVarActions()[std::get<1>(GetParam())];
  faults::forEachFailure(
      std::get<2>(GetParam()),
      [&] {
        auto st = std::make_unique<FailingVarState>();
        st->var = kind.make();
        if (action.strict && kind.strictFailureStays) {
          // The content in an evaluated cell of its own, which the state shares.
          Lazy<Val> one = Lazy<Val>::defer([] { return Val(1); });
          one.force();
          st->var->assign(one);
          st->before = st->var->get();
        }
        return st;
      },
      [&](auto& st) { action.act(*st); },
      [&](auto& st) {
        const std::optional<std::int64_t> seen = failingVarContent(*st->var);
        if (action.strict && kind.strictFailureStays && !seen)
          // The cell's strict update leaves a failed f(old) installed, as documented; the
          // value it replaced is whole.
          EXPECT_EQ(st->before.force().value(), 1);
        else
          EXPECT_EQ(seen, 1) << "a failed action changed or lost the value";
        expectFailingVarAssignable(*st->var);
      },
      [&](auto& st) {
        EXPECT_EQ(failingVarContent(*st->var), action.after);
        expectFailingVarAssignable(*st->var);
      });
}

std::string failingVarTestName(const ::testing::TestParamInfo<FailingVarParam>& info) {
  std::string out;
  for (char ch : std::string(failingVarKinds()[std::get<0>(info.param)].name) + " " +
                     failingVarActions()[std::get<1>(info.param)].name + " " +
                     faults::name(std::get<2>(info.param)))
    out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Tamberly, VariableFailures,
    ::testing::Combine(::testing::Range<std::size_t>(0, failingVarKinds().size()),
                       ::testing::Range<std::size_t>(0, failingVarActions().size()),
                       ::testing::Values(Point::Copy, Point::Call, Point::Allocation)),
    failingVarTestName);

}  // namespace
