// Reference resolution (RFC 3986 section 5.4 examples and the path helpers) and relative
// references, with the round trip target -> reference -> target on random URIs.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ostrel/Support.hpp"
#include "support/Property.hpp"

using namespace Ostrel;
using ostrel_test::auth;
using ostrel_test::uri;

namespace {

std::string identity(const std::string& s) { return s; }

// A text that does not parse is reported as a nonfatal failure naming it, and nullURI is returned
// so that the remaining rows still run.
URI parsed(const std::string& s) {
  const std::optional<URI> u = parseURIReference(s);
  if (!u) ADD_FAILURE() << "does not parse: " << s;
  return u.value_or(nullURI);
}

// The user information is written unmasked, because the properties below parse this text again and
// expect the same record.
std::string text(const URI& u) { return uriToString(identity, u); }

struct Row {
  std::string in, want;
};

// The base path is "/b/c/d;p", so a relative path is appended to "/b/c/" and its dot segments are
// then removed: "../../g" becomes "/b/c/../../g" and then "/g". Surplus ".." segments stop at the
// root, so "../../../g" gives the same. Dots inside a query or fragment are left alone.
TEST(Resolve, Rfc3986Examples) {
  const URI base = parsed("http://a/b/c/d;p?q");
  const std::vector<Row> rows = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const Row& r : rows) EXPECT_EQ(text(relativeTo(parsed(r.in), base)), r.want) << r.in;
  // The non-strict form ignores a reference's scheme when it equals the base's, so "http:g" is
  // resolved like "g". The strict form in the table keeps it as an absolute URI.
  EXPECT_EQ(text(nonStrictRelativeTo(parsed("http:g"), base)), "http://a/b/c/g");
}

TEST(Resolve, OtherBases) {
  struct Case {
    std::string ref, base, want;
  };
  const std::vector<Case> cases = {
      {"s:g", "s://a/b/c/d;p?q", "s:g"},
      {"g", "s://a/b/c/d;p?q", "s://a/b/c/g"},
      {"../../../g", "s://a/b/c/d;p?q", "s://a/g"},
      {"g/../h", "s://a/b/c/d;p?q", "s://a/b/c/h"},
      {"", "s://a/b/./c?q#f", "s://a/b/c?q"},
      {"?y", "s://a/b/../c", "s://a/c?y"},
      {"#f", "s://a/b/./c", "s://a/b/c#f"},
      {"a", "s://h", "s://h/a"},
      {"a/b", "foo:", "foo:a/b"},
      {"../../c", "foo:a/b", "foo:c"},
      {"../x", "foo:/a/b/c", "foo:/a/x"},
      {"//g/./x", "s://a/b", "s://g/x"},
      {"?", "s://a/b?q", "s://a/b?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(relativeTo(parsed(c.ref), parsed(c.base))), c.want) << c.ref << " " << c.base;
  }
  const URI b = parsed("s://a/b/c/d;p?q");
  EXPECT_EQ(text(nonStrictRelativeTo(parsed("s:g"), b)), "s://a/b/c/g");
  // Schemes are compared with case, so "S:" differs from the base's "s:" and is kept.
  EXPECT_EQ(text(nonStrictRelativeTo(parsed("S:g"), b)), "S:g");
}

// splitLast cuts after the last '/' and splitFirstSegment after the first, so the two halves
// joined give the input back. Without a slash the text goes to the second half of splitLast but to
// the first half of splitFirstSegment.
TEST(Resolve, Splits) {
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(splitLast("a/b/c"), P("a/b/", "c"));
  EXPECT_EQ(splitLast("abc"), P("", "abc"));
  EXPECT_EQ(splitLast("a/"), P("a/", ""));
  EXPECT_EQ(splitLast(""), P("", ""));
  EXPECT_EQ(splitFirstSegment("a/b"), P("a/", "b"));
  EXPECT_EQ(splitFirstSegment("/a"), P("/", "a"));
  EXPECT_EQ(splitFirstSegment("abc"), P("abc", ""));
  using V = std::vector<std::string>;
  // One leading slash is dropped and one trailing slash adds no segment, but other empty segments
  // are kept. So "//a" gives "" and "a", and "//" gives a single empty segment.
  const std::vector<std::pair<std::string, V>> segs = {
      {"/a/b", {"a", "b"}}, {"/a/b/", {"a", "b"}},     {"a/b", {"a", "b"}}, {"", {}},     {"/", {}},
      {"//a", {"", "a"}},   {"/a//b", {"a", "", "b"}}, {"a//", {"a", ""}},  {"//", {""}},
  };
  for (const auto& [p, want] : segs) EXPECT_EQ(pathSegments(uri("", std::nullopt, p)), want) << p;
}

TEST(RelativeFrom, Table) {
  struct Case {
    std::string target, base, want;
  };
  // From "/b/x/e" to "/b/c/d" the directory "/b/" is shared, so one "../" leaves "x/" and "c/d"
  // follows. When nothing below the root is shared, the whole path is used. "c:d" needs "./" in
  // front, or "c:" would read as a scheme. In the last group "" would inherit the base's "?q", and
  // "a/b" from "foo:c/d" would resolve to "foo:c/a/b".
  const std::vector<Case> cases = {
      {"s://a/b/c/d", "s://a/b/c/e", "d"},
      {"s://a/b/c/d", "s://a/b/x/e", "../c/d"},
      {"s://a/b/c/d/e", "s://a/b/f", "c/d/e"},
      {"s://a/b/c", "s://a/b/c/d/e", "../../c"},
      {"s://a/b/c/d", "s://a/b/c/d/", "../d"},
      {"s://a/b/c", "s://a/x/y", "/b/c"},
      {"s://a/b", "s://a/b/", "/b"},
      {"s://a/b/c/", "s://a/b/c/d", "./"},
      {"s://a/b/c:d", "s://a/b/e", "./c:d"},
      {"s://a/b/./c", "s://a/b/d", "c"},
      {"s://a/b/../x/c", "s://a/x/d", "c"},
      {"s://a/b/c?q", "s://a/b/d?q", "c?q"},
      {"s://a/b/c?q", "s://a/b/c?r", "?q"},
      {"s://a/b/c#f", "s://a/b/c", "#f"},
      {"s://a/b/c", "s://a/b/c", ""},
      {"s://a/", "s://a/b/c", "/"},
      {"s://a", "s://a/b", "/"},
      {"s://a/b", "s://a", "/b"},
      {"t://a/b", "s://a/b", "t://a/b"},
      {"s://x/b", "s://a/b", "//x/b"},
      {"s://u@a/b", "s://a/b", "//u@a/b"},
      {"foo:a/b/c", "foo:a/b/d", "c"},
      {"foo:x", "foo:y", "x"},
      {"s://a//x", "s://a//y", "x"},
      // Where the shortest form would name another resource, the nearest that resolves back.
      {"s://a/b/c", "s://a/b/c?q", "c"},
      {"foo:a/b", "foo:c/d", "../a/b"},
      {"s://a/b/", "s://a/b/?q", "./"},
      {"foo:x:y", "foo:z", "./x:y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(relativeFrom(parsed(c.target), parsed(c.base))), c.want)
        << c.target << " from " << c.base;
  }
}

// The form in which a resolved reference is compared with its target.
URI comparable(URI u) {
  // Resolution removes dot segments from its result, so the target must lose them too before the
  // two can be equal.
  u.uriPath = removeDotSegments(u.uriPath);
  if (u.uriAuthority && u.uriPath.empty()) u.uriPath.push_back('/');
  return u;
}

// The parts are drawn independently, and entries listed twice come up more often, so two draws
// agree often enough to give short references. Empty segments produce doubled slashes.
rc::Gen<std::string> absoluteText() {
  return rc::gen::apply(
      [](std::string scheme, std::string auth, bool rooted, std::vector<std::string> segs,
         std::string query, std::string fragment) {
        // After an authority the path needs a leading slash, or its first segment would run into
        // the host: "//a" and "b" would read as the host "ab".
        std::string p = rooted || !auth.empty() ? "/" : "";
        for (std::size_t i = 0; i < segs.size(); ++i) p += (i ? "/" : "") + segs[i];
        if (!auth.empty() && segs.empty() && !rooted) p.clear();
        return scheme + auth + p + query + fragment;
      },
      rc::gen::elementOf(std::vector<std::string>{"s:", "s:", "t:"}),
      rc::gen::elementOf(std::vector<std::string>{"", "", "//a", "//a", "//u@a", "//b:1"}),
      rc::gen::arbitrary<bool>(),
      rc::gen::container<std::vector<std::string>>(
          rc::gen::elementOf(std::vector<std::string>{"a", "b", "c", "", ".", "..", "x:y", "a"})),
      rc::gen::elementOf(std::vector<std::string>{"", "", "?", "?q", "?r"}),
      rc::gen::elementOf(std::vector<std::string>{"", "#", "#f"}));
}

QX_PROPERTY(RelativeFromProps, ResolvesBackToTheTarget) {
  const std::optional<URI> t = parseURI(*absoluteText());
  const std::optional<URI> b = parseURI(*absoluteText());
  // Not every generated text is a URI. An empty first segment after the root gives "//", and what
  // follows is then read as an authority. Draws that do not parse are discarded, not failed.
  RC_PRE(t.has_value() && b.has_value());
  const URI r = relativeFrom(*t, *b);
  RC_ASSERT(comparable(relativeTo(r, *b)) == comparable(*t));
  // The reference must also survive being written and read. A path such as "x:y" without "./"
  // would come back with a scheme and fail here.
  RC_ASSERT(parseURIReference(text(r)) == std::optional<URI>(r));
}

// A model of the shortest reference, on lists of path segments (each with its '/', the last
// one possibly without).
namespace model {

std::vector<std::string> segments(std::string_view p) {
  std::vector<std::string> out;
  while (!p.empty()) {
    // Without a slash find returns npos, and the minimum then picks the last index, so the rest is
    // taken whole. "a/b" gives "a/" (n = 2) and then "b" (n = 1). The loop condition keeps size()
    // - 1 from wrapping on an empty view.
    const std::size_t n = std::min(p.find('/'), p.size() - 1) + 1;
    out.emplace_back(p.substr(0, n));
    p.remove_prefix(n);
  }
  return out;
}

std::string joined(const std::vector<std::string>& segs, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < segs.size(); ++i) out += segs[i];
  return out;
}

// No segment made by segments is empty, so "" past the end cannot be mistaken for one, and two
// lists that both end here compare equal.
std::string segmentAt(const std::vector<std::string>& segs, std::size_t i) {
  return i < segs.size() ? segs[i] : std::string();
}

// Dot-segment removal with the segments on a stack: "./" and "." go, "../" and ".." pop.
std::string removedDots(std::string_view p) {
  // The leading slash is kept off the stack so that ".." cannot pop it: "/../g" gives "/g".
  const std::string root = p.starts_with('/') ? "/" : "";
  p.remove_prefix(root.size());
  std::vector<std::string> stack;
  for (const std::string& s : segments(p)) {
    if (s == "./" || s == ".") continue;
    if (s == "../" || s == "..") {
      // A ".." with nothing left to pop is dropped, so "a/../../c" becomes "c".
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    stack.push_back(s);
  }
  return root + joined(stack, 0);
}

// Only the directory is cleaned; the last segment is kept even when it is "." or "..". This uses
// the library's removeDotSegments, which DotSegmentsAgreeWithTheModel checks against the stack
// version above.
std::string cleaned(const std::string& p) {
  const auto [dir, name] = splitLast(p);
  return removeDotSegments(dir) + name;
}

// Directory d from directory e: "../" for each segment of e after the shared ones, then the
// rest of d.
std::string up(const std::string& d, const std::string& e) {
  const std::vector<std::string> ds = segments(d), es = segments(e);
  std::size_t shared = 0;
  while (shared < ds.size() && shared < es.size() && ds[shared] == es[shared]) ++shared;
  std::string out;
  // With d = "b/c/" and e = "b/x/" one segment is shared, so one "../" leaves "x/" and the result
  // is "../c/".
  for (std::size_t i = shared; i < es.size(); ++i) out += "../";
  return out + joined(ds, shared);
}

// Both paths have already lost the leading segments they share. If the directories differ, the
// climb is followed by the name. Otherwise equal names give the empty path, which stands for the
// base's own; an empty name needs "./" to mean the directory; and a name with a colon needs "./"
// so as not to read as a scheme.
std::string tail(const std::string& p, const std::string& q) {
  const auto [d, n] = splitLast(p);
  const auto [e, m] = splitLast(q);
  const std::string u = up(d, e);
  if (!u.empty()) return u + n;
  if (n == m) return "";
  if (n.empty()) return "./";
  if (n.find(':') != std::string::npos) return "./" + n;
  return n;
}

std::string relativePath(const std::string& target, const std::string& base) {
  const std::string p = cleaned(target), q = cleaned(base);
  // The two checks for empty paths must come first, because ps[0] and qs[0] below need at least
  // one segment.
  if (p.empty()) return "/";
  if (q.empty()) return p;
  const std::vector<std::string> ps = segments(p), qs = segments(q);
  if (ps[0] != qs[0]) return p;
  // Neither path is rooted and the first segments agree: "a/b/c" from "a/b/d" becomes tail("b/c",
  // "b/d"), which is "c".
  if (ps[0] != "/") return tail(joined(ps, 1), joined(qs, 1));
  // For rooted paths the first segment is just "/", so the next one must agree too. "/b/c/d" from
  // "/b/x/e" gives "../c/d", but "/b/c" from "/x/y" stays "/b/c" and does not climb to the root.
  if (segmentAt(ps, 1) == segmentAt(qs, 1)) return tail(joined(ps, 2), joined(qs, 2));
  return p;
}

// Equal components are dropped from the left until the first difference; that component and those
// after it are kept. The fragment is kept in each case, as a reference does not inherit it from
// the base.
URI shortest(const URI& t, const URI& b) {
  if (t.uriScheme != b.uriScheme) return t;
  if (t.uriAuthority != b.uriAuthority)
    return uri("", t.uriAuthority, t.uriPath, t.uriQuery, t.uriFragment);
  if (t.uriPath != b.uriPath) {
    return uri("", std::nullopt, relativePath(t.uriPath, b.uriPath), t.uriQuery, t.uriFragment);
  }
  if (t.uriQuery != b.uriQuery) return uri("", std::nullopt, "", t.uriQuery, t.uriFragment);
  return uri("", std::nullopt, "", "", t.uriFragment);
}

}  // namespace model

// Two URIs whose paths share a run of segments, then part.
rc::Gen<std::pair<std::string, std::string>> sharingPaths() {
  const auto segs = rc::gen::container<std::vector<std::string>>(
      rc::gen::elementOf(std::vector<std::string>{"a", "b", "", ".", "..", "x:y", "a"}));
  return rc::gen::apply(
      [](std::string start, std::vector<std::string> shared, std::vector<std::string> t,
         std::vector<std::string> b, std::string tq, std::string bq) {
        // Both paths use the same start and shared segments, each closed by '/', and then their
        // own: "s:/", {"a"} and {"b", "c"} give "s:/a/b/c". The queries are drawn separately, so
        // equal paths with different queries also occur.
        auto path = [&](const std::vector<std::string>& own) {
          std::string p = start;
          for (const auto& s : shared) p += s + "/";
          for (std::size_t i = 0; i < own.size(); ++i) p += (i ? "/" : "") + own[i];
          return p;
        };
        return std::pair{path(t) + tq, path(b) + bq};
      },
      rc::gen::elementOf(std::vector<std::string>{"s://a/", "s:/", "s:", "s://a/a/"}), segs, segs,
      segs, rc::gen::elementOf(std::vector<std::string>{"", "?q"}),
      rc::gen::elementOf(std::vector<std::string>{"", "?q"}));
}

QX_PROPERTY(ResolveProps, DotSegmentsAgreeWithTheModel) {
  // "b." and "..." merely contain dots and must be kept, while empty segments check that doubled
  // slashes survive.
  const auto segs = *rc::gen::container<std::vector<std::string>>(
      rc::gen::elementOf(std::vector<std::string>{"a", "b.", "", ".", "..", "..."}));
  std::string p = *rc::gen::elementOf(std::vector<std::string>{"", "/"});
  for (std::size_t i = 0; i < segs.size(); ++i) p += (i ? "/" : "") + segs[i];
  RC_ASSERT(removeDotSegments(p) == model::removedDots(p));
}

// Where the model's shortest reference names the target (it resolves back and reads back as
// itself), that is the reference; otherwise the reference given still names the target.
void checkAgainstModel(const URI& t, const URI& b) {
  const URI r = relativeFrom(t, b);
  const URI m = model::shortest(t, b);
  if (comparable(relativeTo(m, b)) == comparable(t) &&
      parseURIReference(text(m)) == std::optional<URI>(m)) {
    RC_ASSERT(r == m);
  }
  // This holds for every pair, including those where the model's answer was set aside.
  RC_ASSERT(comparable(relativeTo(r, b)) == comparable(t));
}

QX_PROPERTY(RelativeFromProps, AgreesWithTheModel) {
  const std::optional<URI> t = parseURI(*absoluteText());
  const std::optional<URI> b = parseURI(*absoluteText());
  RC_PRE(t.has_value() && b.has_value());
  checkAgainstModel(*t, *b);
}

// Two independent draws seldom share several leading segments, so these pairs are built with a
// common run to reach the climbing and same-directory cases.
QX_PROPERTY(RelativeFromProps, AgreesWithTheModelBelowSharedSegments) {
  const auto [tt, bt] = *sharingPaths();
  const std::optional<URI> t = parseURI(tt);
  const std::optional<URI> b = parseURI(bt);
  RC_PRE(t.has_value() && b.has_value());
  checkAgainstModel(*t, *b);
}

// Paths below k = 100,000 shared segments "x/": every form of the reference comes out right
// (bench/ostrel_resolve.cpp times it; ostrel_relative_work checks that the work is linear).
TEST(RelativeFrom, ManySharedSegments) {
  const std::size_t k = 100000;
  std::string xs;
  for (std::size_t i = 0; i < k; ++i) xs += "x/";
  std::string ups;
  // The bound is inclusive, giving k + 1 climbs: the base directory of the last case is "y/"
  // followed by k segments, and all of them must be left.
  for (std::size_t i = 0; i <= k; ++i) ups += "../";
  const std::optional<URIAuth> a = auth("", "a", "");
  struct Case {
    const char* what;
    URI target, base;
    std::string want;
  };
  // The records are built directly, without parsing. In the first case the base has "q/r/" below
  // the shared part, hence two climbs before "p/t"; in the third "c/d/" likewise costs two.
  const std::vector<Case> cases = {
      {"parting late", uri("s:", a, "/" + xs + "p/t"), uri("s:", a, "/" + xs + "q/r/u"),
       "../../p/t"},
      {"same directory", uri("s:", a, "/" + xs + "t"), uri("s:", a, "/" + xs + "u"), "t"},
      {"base below target", uri("s:", a, "/" + xs + "c"), uri("s:", a, "/" + xs + "c/d/e"),
       "../../c"},
      {"relative paths", uri("foo:", std::nullopt, xs + "a"), uri("foo:", std::nullopt, xs + "b"),
       "a"},
      {"base with a query", uri("s:", a, "/" + xs + "c"), uri("s:", a, "/" + xs + "c", "?q"), "c"},
      {"climbing out", uri("foo:", std::nullopt, xs + "a"),
       uri("foo:", std::nullopt, "y/" + xs + "b"), ups + xs + "a"},
  };
  for (const Case& c : cases) {
    const URI r = relativeFrom(c.target, c.base);
    // The label identifies the case on failure, since the paths themselves run to hundreds of
    // thousands of characters.
    EXPECT_EQ(r.uriPath, c.want) << c.what;
    EXPECT_EQ(comparable(relativeTo(r, c.base)), comparable(c.target)) << c.what;
  }
}

// The target has its own scheme, so nothing of the base may show in the result; only dot segments
// and the empty path under an authority can differ, and comparable evens those out.
QX_PROPERTY(ResolveProps, ResolvingTheTargetGivesItBack) {
  const std::optional<URI> t = parseURI(*absoluteText());
  const std::optional<URI> b = parseURI(*absoluteText());
  RC_PRE(t.has_value() && b.has_value());
  RC_ASSERT(comparable(relativeTo(*t, *b)) == comparable(*t));
  // Dot-segment removal is idempotent.
  const std::string once = removeDotSegments(t->uriPath);
  // comparable relies on this, as it cleans paths that resolution has already cleaned.
  RC_ASSERT(removeDotSegments(once) == once);
}

}  // namespace
