// Rendering with a user-information mapping, delimiter repair, classification and the
// accessors without delimiters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/Support.hpp"

using namespace Ostrel;
using ostrel_test::auth;
using ostrel_test::uri;

namespace {

// Passed as the user-information mapping, this leaves a password readable, where base::show masks
// it.
std::string identity(const std::string& s) { return s; }

TEST(Render, WithMaps) {
  const URI full = uri("a:", auth("u@", "h", ":8"), "/x", "?q", "#f");
  EXPECT_EQ(uriToString(identity, full), "a://u@h:8/x?q#f");
  EXPECT_EQ(base::show(full), "a://u@h:8/x?q#f");
  EXPECT_EQ(base::show(uri("a:", auth("me:secret@", "h", ""), "")), "a://me:...@h");
  EXPECT_EQ(base::show(uri("a:", auth("me:@", "h", ""), "")), "a://me:@h");
  EXPECT_EQ(base::show(uri("a:", std::nullopt, "b")), "a:b");
  EXPECT_EQ(base::show(uri("a:", auth("", "", ""), "")), "a://");
  // The mapping receives the user information with its '@' and its result is used as it stands, so
  // it has to supply the '@' itself.
  auto z = [](const std::string&) { return std::string("z@"); };
  EXPECT_EQ(uriToString(z, uri("", auth("u@", "h", ""), "")), "//z@h");
  // Empty user information must not reach the mapping, or one that adds text would invent a user.
  // The counter is captured by reference, so it would also see calls made through a copy.
  int calls = 0;
  auto counting = [&](const std::string& s) {
    ++calls;
    return s;
  };
  EXPECT_EQ(uriToString(counting, uri("s:", auth("", "h", ":1"), "/p")), "s://h:1/p");
  EXPECT_EQ(calls, 0);
  const std::vector<URI> two = {uri("a:", std::nullopt, "b"), uri("c:", std::nullopt, "d")};
  EXPECT_EQ(base::show(two), "[a:b,c:d]");
}

// An absent authority gives no text at all, while a present one begins with "//".
TEST(Render, Authority) {
  EXPECT_EQ(uriAuthToString(identity, std::nullopt), "");
  EXPECT_EQ(uriAuthToString(identity, auth("u:p@", "h", ":1")), "//u:p@h:1");
  EXPECT_EQ(uriAuthToString(defaultUserInfoMap, auth("u:p@", "h", ":1")), "//u:...@h:1");
}

// Dots replace what follows the first colon unless that is exactly "@". So "u:@" is unchanged, but
// "u:" without an '@' becomes "u:...", and no '@' is added to "u:pw".
TEST(Render, DefaultUserInfoMap) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"u:a:b@", "u:...@"}, {":pw@", ":...@"}, {"user@", "user@"}, {"", ""},
      {"u:pw", "u:...@"},   {"u:", "u:...@"},  {"u:@", "u:@"},
  };
  for (const auto& [in, want] : table) EXPECT_EQ(defaultUserInfoMap(in), want) << in;
}

TEST(Render, Rectify) {
  EXPECT_EQ(rectify(uri("abc", auth("u", "h", "80"), "/p", "q", "f")),
            uri("abc:", auth("u@", "h", ":80"), "/p", "?q", "#f"));
  const URI whole = uri("abc:", auth("u@", "h", ":80"), "/p", "?q", "#f");
  // Delimiters already in place are not doubled.
  EXPECT_EQ(rectify(whole), whole);
  // An empty scheme still gains its colon, whereas empty user information, port, query and
  // fragment stay empty.
  EXPECT_EQ(rectify(uri("", auth("", "h", ""), "")), uri(":", auth("", "h", ""), ""));
  EXPECT_EQ(rectify(uri("", std::nullopt, "p")), uri(":", std::nullopt, "p"));
  // The tests are on whole characters at the ends only.
  EXPECT_EQ(rectifyAuth(auth("@u", "h", "1:")), auth("@u@", "h", ":1:"));
  EXPECT_EQ(ensureSuffix("@", "u@"), "u@");
  // "xa" ends in only part of "ab", so the whole suffix is appended: "xaab", not "xab".
  EXPECT_EQ(ensureSuffix("ab", "xa"), "xaab");
  EXPECT_EQ(ensureSuffix("", "x"), "x");
}

TEST(Render, ClassificationAndAccessors) {
  // A lone ":" is a nonempty scheme field, which is enough to make the URI absolute although its
  // name is empty.
  const URI colon = uri(":", std::nullopt, "");
  EXPECT_TRUE(uriIsAbsolute(colon));
  EXPECT_FALSE(uriIsRelative(colon));
  EXPECT_TRUE(uriIsRelative(nullURI));
  EXPECT_EQ(scheme(uri("mailto:", std::nullopt, "")), "mailto");
  EXPECT_EQ(scheme(nullURI), "");
  EXPECT_EQ(query(uri("", std::nullopt, "", "?a=b")), "a=b");
  EXPECT_EQ(fragment(uri("", std::nullopt, "", "", "#top")), "top");
  EXPECT_EQ(query(nullURI), "");
  EXPECT_EQ(fragment(nullURI), "");
  EXPECT_EQ(authority(uri("", auth("u@", "h", ":1"), "")), "u@h:1");
  // This accessor drops the "//" but does not mask: the password comes back in full.
  EXPECT_EQ(authority(uri("", auth("me:secret@", "h", ""), "")), "me:secret@h");
  EXPECT_EQ(authority(nullURI), "");
  EXPECT_EQ(path(uri("", std::nullopt, "/a/b")), "/a/b");
  // By position, whole characters: a scheme ending in a two-byte character loses both bytes.
  EXPECT_EQ(scheme(uri("x\xC3\xA9", std::nullopt, "")), "x");
  EXPECT_EQ(query(uri("", std::nullopt, "", "\xC3\xA9q")), "q");
}

}  // namespace
