// Shared helpers of the format tests: every reading of a description with its rest, and the
// outcome of a whole parse as text.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Data/Format.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Result.hpp"

namespace almanar_test {

// Every reading of f on s as (value, rest), values forced, sorted by rest then value.
template <class T>
std::vector<std::pair<T, std::string>> readings(const Data::Format::Format<T>& f,
                                                std::string_view s) {
  std::vector<std::pair<T, std::string>> out;
  for (auto& [x, rest] : base::read::toReadS(f.formatReadP, 0, s))
    out.emplace_back(x.force(), std::string(rest));
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  return out;
}

// The outcome of formatParseM as text: the value rendered by show, "fail: <message>", or
// "raise: <text>" for a broken contract.
template <class T, class Show>
std::string outcome(const Data::Format::Format<T>& f, std::string_view s, Show show) {
  try {
    base::Result<T> r = Data::Format::formatParseM(f, s);
    if (!r) return "fail: " + r.error();
    return show(*r);
  } catch (const base::ContractError& e) {
    return "raise: " + e.text();
  }
}

}  // namespace almanar_test
