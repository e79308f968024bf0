// What the fixed-point tests share: the small stack their recursions without end run on, the
// expectation of a broken contract on it, and the texts of the contracts they break.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "qxbase/Error.hpp"
#include "support/SmallStack.hpp"

namespace comonadtest {

// The stack the recursions without end run on: the guard stops them once less than a quarter
// of it is left, so each costs a bounded time on any build.
constexpr std::size_t kSmallStack = 1 << 20;

// Runs body on a thread with a stack of `bytes` and expects the broken contract whose text
// holds `part`.
inline void expectBrokenOnStack(std::size_t bytes, const std::function<void()>& body,
                                const std::string& part) {
  try {
    testsupport::onSmallStack(bytes, body);
    ADD_FAILURE() << "no broken contract";
  } catch (const base::ContractError& e) {
    EXPECT_NE(e.text().find(part), std::string::npos) << e.text();
  }
}

// Runs body on a small stack and expects the broken contract whose text holds `part`.
inline void expectBroken(const std::function<void()>& body, const std::string& part) {
  expectBrokenOnStack(kSmallStack, body, part);
}

inline const std::string kOwnValue = "its own position";
inline const std::string kAtOnce = "computes its results at once";
inline const std::string kTooDeep = "nest deeper than the stack allows";

}  // namespace comonadtest
