// A module that a program opens at run time (tests/base/dlopen/loader.cpp), built as a user's
// plugin against libqxbase, which it brings in when it is opened: the module's own code (the
// headers' templates compiled into it) and the library's share each thread's state there.
// qx_dlopen_plugin_run() does, on the calling thread, what reaches that state: a long chain
// released through the thread's release queue, reference cells and a variable read and
// updated, a vector whose mapped places are read for the first time, nested text read; and
// the two records of what a thread holds, kept by the module's inlined code and searched by
// the library's: a vector element that needs itself, and a cell read from inside the copy of
// its own content, must each raise their broken contract (rather than wait for ever).
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Vector.hpp"
#include "support/Failures.hpp"

namespace {

// A value whose copy reads the cell it names: read out of that cell, it is copied under the
// cell's own lock.
struct ReadsItsCell {
  const base::IORef<ReadsItsCell>* cell = nullptr;
  ReadsItsCell() = default;
  explicit ReadsItsCell(const base::IORef<ReadsItsCell>* c) noexcept : cell(c) {}
  ReadsItsCell(const ReadsItsCell& o) : cell(o.cell) {
    if (cell) (void)cell->read();
  }
  ReadsItsCell(ReadsItsCell&&) noexcept = default;
  ReadsItsCell& operator=(ReadsItsCell&&) noexcept = default;
};

// Each check returns what went wrong, or an empty string.
using Check = std::string (*)();

std::string releaseLongChain() {
  std::vector<std::int64_t> xs(1'000'000);
  std::iota(xs.begin(), xs.end(), 0);
  std::optional<base::List<std::int64_t>> list(base::List<std::int64_t>::fromVector(xs));
  if (list->length() != 1'000'000) return "a list of a million cells has another length";
  list.reset();
  return "";
}

std::string cellsAndVariables() {
  const base::IORef<std::string> s(std::string("held"));
  s.write(std::string("written"));
  if (s.read().force() != "written") return "IORef<std::string> read back another value";
  const base::IORef<long> n(1L);
  n.modifyForced([](const long& x) { return x + 1; });
  const base::TVar<long> v(0L);
  for (int i = 0; i < 100; ++i) v.modifyStrictIO([](const long& x) { return x + 1; });
  if (n.read().force() != 2 || v.readIO().force() != 100) return "an update was lost";
  return "";
}

std::string mappedVectorFirstReads() {
  const auto ys = base::Vector<std::int64_t>::generate(1000, [](std::size_t i) {
                    return static_cast<std::int64_t>(i);
                  }).map([](std::int64_t x) { return 2 * x; });
  std::int64_t sum = 0;
  for (std::int64_t y : ys) sum += y;
  return sum == 999 * 1000 ? "" : "the mapped vector summed to another value";
}

std::string nestedText() {
  const std::uint64_t before = base::read::detail::readSteps;
  const std::string text = std::string(200, '(') + "42" + std::string(200, ')');
  if (base::readMaybe<std::int64_t>(text) != std::optional<std::int64_t>(42))
    return "42 in 200 pairs of parentheses did not read";
  if (base::read::detail::readSteps == before) return "reading counted no step";
  return "";
}

std::string elementThatNeedsItself() {
  auto self = std::make_shared<base::Vector<long>>();
  *self = base::Vector<long>::generate(
      2, [weak = std::weak_ptr<base::Vector<long>>(self)](std::size_t i) {
        return i == 0 ? (*weak.lock())[0] : 1L;
      });
  const std::string seen = testsupport::contractText([&] { (void)(*self)[0]; });
  *self = base::Vector<long>();
  return seen == "Vector: an element depends on itself"
             ? ""
             : "an element that needs itself raised: " + seen;
}

std::string cellReadFromItsOwnCopy() {
  const base::IORef<ReadsItsCell> r{ReadsItsCell()};
  r.write(ReadsItsCell(&r));
  const std::string seen = testsupport::contractText([&] { (void)r.read(); });
  return seen == "base: a variable was used from inside a copy or move of its own content"
             ? ""
             : "a cell read from the copy of its own content raised: " + seen;
}

}  // namespace

// Runs every check on the calling thread: null when all passed, else what went wrong (valid
// until the thread's next call).
extern "C" const char* qx_dlopen_plugin_run() {
  static thread_local std::string failure;
  const Check checks[] = {releaseLongChain, cellsAndVariables,      mappedVectorFirstReads,
                          nestedText,       elementThatNeedsItself, cellReadFromItsOwnCopy};
  try {
    for (const Check c : checks) {
      failure = c();
      if (!failure.empty()) return failure.c_str();
    }
  } catch (const std::exception& e) {
    failure = std::string("threw: ") + e.what();
    return failure.c_str();
  }
  return nullptr;
}
