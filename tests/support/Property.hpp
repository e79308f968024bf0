// Running a RapidCheck property as one GoogleTest expectation, through one shared instantiation
// of RapidCheck's runner (Property.cpp) instead of one per property.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <utility>

#include "qxbase/Fn.hpp"

namespace testsupport {

namespace detail {
// Runs the property with RapidCheck's parameters (RC_PARAMS), printing its verdict to stderr.
// Returns "" when it holds, otherwise the line that replays it: the RC_PARAMS of this run,
// its seed included, then the test program and the case.
std::string runProperty(const char* law, const base::Fn<void()>& property);
}  // namespace detail

// Runs a RapidCheck property and turns its verdict into one GoogleTest expectation; a failure's
// message ends with the line that replays it:
//
//   replay: RC_PARAMS="max_success=200 seed=5979821739938947239" .../bin/base_tests
//     --gtest_filter=Float.ShortestDigitsAgreeWithToChars
//
// (one line). The properties put each asserted comparison in its own parentheses: RapidCheck
// then checks the bool, instead of splitting the comparison into operands, which some types'
// operator== templates (std::optional's) do not allow. The property is handed on as a base::Fn
// to detail::runProperty (Property.cpp), so RapidCheck's runner is compiled once, not once per
// property: test files run their own properties through this too.
template <class Property>
void expectProperty(const char* law, Property property) {
  const std::string replay = detail::runProperty(law, base::Fn<void()>(std::move(property)));
  EXPECT_TRUE(replay.empty()) << "law broken: " << law << "\n" << replay;
}

}  // namespace testsupport

// A GoogleTest case that is one property, run through the shared runner above:
//
//   QX_PROPERTY(Suite, Name) {
//     const auto xs = *rc::gen::arbitrary<std::vector<int>>();
//     RC_ASSERT((reverse(reverse(xs)) == xs));
//   }
//
// The body draws its values with `*gen` (RapidCheck records and shrinks them as it does a
// property's arguments) instead of taking them as parameters: a property with parameters
// instantiates RapidCheck's argument generation, shrinking and runner for its own signature in
// every file, which made such properties the largest single cost of compiling the tests.
#define QX_PROPERTY(Suite, Name)                                                       \
  static void qxPropertyBody_##Suite##_##Name();                                       \
  TEST(Suite, Name) {                                                                  \
    ::testsupport::expectProperty(#Suite "." #Name, &qxPropertyBody_##Suite##_##Name); \
  }                                                                                    \
  static void qxPropertyBody_##Suite##_##Name()
