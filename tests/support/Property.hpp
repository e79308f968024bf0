// Running a RapidCheck property as one GoogleTest expectation, through one shared instantiation
// of RapidCheck's runner (Property.cpp) instead of one per property.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <utility>

#include "qxbase/Fn.hpp"

namespace testsupport {

namespace detail {
bool runProperty(const char* law, const base::Fn<void()>& property);
}  // namespace detail

// Runs a RapidCheck property and turns its verdict into one GoogleTest expectation. The
// properties put each asserted comparison in its own parentheses: RapidCheck then checks the
// bool, instead of splitting the comparison into operands, which some types' operator==
// templates (std::optional's) do not allow. The property is handed on as a base::Fn to
// detail::runProperty (Property.cpp), so RapidCheck's runner is compiled once, not once per
// property: test files run their own properties through this too.
template <class Property>
void expectProperty(const char* law, Property property) {
  EXPECT_TRUE(detail::runProperty(law, base::Fn<void()>(std::move(property))))
      << "law broken: " << law;
}

}  // namespace testsupport
