// The grammar rules one by one, at the start of a text: what each reads, and whether a failure
// has consumed input (which decides whether an enclosing choice goes on).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/Support.hpp"

namespace G = Ostrel::grammar;
using ostrel_test::consumed;
using ostrel_test::empty;
using ostrel_test::ok;
using ostrel_test::Run;
using ostrel_test::run;

namespace {

// One row of a rule's table: the input and the outcome run must report for it. In the rows, ok
// carries the text read, consumed marks a failure after input was taken, and empty a failure that
// took none.
struct RuleCase {
  std::string input;
  Run expected;
};

// The rule is any callable that takes the text and a start position, so grammar functions and the
// closures built in the tests go through the same check. A mismatch is reported with the rule's
// name and the input, and the remaining rows still run.
template <class Rule>
void checkTable(const char* name, Rule rule, const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases)
    EXPECT_EQ(run(rule, c.input), c.expected) << name << " on " << c.input;
}

TEST(Rules, RepeatBetween) {
  auto rep = [](long min, long max, auto rule) {
    // The closure captures the bounds and the rule by copy because it is returned and called after
    // rep's own parameters are gone.
    return
        [=](std::string_view s, std::size_t i) { return G::repeatBetween(min, max, rule, s, i); };
  };
  checkTable("repeatBetween 1 4 HEXDIG", rep(1, 4, G::hexdig), {{"12345", ok("1234")}});
  // With a minimum of one, a missing first digit fails without consuming, while a wrong character
  // after the first digit just ends the repetition: "1a" reads "1". At the maximum the rule stops
  // and leaves the rest, so "1234" reads "123".
  checkTable("repeatBetween 1 3 DIGIT", rep(1, 3, G::digit),
             {{"", empty}, {"a", empty}, {"1a", ok("1")}, {"1234", ok("123")}});
  // A minimum above the maximum wins: two digits are still required and read. "1" fails on the
  // second repetition, after the first has taken input, so that failure counts as consumed.
  checkTable("repeatBetween 2 1 DIGIT", rep(2, 1, G::digit),
             {{"123", ok("12")}, {"1", consumed}, {"x", empty}});
  checkTable("repeatBetween 0 0", rep(0, 0, G::digit), {{"123", ok("")}});
  // A negative minimum behaves like zero, and with a maximum of zero the rule succeeds without
  // reading the digits that are there.
  checkTable("repeatBetween -3 0", rep(-3, 0, G::digit), {{"123", ok("")}});
  // An optional repetition may end the loop only if it fails without consuming. In "%41%4" the
  // second triplet takes "%4" before it fails, so the whole repetition fails although one complete
  // triplet was read; "x" takes nothing and leaves an empty match.
  checkTable("repeatBetween 0 2 pct-encoded", rep(0, 2, G::pctEncoded),
             {{"%41%42%43", ok("%41%42")}, {"%41%4", consumed}, {"x", ok("")}});
  std::string names(300, 'a');
  checkTable("repeatBetween 0 255 nameCharacter", rep(0, 255, G::nameCharacter),
             {{names, ok(std::string(255, 'a'))}});
}

TEST(Rules, PctEncodedAndCharacterRules) {
  // The percent sign commits the rule: whatever goes wrong after it is a consumed failure, and
  // only input that starts with something else fails as empty. Both cases of hex digit are
  // accepted and the text is returned as written.
  checkTable("pctEncoded", G::pctEncoded,
             {{"%4F", ok("%4F")},
              {"%af", ok("%af")},
              {"%4", consumed},
              {"%4g", consumed},
              {"%%", consumed},
              {"%", consumed},
              {"4F", empty}});
  // A character outside the set fails without consuming, so a surrounding repetition can stop
  // there, but a broken triplet such as "%zz" consumes. The last row is a two-byte UTF-8
  // character, refused at its first byte.
  checkTable("pchar", G::pchar,
             {{"a", ok("a")},
              {":", ok(":")},
              {"@", ok("@")},
              {"%zz", consumed},
              {"/", empty},
              {"?", empty},
              {"#", empty},
              {"\xc3\xa9", empty}});
  // Only the literal colon is barred here; its encoded form "%3A" is read as an ordinary triplet
  // and is not decoded.
  checkTable("segment-nz-nc character", G::segmentNzNcChar,
             {{"@", ok("@")}, {":", empty}, {"%3A", ok("%3A")}});
  checkTable("user-info character", G::userinfoChar,
             {{":", ok(":")}, {";", ok(";")}, {"@", empty}, {"%41", ok("%41")}});
  checkTable("query character", G::queryChar, {{"/", ok("/")}, {"?", ok("?")}, {"#", empty}});
  // The accepted set leaves out the characters that delimit a host, ":", "@", "/", "?", "#" and
  // "[", so a repetition of this rule stops in front of them without consuming.
  checkTable(
      "nameCharacter", G::nameCharacter,
      {{"a", ok("a")},     {"0", ok("0")}, {"-", ok("-")},      {".", ok(".")},   {"_", ok("_")},
       {"~", ok("~")},     {"!", ok("!")}, {"$", ok("$")},      {";", ok(";")},   {"=", ok("=")},
       {"%41", ok("%41")}, {":", empty},   {"@", empty},        {"/", empty},     {"#", empty},
       {"?", empty},       {"[", empty},   {"\xc3\xa9", empty}, {"%4", consumed}, {"", empty}});
}

TEST(Rules, DecOctetAndIPv4) {
  // At most three digits are read and leading zeros are allowed. The range is checked on those
  // digits: "256" fails after consuming, whereas "2555" yields "255" and leaves the last 5 for the
  // caller.
  checkTable("dec-octet", G::decOctet,
             {{"0", ok("0")},
              {"07", ok("07")},
              {"255", ok("255")},
              {"001", ok("001")},
              {"256", consumed},
              {"2555", ok("255")},
              {"a", empty},
              {"", empty}});
  // After the fourth octet the rule looks at what follows and fails if a registered name could go
  // on there, as with "x", "." or "%41". A delimiter, a space, a non-ASCII byte or a broken
  // triplet like "%zz" cannot continue a name, so the address stands and that input stays unread.
  checkTable("IPv4address", G::IPv4address,
             {{"0.0.0.0", ok("0.0.0.0")},
              {"255.255.255.255", ok("255.255.255.255")},
              {"01.02.003.000", ok("01.02.003.000")},
              {"256.1.1.1", consumed},
              {"1.2.3.256", consumed},
              {"1234.1.1.1", consumed},
              {"1.2.3.4567", consumed},
              {"1.2.3", consumed},
              {"1.2.3.4x", consumed},
              {"1.2.3.4.", consumed},
              {"1.2.3.4-", consumed},
              {"1.2.3.4~", consumed},
              {"1.2.3.4!", consumed},
              {"1.2.3.4%41", consumed},
              {"1.2.3.4:", ok("1.2.3.4")},
              {"1.2.3.4/", ok("1.2.3.4")},
              {"1.2.3.4?", ok("1.2.3.4")},
              {"1.2.3.4#", ok("1.2.3.4")},
              {"1.2.3.4]", ok("1.2.3.4")},
              {"1.2.3.4@", ok("1.2.3.4")},
              {"1.2.3.4 ", ok("1.2.3.4")},
              {"1.2.3.4%zz", ok("1.2.3.4")},
              {"1.2.3.4\xc3\xa9", ok("1.2.3.4")},
              {"\xd9\xa1.2.3.4", empty},
              {"x", empty}});
}

TEST(Rules, IPv6Pieces) {
  checkTable("h16", G::h16, {{"12345", ok("1234")}, {"aBc", ok("aBc")}, {"g", empty}});
  // h16Colon is always entered with backtracking: every failure consumes nothing.
  checkTable("h16Colon", G::h16Colon,
             {{"ab:cd", ok("ab:")}, {"ab::", empty}, {"ab", empty}, {"ab:", ok("ab:")}});
  checkTable("ls32", G::ls32,
             {{"ab:cd", ok("ab:cd")},
              {"1.2.3.4", ok("1.2.3.4")},
              {"1.2.3.999", consumed},
              {"ab:", empty},
              {"x", empty}});
  // Binds the count, so that the three-argument rule fits the two-argument shape checkTable runs.
  auto prefix = [](long n) {
    return [n](std::string_view s, std::size_t i) { return G::h16Prefix(n, s, i); };
  };
  // Up to n pieces with their colons are read, then one closing piece, so n = 2 takes "1:2:3". A
  // colon followed by another colon is left alone, which keeps "::" intact after "1:2". Once a
  // piece and its colon are taken, a closing piece is required, hence the consumed failure on
  // "1:g".
  checkTable("h16Prefix 2", prefix(2),
             {{"1:2:3:4", ok("1:2:3")},
              {"1:2::", ok("1:2")},
              {"::", ok("")},
              {"1:g", consumed},
              {"g", ok("")}});
}

// Outcomes of the whole IPv6 rule: the text matched, or a failure that never consumes.
TEST(Rules, IPv6address) {
  checkTable("IPv6address", G::IPv6address,
             {{"1:2:3:4:5:6:7:8", ok("1:2:3:4:5:6:7:8")},
              {"FE80:0:0:0:0:0:0:1", ok("FE80:0:0:0:0:0:0:1")},
              {"1:2:3:4:5:6:1.2.3.4", ok("1:2:3:4:5:6:1.2.3.4")},
              {"::", ok("::")},
              {"::1", ok("::1")},
              {"1::", ok("1::")},
              {"1::2", ok("1::2")},
              {"1::2:3", ok("1::2:3")},
              {"1:2:3::4:5:6:7", ok("1:2:3::4:5:6:7")},
              {"1:2:3:4:5:6:7::", ok("1:2:3:4:5:6:7::")},
              {"::2:3:4:5:6:7:8", ok("::2:3:4:5:6:7:8")},
              {"1::3:4:5:6:7:8", ok("1::3:4:5:6:7:8")},
              {"::ffff:1.2.3.4", ok("::ffff:1.2.3.4")},
              {"::1.2.3.4", ok("::1.2.3.4")},
              {"FE80::0000:ABCD", ok("FE80::0000:ABCD")},
              {"FE80::a", ok("FE80::a")},
              {"fe80::1%25eth0", ok("fe80::1")},
              {"1:2:3:4:5:6:7:8:9", ok("1:2:3:4:5:6:7:8")},
              {"1::2:3:4:5:6:7:8", ok("1::2:3:4:5:6:7")},
              {"1:2::3:4::5", ok("1:2::3:4")},
              {"1:::2", ok("1::")},
              {"::g", ok("::")},
              {"::abcde", ok("::abcd")},
              {"::ffff:1.2.3.4%25eth0", ok("::ffff:1")},
              {"::ffff:1.2.3.999", ok("::ffff:1")},
              {"12345::1", empty},
              {":1::2", empty},
              {"1.2.3.4", empty},
              {":1", empty},
              {"", empty},
              {"1:2:3:4:5:6:7:x", empty}});
}

TEST(Rules, ZoneAndFutureLiterals) {
  // zoneSuffix has no failure outcome: it returns the position where the zone ends, and 0 when
  // there is none. Starting from 0, that position is also the length of the suffix.
  auto zone = [](std::string_view s) { return std::string(s.substr(0, G::zoneSuffix(s, 0))); };
  EXPECT_EQ(zone("%25eth0]"), "%25eth0");
  EXPECT_EQ(zone("%25en%30]"), "%25en%30");
  EXPECT_EQ(zone("%25]"), "");
  EXPECT_EQ(zone("%eth0]"), "");
  // A broken triplet voids the whole suffix, including the "%25a" already read, while a character
  // that is simply not allowed just ends it.
  EXPECT_EQ(zone("%25a%zz]"), "");
  EXPECT_EQ(zone("%25a!]"), "%25a");  // sub-delims are no zone characters
  // Exactly one hex digit may stand between the lower-case "v" and the dot, and at least one
  // character must follow the dot. A colon ends the body, so "vA.a:b" matches only "vA.a".
  checkTable("IPvFuture", G::IPvFuture,
             {{"vA.a!b=c", ok("vA.a!b=c")},
              {"vf.a", ok("vf.a")},
              {"vA.a:b", ok("vA.a")},
              {"vAB.a", consumed},
              {"v1.", consumed},
              {"vg.a", consumed},
              {"VA.a", empty}});
}

TEST(Rules, IPLiteral) {
  checkTable("IP literal", G::ipLiteral,
             {{"[::1]", ok("[::1]")},
              {"[FE80::A:B]", ok("[FE80::A:B]")},
              {"[::ffff:1.2.3.4]", ok("[::ffff:1.2.3.4]")},
              {"[fe80::1%25eth0]", ok("[fe80::1%25eth0]")},
              {"[fe80::1%25en%301]", ok("[fe80::1%25en%301]")},
              {"[v1.x]", ok("[v1.x]")},
              {"[vA.a!b=c]", ok("[vA.a!b=c]")},
              {"[vA.x]:80", ok("[vA.x]")},
              {"[fe80::1%25]", consumed},
              {"[fe80::1%eth0]", consumed},
              {"[fe80::1%2]", consumed},
              {"[fe80::1%25a%zz]", consumed},
              {"[::1.2.3.4%25eth0]", consumed},
              {"[vF.a:b]", consumed},
              {"[vA.a:b]", consumed},
              {"[V1.x]", consumed},
              {"[v12.x]", consumed},
              {"[vAB.a]", consumed},
              {"[v1.]", consumed},
              {"[1.2.3.4]", consumed},
              {"[]", consumed},
              {"[::1", consumed},
              {"[1:2:3:4:5:6:7:8:9]", consumed},
              {"::1", empty}});
}

TEST(Rules, SchemeGuardAndPort) {
  // The match includes the colon. A first letter commits the rule, so "ab" without a colon is a
  // consumed failure, whereas a leading digit or colon takes nothing.
  checkTable("uscheme", G::uscheme,
             {{"abc://d", ok("abc:")},
              {"ABC:x", ok("ABC:")},
              {"a+b-c.d:e", ok("a+b-c.d:")},
              {"1a:b", empty},
              {"ab", consumed},
              {"ab/c:", consumed},
              {"a_b:", consumed},
              {"", empty},
              {":", empty}});
  // A lookahead: it fails if the text opens with a complete scheme and colon, and otherwise
  // succeeds without moving. For "a/b:c" the scheme attempt itself fails after taking input, and
  // that failure must not leak out.
  checkTable("rejectSchemePrefix", G::rejectSchemePrefix,
             {{"abc:x", consumed},
              {"/a:b", ok("")},
              {"./a:b", ok("")},
              {"1a:b", ok("")},
              {"-x:y", ok("")},
              {"a/b:c", ok("")}});
  // The match includes the first "@". Without one, everything read may still be a host, as in
  // "h:80", so each failure here gives its input back, even the one caused by a broken triplet.
  checkTable("userinfo", G::userinfo,
             {{"me:pw@h", ok("me:pw@")},
              {"%41@h", ok("%41@")},
              {"@h", ok("@")},
              {"h:80", empty},
              {"us%zz@h", empty},
              {"a@b@c", ok("a@")}});
  // The port is optional and has no range check; a bare colon counts as an empty port, and text
  // without a colon matches as nothing.
  checkTable("port", G::port,
             {{":080", ok(":080")},
              {":", ok(":")},
              {":99999", ok(":99999")},
              {":8a", ok(":8")},
              {"80", ok("")}});
}

// The authority after "//": its three fields.
TEST(Rules, Authority) {
  struct AuthCase {
    std::string input;
    std::optional<Ostrel::URIAuth> fields;  // empty: the rule fails (after consuming)
    // The input left unread after the authority; it is compared only when the rule succeeds.
    std::string rest;
  };
  using ostrel_test::auth;
  // Twenty sevens exceed a 64-bit integer, so this row passes only if the port is kept as text.
  const std::string twenty(20, '7');
  std::string triplets;
  // 255 triplets make 765 characters but 255 repetitions, which shows that the host's limit counts
  // a triplet as one.
  for (int k = 0; k < 255; ++k) triplets += "%41";
  const std::vector<AuthCase> cases = {
      {"user:pw@myhost:8080", auth("user:pw@", "myhost", ":8080"), ""},
      {"host", auth("", "host", ""), ""},
      {"", auth("", "", ""), ""},
      {"/x", auth("", "", ""), "/x"},
      {"@host", auth("@", "host", ""), ""},
      {"a@b@c", auth("a@", "b", ""), "@c"},
      {"host:", auth("", "host", ":"), ""},
      {"host:0080", auth("", "host", ":0080"), ""},
      {"h:" + twenty, auth("", "h", ":" + twenty), ""},
      {"[::1]:80", auth("", "[::1]", ":80"), ""},
      {"[::1", std::nullopt, ""},
      {"[1.2.3.4]", std::nullopt, ""},
      {"1.2.3.4", auth("", "1.2.3.4", ""), ""},
      {"1.2.3.256", auth("", "1.2.3.256", ""), ""},
      {"1.2.3.4.5", auth("", "1.2.3.4.5", ""), ""},
      {"1.2.3.4x", auth("", "1.2.3.4x", ""), ""},
      {std::string(255, 'n'), auth("", std::string(255, 'n'), ""), ""},
      {std::string(256, 'n'), auth("", std::string(255, 'n'), ""), "n"},
      {triplets, auth("", triplets, ""), ""},
      {"us%zz@host", std::nullopt, ""},
      {"HOST%3a", auth("", "HOST%3a", ""), ""},
      {"h:80", auth("", "h", ":80"), ""},
      {"%41@h", auth("%41@", "h", ""), ""},
  };
  for (const AuthCase& c : cases) {
    G::UriSpans sp;
    const G::Step st = G::authority(c.input, 0, sp);
    if (!c.fields) {
      EXPECT_EQ(st.outcome, G::Outcome::Consumed) << c.input;
      continue;
    }
    ASSERT_TRUE(st.ok()) << c.input;
    const std::string_view s = c.input;
    // The three fields lie side by side, so each end is the next start and the returned position
    // closes the port. For "user:pw@myhost:8080" the ends are 8, 14 and 19.
    EXPECT_EQ(Ostrel::URIAuth({std::string(s.substr(0, sp.userInfoEnd)),
                               std::string(s.substr(sp.userInfoEnd, sp.hostEnd - sp.userInfoEnd)),
                               std::string(s.substr(sp.hostEnd, st.pos - sp.hostEnd))}),
              *c.fields)
        << c.input;
    EXPECT_EQ(s.substr(st.pos), c.rest) << c.input;
  }
}

TEST(Rules, Paths) {
  checkTable("path-abempty", G::pathAbempty,
             {{"", ok("")}, {"/a//b/", ok("/a//b/")}, {"a", ok("")}, {"/a%zz", consumed}});
  // The first segment after the slash may not be empty, so "//x" yields just "/" and the second
  // slash stays unread.
  checkTable("path-absolute", G::pathAbsolute,
             {{"/", ok("/")},
              {"//x", ok("/")},
              {"/a:b@c", ok("/a:b@c")},
              {"a", empty},
              {"/a%zz", consumed},
              {"/%zz", consumed},
              {"/?x", ok("/")}});
  checkTable("path-rootless", G::pathRootless,
             {{"a/b", ok("a/b")},
              {"/a", empty},
              {"a%2fb", ok("a%2fb")},
              {"a:b/c:d", ok("a:b/c:d")},
              {"%zz", consumed}});
  // The colon is barred from the first segment only: "a:b" stops after "a", while "a/b:c" is read
  // whole.
  checkTable("path-noscheme", G::pathNoscheme,
             {{"a:b", ok("a")}, {"a/b:c", ok("a/b:c")}, {"@x/y", ok("@x/y")}, {":a", empty}});
  // The body is read without its leading "?", and further question marks and slashes are part of
  // it.
  checkTable("query body", G::queryBody,
             {{"a=1&b=2/?x", ok("a=1&b=2/?x")},
              {"", ok("")},
              {"a#b", ok("a")},
              {"x?y/z", ok("x?y/z")},
              {"a b", ok("a")},
              {"a%zz", consumed}});
}

// The rules run at compile time.
constexpr bool acceptsAtCompileTime(std::string_view s) {
  // matchWhole gives a value only if the rule reads the input to its end, so a valid prefix is not
  // enough.
  return G::matchWhole([](std::string_view t, std::size_t i,
                          G::UriSpans& out) { return G::uriReference(t, i, out); },
                       s)
      .has_value();
}
static_assert(acceptsAtCompileTime("http://user@[fe80::1%25eth0]:8080/a/b?q=1#f"));
static_assert(acceptsAtCompileTime("../a:b?x"));
static_assert(!acceptsAtCompileTime("http://[::1/"));
static_assert(G::matchesWhole(G::IPv6address, "1:2:3:4:5:6:1.2.3.4"));
static_assert(G::matchWhole([](std::string_view t, std::size_t i,
                               G::UriSpans& out) { return G::uri(t, i, out); },
                            "s://h:1/p?q#f")
                  ->hostEnd == 5);

}  // namespace
