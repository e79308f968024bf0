// What the ordered map (base/Map.hpp) and the integer-keyed map (base/IntMap.hpp) share: the
// entry that iteration shows, and the text form "fromList [(k,v),...]" with its reader.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/Lazy.hpp"
#include "base/Read.hpp"
#include "base/Show.hpp"

namespace base {

// One entry of a map as iteration shows it: the key and its value, which may still be
// deferred (value.force() or get() evaluates it).
template <class K, class V>
struct MapEntry {
  K key;
  Lazy<V> value;

  const V& get() const { return value.force(); }
};

namespace detail {

// "fromList [(k,v),...]", in parentheses above precedence 10, entries in iteration order.
template <class Range>
void showMapEntries(int d, const Range& entries, std::string& out) {
  showParen(d > appPrec, out, [&](std::string& o) {
    o += "fromList ";
    showListWith(
        [](const auto& e, std::string& p) {
          p.push_back('(');
          base::showsPrec(0, e.key, p);
          p.push_back(',');
          base::showsPrec(0, e.get(), p);
          p.push_back(')');
        },
        entries, o);
  });
}

// Reads "fromList" and a list of pairs (in parentheses above precedence 10) and builds the
// map with build(std::vector<std::pair<K, V>>&&).
template <class K, class V, class Build>
read::Parser<std::invoke_result_t<Build&, std::vector<std::pair<K, V>>&&>> readMapEntries(
    Build build) {
  auto pairs = read::list(Read<std::pair<K, V>>::readPrec());
  auto body = read::ident("fromList").then(std::move(pairs)).map(std::move(build));
  return read::parens(read::prec(appPrec, std::move(body)));
}

}  // namespace detail
}  // namespace base
