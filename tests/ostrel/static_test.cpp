// URI literals: valid literals of every rule compile and equal the run-time parse. The
// literals that must not compile are in compile_fail/, run by ctest.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ostrel/Support.hpp"

using namespace Ostrel;
using ostrel_test::auth;
using ostrel_test::uri;

namespace {

struct LiteralCase {
  // Built by the literal operator, whose check runs during compilation, so an invalid literal in a
  // table stops the build instead of failing a test.
  URI literal;
  std::string text;
};

// Each literal equals the run-time parse of its text.
void expectParsedAlike(const std::vector<LiteralCase>& cases,
                       std::optional<URI> (*parse)(std::string_view)) {
  for (const LiteralCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<URI> parsed = parse(c.text);
    // Guards the dereference below. A failed ASSERT leaves only this helper, so the calling test
    // goes on to its own expectations.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(c.literal, *parsed);
  }
}

TEST(Static, UriLiteralsEqualTheParse) {
  // Each text is written twice, as literal and as string, and the two must stay identical. The
  // rows keep case, dot segments and triplets, so normalizing on one side only would show up.
  const std::vector<LiteralCase> cases = {
      {"foo:bar"_uri, "foo:bar"},
      {"http://example.com"_uri, "http://example.com"},
      {"HTTP://User:Pw@Example.COM:8080/a/./b/../c?q=1&r#frag"_uri,
       "HTTP://User:Pw@Example.COM:8080/a/./b/../c?q=1&r#frag"},
      {"s://192.168.0.1:/"_uri, "s://192.168.0.1:/"},
      {"s://256.1.1.1"_uri, "s://256.1.1.1"},  // not an address: a registered name
      {"s://[::1]/x"_uri, "s://[::1]/x"},
      {"s://[2001:db8::7%25eth0]"_uri, "s://[2001:db8::7%25eth0]"},
      {"s://[1:2:3:4:5:6:1.2.3.4]"_uri, "s://[1:2:3:4:5:6:1.2.3.4]"},
      {"s://[v1.a+b~]"_uri, "s://[v1.a+b~]"},
      {"s://@"_uri, "s://@"},
      {"a+b-c.d:/abs/%41%7e?"_uri, "a+b-c.d:/abs/%41%7e?"},
      {"mailto:a@b.c"_uri, "mailto:a@b.c"},
      {"urn:isbn:0451450523#"_uri, "urn:isbn:0451450523#"},
      {"s:"_uri, "s:"},
      {"s:?/?#/?"_uri, "s:?/?#/?"},
  };
  expectParsedAlike(cases, parseURI);
  EXPECT_EQ("foo:bar"_uri, uri("foo:", std::nullopt, "bar"));
  // Both template spellings must give the same value as the suffix form.
  EXPECT_EQ(staticURI<"foo:bar">(), "foo:bar"_uri);
  EXPECT_EQ(staticURI_<"foo:bar">(), "foo:bar"_uri);
}

TEST(Static, RelativeReferenceLiteralsEqualTheParse) {
  const std::vector<LiteralCase> cases = {
      {""_relativeReference, ""},
      {"/a"_relativeReference, "/a"},
      {"a/b:c"_relativeReference, "a/b:c"},
      {"./a:b"_relativeReference, "./a:b"},
      {"//h:1/p?q#f"_relativeReference, "//h:1/p?q#f"},
      {"//u@[::]"_relativeReference, "//u@[::]"},
      {"?q"_relativeReference, "?q"},
      {"#f"_relativeReference, "#f"},
      {"../%20x"_relativeReference, "../%20x"},
  };
  expectParsedAlike(cases, parseRelativeReference);
  // The empty text is a valid relative reference, and it equals the URI with no parts.
  EXPECT_EQ(""_relativeReference, nullURI);
  EXPECT_EQ("//h:1/p?q#f"_relativeReference, uri("", auth("", "h", ":1"), "/p", "?q", "#f"));
  EXPECT_EQ(staticRelativeReference<"/a">(), "/a"_relativeReference);
  EXPECT_EQ(staticRelativeReference_<"/a">(), "/a"_relativeReference);
}

// The check runs during compilation: the spans are constants.
TEST(Static, CheckIsAConstant) {
  // Being constexpr, the spans must be computed by the compiler. They are end offsets: the scheme
  // "s:" ends at 2 and the fragment at 13, the length of the text.
  constexpr auto spans =
      detail::literalSpans<detail::LiteralRule::uri, detail::LiteralText("s://h:1/p?q#f")>();
  static_assert(spans.authority && spans.schemeEnd == 2 && spans.fragmentEnd == 13);
  // The assertions above have already run at compile time; this only records a result at run time.
  SUCCEED();
}

}  // namespace
