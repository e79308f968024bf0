// The library's grammar against the combinator model (Model.hpp): the same texts accepted by
// every entry point, with the same fields, and the same outcome of each address rule, on
// assembled, mutated and random texts.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "ostrel/Generators.hpp"
#include "ostrel/Model.hpp"
#include "ostrel/Support.hpp"
#include "support/Property.hpp"

namespace G = Ostrel::grammar;
namespace M = ostrel_model;

namespace {

// Checks every entry point on s against the model; returns false (and reports) on the first
// difference.
void agreeWithModel(const std::string& s) {
  const M::Grammar& m = M::grammar();
  RC_ASSERT(Ostrel::parseURI(s) == M::whole(m.uri, s));
  RC_ASSERT(Ostrel::parseURIReference(s) == M::whole(m.uriReference, s));
  RC_ASSERT(Ostrel::parseRelativeReference(s) == M::whole(m.relativeRef, s));
  RC_ASSERT(Ostrel::parseAbsoluteURI(s) == M::whole(m.absoluteURI, s));
  RC_ASSERT(Ostrel::isIPv4address(s) == M::whole(m.IPv4address, s).has_value());
  RC_ASSERT(Ostrel::isIPv6address(s) == M::whole(m.IPv6address, s).has_value());
  // The rules with choice points inside, from the start: same outcome, same text read.
  struct RuleCase {
    G::Step (*rule)(std::string_view, std::size_t) noexcept;
    const M::Text* model;
  };
  const RuleCase rules[] = {
      {G::IPv6address, &m.IPv6address},  {G::ipLiteral, &m.ipLiteral}, {G::host, &m.host},
      {G::IPv4address, &m.IPv4address},  {G::ls32, &m.ls32},           {G::uscheme, &m.uscheme},
      {G::pathAbsolute, &m.pathAbsolute}};
  for (const RuleCase& r : rules) {
    const G::Step st = r.rule(s, 0);
    const auto mr = (*r.model)(s, 0);
    RC_ASSERT(st.ok() == mr.ok);
    if (st.ok()) {
      RC_ASSERT(s.substr(0, st.pos) == mr.value);
    } else {
      RC_ASSERT((st.outcome == G::Outcome::Consumed) == mr.consumed);
    }
  }
}

QX_PROPERTY(Model, AssembledReferences) { agreeWithModel(*ostrel_test::assembledReference()); }

QX_PROPERTY(Model, MutatedReferences) {
  agreeWithModel(*ostrel_test::mutated(ostrel_test::assembledReference()));
}

QX_PROPERTY(Model, PunctuationTexts) { agreeWithModel(*ostrel_test::punctuationText()); }

QX_PROPERTY(Model, AddressTexts) {
  const std::string a = *ostrel_test::addressText();
  agreeWithModel(a);
  agreeWithModel("s://[" + a + "]/");
}

// The model itself on a few texts, so that a fault shared by both is less likely to pass.
TEST(Model, KnownTexts) {
  const M::Grammar& m = M::grammar();
  EXPECT_EQ(M::whole(m.uri, "s://u@h:1/p?q#f"),
            ostrel_test::uri("s:", ostrel_test::auth("u@", "h", ":1"), "/p", "?q", "#f"));
  EXPECT_EQ(M::whole(m.uriReference, ""), Ostrel::nullURI);
  EXPECT_FALSE(M::whole(m.relativeRef, "a:b"));
  EXPECT_EQ(M::whole(m.IPv6address, "1:2:3::4:5:6:7"), "1:2:3::4:5:6:7");
  EXPECT_FALSE(M::whole(m.IPv6address, "1:2:3:4:5:6:7:8:9"));
}

}  // namespace
