// Law checks of the indexed tables (qxbase/WithIndex.hpp), through base's free functions, as
// RapidCheck properties reported as one GoogleTest failure each (see support/Laws.hpp).
//
//   checkIndexedLaws(gen, f)   imap with the index ignored is fmap; imap composes; every
//                              indexed fold (ifoldr, ifoldl, ifoldr_, ifoldl_, ifoldMap,
//                              ifoldMap_) sees the same (index, element) sequence, whose
//                              elements are toList's; imap hands out the same indices;
//                              itraverse with Identity is imap, with a writer it collects that
//                              sequence and gives the structure back, and with the index
//                              ignored it is traverse. f maps elements to elements.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <utility>
#include <vector>

#include "qxbase/Identity.hpp"
#include "qxbase/WithIndex.hpp"
#include "support/Laws.hpp"

namespace testsupport {

template <class TA, class F>
void checkIndexedLaws(const rc::Gen<TA>& gen, F f) {
  using A = base::ElementOf<TA>;
  using I = base::IndexOf<TA>;
  using P = std::pair<I, A>;
  using V = std::vector<P>;
  expectProperty("indexed laws", [gen, f] {
    const TA t = *gen;
    RC_ASSERT((base::imap([&](const I&, const A& a) { return f(a); }, t) == base::fmap(f, t)));
    RC_ASSERT((base::imap([&](const I&, const A& a) { return f(a); },
                          base::imap([&](const I&, const A& a) { return f(a); }, t)) ==
               base::imap([&](const I&, const A& a) { return f(f(a)); }, t)));

    const V seq = base::ifoldr(
        [](const I& i, const A& a, const base::Lazy<V>& rest) {
          V out{P(i, a)};
          const V& more = rest.force();
          out.insert(out.end(), more.begin(), more.end());
          return out;
        },
        V{}, t);
    const std::vector<A> elems = base::toList(t).toVector();
    RC_ASSERT((seq.size() == elems.size()));
    for (std::size_t k = 0; k < seq.size(); ++k) RC_ASSERT((seq[k].second == elems[k]));

    RC_ASSERT((base::ifoldl(
                   [](const I& i, const base::Lazy<V>& acc, const A& a) {
                     V out = acc.force();
                     out.push_back(P(i, a));
                     return out;
                   },
                   V{}, t) == seq));
    RC_ASSERT((base::ifoldr_(
                   [](const I& i, const A& a, V acc) {
                     acc.insert(acc.begin(), P(i, a));
                     return acc;
                   },
                   V{}, t) == seq));
    RC_ASSERT((base::ifoldl_(
                   [](const I& i, V acc, const A& a) {
                     acc.push_back(P(i, a));
                     return acc;
                   },
                   V{}, t) == seq));
    const auto one = [](const I& i, const A& a) { return V{P(i, a)}; };
    RC_ASSERT((base::ifoldMap(one, t) == seq));
    RC_ASSERT((base::ifoldMap_(one, t) == seq));

    const auto tagged = base::imap([](const I& i, const A& a) { return P(i, a); }, t);
    RC_ASSERT((base::toList(tagged).toVector() == seq));

    RC_ASSERT((base::itraverse([&](const I&, const A& a) { return base::Identity<A>{f(a)}; }, t) ==
               base::Identity<base::Rebind<TA, A>>{base::fmap(f, t)}));
    using Writer = std::pair<V, A>;
    RC_ASSERT((base::itraverse([](const I& i, const A& a) { return Writer({P(i, a)}, a); }, t) ==
               std::pair<V, TA>(seq, t)));
    RC_ASSERT((base::itraverse([&](const I&, const A& a) { return std::optional<A>(f(a)); }, t) ==
               base::traverse([&](const A& a) { return std::optional<A>(f(a)); }, t)));
  });
}

}  // namespace testsupport
