// The parse and test entry points on tables of accepted and rejected texts, the address
// tests, dot-segment removal and normalizePathSegments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/Support.hpp"

using namespace Ostrel;
using ostrel_test::auth;
using ostrel_test::uri;

namespace {

using Parse = std::optional<URI> (*)(std::string_view);
using Test = bool (*)(std::string_view) noexcept;

struct EntryPoint {
  const char* name;
  Parse parse;
  Test test;
};
const EntryPoint entryPoints[] = {
    {"parseURI", parseURI, isURI},
    {"parseURIReference", parseURIReference, isURIReference},
    {"parseRelativeReference", parseRelativeReference, isRelativeReference},
    {"parseAbsoluteURI", parseAbsoluteURI, isAbsoluteURI},
};

// The result of each entry point, in the order above: a record, or nothing.
struct ParseCase {
  std::string input;
  std::optional<URI> asURI, asReference, asRelative, asAbsolute;
};

const std::optional<URI> none;

std::vector<ParseCase> cases() {
  const URI fooBar = uri("foo:", std::nullopt, "bar");
  const URI rel = uri("", auth("", "h", ""), "/p", "?q", "#f");
  std::string longQuery = "s://h/?";
  for (int k = 0; k < 2000; ++k) longQuery += "k=v&";
  const URI longQ = uri("s:", auth("", "h", ""), "/", longQuery.substr(6));
  return {
      {"foo:bar", fooBar, fooBar, none, fooBar},
      {"foo:", uri("foo:", std::nullopt, ""), uri("foo:", std::nullopt, ""), none,
       uri("foo:", std::nullopt, "")},
      {"foo://", uri("foo:", nullURIAuth, ""), uri("foo:", nullURIAuth, ""), none,
       uri("foo:", nullURIAuth, "")},
      {"foo:///a", uri("foo:", nullURIAuth, "/a"), uri("foo:", nullURIAuth, "/a"), none,
       uri("foo:", nullURIAuth, "/a")},
      {"file:///x", uri("file:", nullURIAuth, "/x"), uri("file:", nullURIAuth, "/x"), none,
       uri("file:", nullURIAuth, "/x")},
      {"foo:/", uri("foo:", std::nullopt, "/"), uri("foo:", std::nullopt, "/"), none,
       uri("foo:", std::nullopt, "/")},
      {"foo:/a:b", uri("foo:", std::nullopt, "/a:b"), uri("foo:", std::nullopt, "/a:b"), none,
       uri("foo:", std::nullopt, "/a:b")},
      {"foo:a/b?", uri("foo:", std::nullopt, "a/b", "?"), uri("foo:", std::nullopt, "a/b", "?"),
       none, uri("foo:", std::nullopt, "a/b", "?")},
      {"foo:?#", uri("foo:", std::nullopt, "", "?", "#"), uri("foo:", std::nullopt, "", "?", "#"),
       none, none},
      {"foo:a#b", uri("foo:", std::nullopt, "a", "", "#b"),
       uri("foo:", std::nullopt, "a", "", "#b"), none, none},
      {"foo:a?b#c#d", none, none, none, none},
      {"foo:a%2", none, none, none, none},
      {"foo:a%2F", uri("foo:", std::nullopt, "a%2F"), uri("foo:", std::nullopt, "a%2F"), none,
       uri("foo:", std::nullopt, "a%2F")},
      {"1foo:bar", none, none, none, none},
      {"foo:bar ", none, none, none, none},
      {"", none, nullURI, nullURI, none},
      {"/a", none, uri("", std::nullopt, "/a"), uri("", std::nullopt, "/a"), none},
      {"a:b", uri("a:", std::nullopt, "b"), uri("a:", std::nullopt, "b"), none,
       uri("a:", std::nullopt, "b")},
      {"./a:b", none, uri("", std::nullopt, "./a:b"), uri("", std::nullopt, "./a:b"), none},
      {"a/b:c", none, uri("", std::nullopt, "a/b:c"), uri("", std::nullopt, "a/b:c"), none},
      {"1a:b", none, none, none, none},
      {"//h/p?q#f", none, rel, rel, none},
      {"?q", none, uri("", std::nullopt, "", "?q"), uri("", std::nullopt, "", "?q"), none},
      {"#f", none, uri("", std::nullopt, "", "", "#f"), uri("", std::nullopt, "", "", "#f"), none},
      {"/a//b", none, uri("", std::nullopt, "/a//b"), uri("", std::nullopt, "/a//b"), none},
      {"a?#f", none, uri("", std::nullopt, "a", "?", "#f"), uri("", std::nullopt, "a", "?", "#f"),
       none},
      {"http://user:pass@example.com:8080/p/a/t/h?query=1#frag",
       uri("http:", auth("user:pass@", "example.com", ":8080"), "/p/a/t/h", "?query=1", "#frag"),
       uri("http:", auth("user:pass@", "example.com", ":8080"), "/p/a/t/h", "?query=1", "#frag"),
       none, none},
      {"ldap://[2001:db8::7]/c=GB?objectClass?one",
       uri("ldap:", auth("", "[2001:db8::7]", ""), "/c=GB", "?objectClass?one"),
       uri("ldap:", auth("", "[2001:db8::7]", ""), "/c=GB", "?objectClass?one"), none,
       uri("ldap:", auth("", "[2001:db8::7]", ""), "/c=GB", "?objectClass?one")},
      {"mailto:John.Doe@example.com", uri("mailto:", std::nullopt, "John.Doe@example.com"),
       uri("mailto:", std::nullopt, "John.Doe@example.com"), none,
       uri("mailto:", std::nullopt, "John.Doe@example.com")},
      {"urn:oasis:names:specification:docbook:dtd:xml:4.1.2",
       uri("urn:", std::nullopt, "oasis:names:specification:docbook:dtd:xml:4.1.2"),
       uri("urn:", std::nullopt, "oasis:names:specification:docbook:dtd:xml:4.1.2"), none,
       uri("urn:", std::nullopt, "oasis:names:specification:docbook:dtd:xml:4.1.2")},
      {"s://[fe80::1%25eth0]:80", uri("s:", auth("", "[fe80::1%25eth0]", ":80"), ""),
       uri("s:", auth("", "[fe80::1%25eth0]", ":80"), ""), none,
       uri("s:", auth("", "[fe80::1%25eth0]", ":80"), "")},
      {"s://[::1", none, none, none, none},
      {"s://h:80x", none, none, none, none},
      {"//[::1]x", none, none, none, none},
      {"s://a b", none, none, none, none},
      {"s://\xc3\xa9", none, none, none, none},
      {"s:/\xc3\xa9", none, none, none, none},
      {"s://h/[", none, none, none, none},
      {std::string("s:a\0b", 5), none, none, none, none},
      {"s://" + std::string(256, 'n'), none, none, none, none},
      {longQuery, longQ, longQ, none, longQ},
  };
}

TEST(Parse, TableOfTexts) {
  for (const ParseCase& c : cases()) {
    const std::optional<URI> expected[] = {c.asURI, c.asReference, c.asRelative, c.asAbsolute};
    for (std::size_t k = 0; k < 4; ++k) {
      const EntryPoint& e = entryPoints[k];
      EXPECT_EQ(e.parse(c.input), expected[k]) << e.name << " on " << c.input;
      EXPECT_EQ(e.test(c.input), expected[k].has_value()) << e.name << " on " << c.input;
    }
    EXPECT_EQ(parseabsoluteURI(c.input), parseAbsoluteURI(c.input)) << c.input;
  }
}

// A parsed reference renders back to its text with a mapping that changes nothing.
TEST(Parse, FieldsConcatenateToTheInput) {
  for (const ParseCase& c : cases()) {
    if (const auto u = parseURIReference(c.input)) {
      EXPECT_EQ(uriToString([](const std::string& ui) { return ui; }, *u), c.input);
    }
  }
}

TEST(Parse, AddressTests) {
  struct AddressCase {
    std::string text;
    bool v4, v6;
  };
  const AddressCase cases[] = {
      {"1.2.3.4", true, false},
      {"001.2.3.4", true, false},
      {"1.2.3", false, false},
      {"1.2.3.4.", false, false},
      {"1.2.3.4 ", false, false},
      {"1.2.3.4:80", false, false},
      {"1.2.3.4x", false, false},
      {"256.1.1.1", false, false},
      {"::1", false, true},
      {"[::1]", false, false},
      {"fe80::1%25eth0", false, false},
      {"::ffff:1.2.3.4", false, true},
      {"1:2:3:4:5:6:7:8", false, true},
      {"1:2:3:4:5:6:7:8:9", false, false},
      {"", false, false},
  };
  for (const AddressCase& c : cases) {
    EXPECT_EQ(isIPv4address(c.text), c.v4) << c.text;
    EXPECT_EQ(isIPv6address(c.text), c.v6) << c.text;
  }
}

TEST(Parse, RemoveDotSegments) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {".", ""},
      {"..", ""},
      {"/", "/"},
      {"/..", "/"},
      {"/a/..", "/"},
      {"/a/b/..", "/a/"},
      {"a/.", "a/"},
      {"./a", "a"},
      {"../a", "a"},
      {"a/..", ""},
      {"a/../../b", "b"},
      {"a//../b", "a/b"},
      {"/a//../b", "/a/b"},
      {"/a/.b/..c/c./...", "/a/.b/..c/c./..."},
      {"/a/b/c/./../../g", "/a/g"},
      {"mid/content=5/../6", "mid/6"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(removeDotSegments(in), out) << in;
}

TEST(Parse, NormalizePathSegments) {
  const std::pair<std::string, std::string> cases[] = {
      {"foo:/a/./b", "foo:/a/b"},
      {"a/./b", "a/./b"},  // a relative reference is left alone
      {"foo:/a /./b", "foo:/a /./b"},
      {"foo://user:secret@h/x", "foo://user:...@h/x"},
      {"http://h/a/b/../c?q=/./#f/../", "http://h/a/c?q=/./#f/../"},
      {"s:a/../../b", "s:b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalizePathSegments(in), out) << in;
}

TEST(Parse, DefaultUserInfoMap) {
  const std::pair<const char*, const char*> cases[] = {
      {"user:pw@", "user:...@"}, {"user:@", "user:@"},   {"u:a:b@", "u:...@"},
      {":pw@", ":...@"},         {"user@", "user@"},     {"", ""},
      {"user:pw", "user:...@"},  {"user:", "user:...@"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(defaultUserInfoMap(in), out) << in;
  // The mapping given to uriToString is not called for empty user information.
  int calls = 0;
  auto count = [&calls](const std::string&) {
    ++calls;
    return std::string("z@");
  };
  EXPECT_EQ(uriToString(count, uri("", auth("", "h", ""), "")), "//h");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(uriToString(count, uri("", auth("u@", "h", ""), "")), "//z@h");
  EXPECT_EQ(calls, 1);
}

// Nesting-like input stays linear: long runs of the characters that open alternatives.
TEST(Parse, LongHostileTextsAreRejectedQuickly) {
  const std::string texts[] = {
      "s://" + std::string(100000, '['),        "s://" + std::string(100000, ':'),
      "s://" + std::string(100000, '@'),        std::string(100000, 'a'),
      "s:" + std::string(100000, '/'),          "s://" + std::string(50000, '%') + "zz",
      "s://[" + std::string(100000, '1') + "]", std::string(100000, '%'),
  };
  for (const std::string& t : texts) {
    for (const EntryPoint& e : entryPoints) (void)e.test(t);
  }
  EXPECT_FALSE(isURI("s://" + std::string(100000, 'h') + "/"));
  EXPECT_TRUE(isURI("s:" + std::string(100000, '/')));
}

}  // namespace
