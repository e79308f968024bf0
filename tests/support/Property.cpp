// The one instantiation of RapidCheck's property runner that every property run through
// expectProperty shares.
#include "support/Property.hpp"

#include <errno.h>  // program_invocation_name

#include <iostream>
#include <string>

namespace testsupport::detail {

namespace {

// The GoogleTest case running now, "Suite.Name", or "" outside one.
std::string currentTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return {};
  return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace

std::string runProperty(const char* law, const base::Fn<void()>& property) {
  using namespace rc::detail;
  // Read RC_PARAMS (and draw the run's seed when it names none) before anything is printed,
  // so that RapidCheck's "Using configuration" line comes first.
  const Configuration& config = configuration();
  const std::string test = currentTest();
  std::cerr << "\n- " << law << std::endl;
  // The property's identity for RapidCheck's own `reproduce=` replay: the test's name, and the
  // law's after it when the law has a name of its own (the shared law checks give theirs alike in
  // many tests), "Suite.Name/law".
  TestMetadata metadata;
  metadata.id = test.empty() || test == law ? std::string(law) : test + "/" + law;
  metadata.description = law;
  const TestResult result = checkTestable([&property] { property(); }, metadata);
  printResultMessage(result, std::cerr);
  std::cerr << std::endl;
  if (result.template is<SuccessResult>()) return {};
  // Every property of a run starts from the run's seed (it does not depend on the properties
  // run before it), so the case alone, with the same parameters, draws the same values again.
  std::string replay =
      "replay: RC_PARAMS=\"" + configToMinimalString(config) + "\" " + program_invocation_name;
  if (!test.empty()) replay += " --gtest_filter=" + test;
  return replay;
}

}  // namespace testsupport::detail
