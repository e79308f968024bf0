#include "Ostrel/Resolve.hpp"

#include <vector>

namespace Ostrel {

namespace {

// The loop of dot-segment removal over the input `in`. The stack of segments (each with its
// slash, the last one possibly without) is kept as its concatenation `out` together with the
// offset where each segment starts, so a pop is a truncation and the whole run is linear.
void elimDots(std::string_view in, std::string& out) {
  std::vector<std::size_t> starts;
  auto pop = [&] {
    if (starts.empty()) return;
    out.resize(starts.back());
    starts.pop_back();
  };
  while (!in.empty()) {
    if (in.starts_with("./")) {
      in.remove_prefix(2);
    } else if (in == ".") {
      in = {};
    } else if (in.starts_with("../")) {
      in.remove_prefix(3);
      pop();
    } else if (in == "..") {
      in = {};
      pop();
    } else {
      const std::size_t slash = in.find('/');
      const std::size_t n = slash == std::string_view::npos ? in.size() : slash + 1;
      starts.push_back(out.size());
      out += in.substr(0, n);
      in.remove_prefix(n);
    }
  }
}

}  // namespace

std::string removeDotSegments(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  if (path.starts_with('/')) {
    std::string rest;
    elimDots(path.substr(1), rest);
    out += '/';
    out += rest;
  } else {
    elimDots(path, out);
  }
  return out;
}

}  // namespace Ostrel
