// Shared helpers of the difference-list tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Data/Holmcat.hpp"
#include "qxbase/Error.hpp"

namespace holmcat_test {

template <class A>
std::vector<A> contents(const Data::Holmcat::Holmcat<A>& d) {
  return Data::Holmcat::toList(d).toVector();
}

// The broken contract f raises (an empty one when it raises none).
template <class F>
base::ContractError contractFailure(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const base::ContractError& e) {
    return e;
  }
  return base::ContractError("");
}

}  // namespace holmcat_test
