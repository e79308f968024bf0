// The lens laws checked on random records and values (tests of lens_test.cpp and
// authority_lens_test.cpp): get-set, set-get and set-set through the plain forms and through the
// Identity, Const, optional and vector functors, and when each container has the caller's
// function called.
#pragma once

#include <rapidcheck.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Types.hpp"
#include "ostrel/Generators.hpp"
#include "ostrel/Support.hpp"

namespace ostrel_test {

using Ostrel::nullURI;
using Ostrel::parseURIReference;
using Ostrel::URI;
using Ostrel::URIAuth;

inline rc::Gen<std::string> fieldText() {
  return rc::gen::oneOf(rc::gen::arbitrary<std::string>(),
                        ostrel_test::pieceOf({"", "a:", "?q", "#", ":80", "u:pw@", "/p/../q"}));
}
inline rc::Gen<URIAuth> anyAuth() {
  return rc::gen::apply(
      [](std::string u, std::string h, std::string p) {
        return URIAuth{u, h, p};
      },
      fieldText(), fieldText(), fieldText());
}
inline rc::Gen<std::optional<URIAuth>> maybeAuth() {
  return rc::gen::apply(
      [](bool present, URIAuth a) { return present ? std::optional(a) : std::nullopt; },
      rc::gen::arbitrary<bool>(), anyAuth());
}
// Records with any field values (lenses validate nothing), and records parsed from texts.
inline rc::Gen<URI> anyURI() {
  auto arbitrary = rc::gen::apply(
      [](std::string s, std::optional<URIAuth> a, std::string p, std::string q, std::string f) {
        return URI{s, a, p, q, f};
      },
      fieldText(), maybeAuth(), fieldText(), fieldText(), fieldText());
  auto parsed = rc::gen::map(ostrel_test::assembledReference(), [](const std::string& s) {
    return parseURIReference(s).value_or(nullURI);
  });
  return rc::gen::oneOf(arbitrary, parsed);
}

template <class R>
rc::Gen<R> anyRecord() {
  if constexpr (std::is_same_v<R, URI>) {
    return anyURI();
  } else {
    return anyAuth();
  }
}
template <class V>
rc::Gen<V> anyValue() {
  if constexpr (std::is_same_v<V, std::string>) {
    return fieldText();
  } else {
    return maybeAuth();
  }
}

// How often one lens calls the caller's function under each container: never where the
// container has no use for the value (Proxy, a Const of the empty Unit), when the result is
// first read under a lazy List, and once, during the call, under the others.
template <class Lens, class R = typename Lens::Record, class V = typename Lens::Value>
void checkCalls(Lens lens, const R& r, const V& v) {
  int calls = 0;
  auto counted = [&calls](auto result) {
    return [&calls, result](const V&) {
      ++calls;
      return result;
    };
  };

  const auto proxy = lens(counted(base::Proxy<V>{}), r);
  static_assert(std::is_same_v<decltype(proxy), const base::Proxy<R>>);
  RC_ASSERT(calls == 0);
  const auto unit = lens(counted(base::Const<base::Unit, V>{}), r);
  RC_ASSERT(unit.getConst() == base::Unit{});
  RC_ASSERT(calls == 0);

  const auto list = lens(counted(base::List<V>::singleton(v)), r);
  RC_ASSERT(calls == 0);
  RC_ASSERT(list.toVector() == std::vector<R>{set(lens, v, r)});
  RC_ASSERT(list.toVector() == std::vector<R>{set(lens, v, r)});
  RC_ASSERT(calls == 1);

  calls = 0;
  const auto updated = lens(counted(base::Identity<V>{v}), r);
  RC_ASSERT(calls == 1);
  RC_ASSERT(updated.runIdentity() == set(lens, v, r));
  RC_ASSERT(calls == 1);
  const auto read = lens(counted(base::Const<V, V>{v}), r);
  RC_ASSERT(read.getConst() == v);
  RC_ASSERT(calls == 2);
}

// Checks the laws of one lens on random records and values, and when it calls the function.
template <class Lens>
void checkLaws(Lens lens) {
  using R = typename Lens::Record;
  using V = typename Lens::Value;
  const R r = *anyRecord<R>();
  const V v1 = *anyValue<V>();
  const V v2 = *anyValue<V>();
  const R before = r;

  // get-set, set-get, set-set.
  RC_ASSERT(set(lens, view(lens, r), r) == r);
  RC_ASSERT(view(lens, set(lens, v1, r)) == v1);
  RC_ASSERT(set(lens, v2, set(lens, v1, r)) == set(lens, v2, r));

  // The functor forms agree with the plain ones.
  const auto viewed = lens([](const V& x) { return base::Const<V, V>{x}; }, r);
  RC_ASSERT(viewed.getConst() == view(lens, r));
  const auto identity = lens([](const V& x) { return base::Identity<V>{x}; }, r);
  RC_ASSERT(identity.runIdentity() == r);
  const auto replaced = lens([&](const V&) { return base::Identity<V>{v1}; }, r);
  RC_ASSERT(replaced.runIdentity() == set(lens, v1, r));
  RC_ASSERT(over(
                lens, [&](const V&) { return v2; }, r) == set(lens, v2, r));

  // Other containers: no result, or one record per value.
  const auto none = lens([](const V&) { return std::optional<V>(); }, r);
  RC_ASSERT(!none.has_value());
  const auto many = lens([&](const V& x) { return std::vector<V>{x, v1, v2}; }, r);
  RC_ASSERT(many == (std::vector<R>{r, set(lens, v1, r), set(lens, v2, r)}));

  checkCalls(lens, r, v1);
  RC_ASSERT(r == before);  // the input is never changed
}

}  // namespace ostrel_test
