// Running a piece of code for the broken contract it raises.
#pragma once

#include <functional>
#include <string>

#include "qxbase/Error.hpp"

namespace testsupport {

// The text of the base::ContractError that f raises, or "<no failure>" when it returns.
inline std::string contractText(const std::function<void()>& f) {
  try {
    f();
  } catch (const base::ContractError& e) {
    return e.text();
  }
  return "<no failure>";
}

}  // namespace testsupport
