// Fuzz targets of libostrel: the parse and test entry points against each other and against
// the combinator model of the grammar (tests/ostrel/Model.hpp), the address tests,
// dot-segment removal with normalizePathSegments, percent-decoding and normalisation, and
// reference resolution with relative references.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Ostrel.hpp"
#include "fuzz/Fuzz.hpp"
#include "ostrel/Model.hpp"

namespace {

using qxfuzz::Bytes;
using qxfuzz::check;
namespace M = ostrel_model;

// Handed to uriToString where the text must come out unaltered, so that a rendering can be
// compared byte for byte with its source.
std::string identity(const std::string& s) { return s; }

// Puts one text through the four parsers, compares each result with the model, its yes/no test and
// the other results, and last renders the parsed reference back to text.
void references(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("parsing a reference", s, [&] {
    const M::Grammar& m = M::grammar();
    const std::optional<Ostrel::URI> u = Ostrel::parseURI(s);
    const std::optional<Ostrel::URI> ref = Ostrel::parseURIReference(s);
    const std::optional<Ostrel::URI> rel = Ostrel::parseRelativeReference(s);
    const std::optional<Ostrel::URI> abs = Ostrel::parseAbsoluteURI(s);
    // These compare optionals, so parser and model must refuse the same texts and, where both
    // accept, agree on the fields too.
    check(u == M::whole(m.uri, s), "parseURI disagrees with the model", s);
    check(ref == M::whole(m.uriReference, s), "parseURIReference disagrees with the model", s);
    check(rel == M::whole(m.relativeRef, s), "parseRelativeReference disagrees with the model", s);
    check(abs == M::whole(m.absoluteURI, s), "parseAbsoluteURI disagrees with the model", s);
    check(Ostrel::isURI(s) == u.has_value() && Ostrel::isURIReference(s) == ref.has_value() &&
              Ostrel::isRelativeReference(s) == rel.has_value() &&
              Ostrel::isAbsoluteURI(s) == abs.has_value(),
          "a test disagrees with its parse", s);
    // The URI reading takes precedence and the relative one is the fallback; when both are empty,
    // the reference parse must be empty as well.
    check(ref == (u ? u : rel), "a reference is neither the URI nor the relative reference", s);
    check(!abs || (abs == u && abs->uriFragment.empty()), "an absolute URI is no plain URI", s);
    check(!rel || rel->uriScheme.empty(), "a relative reference has a scheme", s);
    if (!ref) return;
    check(Ostrel::uriToString(identity, *ref) == s, "the fields do not give back the text", s);
    const std::string shown = base::show(*ref);
    // The text form may differ from the input, so only its length is bounded: a 10-byte reference
    // may show as at most 14 bytes. For the same reason the next check asks that it parse, not
    // that it equal the original.
    check(shown.size() <= s.size() + 4, "the text form grew beyond the masking", s);
    check(Ostrel::parseURIReference(shown).has_value(), "the text form does not parse", shown);
  });
}

void addresses(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("testing an address", s, [&] {
    const M::Grammar& m = M::grammar();
    const bool v4 = Ostrel::isIPv4address(s);
    const bool v6 = Ostrel::isIPv6address(s);
    check(v4 == M::whole(m.IPv4address, s).has_value(), "isIPv4address disagrees", s);
    check(v6 == M::whole(m.IPv6address, s).has_value(), "isIPv6address disagrees", s);
    check(!(v4 && v6), "a text is both an IPv4 and an IPv6 address", s);
    const std::string bracketed = "s://[" + std::string(s) + "]/";
    // One direction only: brackets may also hold a host that is no IPv6 address, such as the
    // grammar's future-version form. The comparison with the model below covers every other
    // content.
    if (v6) check(Ostrel::isURI(bracketed), "an IPv6 address is refused in brackets", s);
    check(Ostrel::parseURI(bracketed) == M::whole(m.uri, bracketed),
          "a bracketed host disagrees with the model", s);
    if (v4) check(Ostrel::isURI("s://" + std::string(s) + ":1"), "an IPv4 host is refused", s);
  });
}

void dotSegments(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("removing dot segments", s, [&] {
    const std::string out = Ostrel::removeDotSegments(s);
    check(out.size() <= s.size(), "removing dot segments made the path longer", s);
    // An implication: a path starting with '/' must keep it, while for other paths the second
    // operand makes the check pass whatever the output starts with.
    check(s.starts_with('/') == out.starts_with('/') || !s.starts_with('/'),
          "an absolute path lost its leading '/'", s);
    const std::string normal = Ostrel::normalizePathSegments(s);
    if (!Ostrel::isURI(s)) check(normal == s, "a text that is no URI was changed", s);
  });
}

// Accepts no character, which makes escapeURIString escape every byte.
bool nothing(char32_t) { return false; }

// Whether every '%' of s begins a percent-escape, as in URI text.
bool everyPercentEscapes(std::string_view s) {
  for (std::size_t i = s.find('%'); i != std::string_view::npos; i = s.find('%', i + 1)) {
    // Two characters must follow the '%': in "%4" the index 0 + 2 reaches the size 2 and fails,
    // while "%41" goes on to the digit tests. The casts keep bytes above 127 from becoming
    // negative where char is signed.
    if (i + 2 >= s.size() || !Ostrel::isHexDigitChar(static_cast<unsigned char>(s[i + 1])) ||
        !Ostrel::isHexDigitChar(static_cast<unsigned char>(s[i + 2]))) {
      return false;
    }
  }
  return true;
}

void unescape(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("decoding escapes", s, [&] {
    const std::string out = Ostrel::unEscapeString(s);
    check(out.size() <= s.size(), "decoding made the text longer", s);
    const std::string escaped = Ostrel::escapeURIString(nothing, s);
    // Counted in bytes, not characters: a two-byte UTF-8 character gives six.
    check(escaped.size() == 3 * s.size(), "escaping every byte did not give three per byte", s);
    const std::string decoded = Ostrel::unEscapeString(escaped);
    // The input may hold any bytes, so the decoded text is not compared with it, only walked to
    // see that it is well-formed. Each step relies on the length readChar reports, hence the
    // validity check before advancing.
    for (std::size_t i = 0; i < decoded.size();) {
      const auto st = Ostrel::detail::readChar(decoded, i);
      check(st.valid, "decoding gave ill-formed UTF-8", s);
      i += st.length;
    }
    const std::string c = Ostrel::normalizeCase(s);
    check(Ostrel::normalizeCase(c) == c, "case normalisation is not idempotent", s);
    const std::string e = Ostrel::normalizeEscape(s);
    check(e.size() <= s.size(), "escape normalisation made the text longer", s);
    // A stray '%' may meet decoded digits ("%4%41" gives "%4A"): idempotent on URI text only.
    if (everyPercentEscapes(s)) {
      // Without the guard, "%4%41" would become "%4A" on the first pass and "J" on the second.
      check(Ostrel::normalizeEscape(e) == e, "escape normalisation is not idempotent", s);
    }
  });
}

// The URI with dot segments removed from its path and an empty path under an authority
// written "/".
Ostrel::URI comparable(Ostrel::URI u) {
  u.uriPath = Ostrel::removeDotSegments(u.uriPath);
  if (u.uriAuthority && u.uriPath.empty()) u.uriPath.push_back('/');
  return u;
}

// Two references separated by the first newline: the first resolved against the second, and
// the relative reference of the first from the second when both are absolute.
void resolution(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("resolving a reference", s, [&] {
    const std::size_t nl = s.find('\n');
    if (nl == std::string_view::npos) return;
    const std::optional<Ostrel::URI> ref = Ostrel::parseURIReference(s.substr(0, nl));
    // Everything after the first newline is the base, so a second newline makes it no URI and the
    // input is skipped.
    const std::optional<Ostrel::URI> base = Ostrel::parseURI(s.substr(nl + 1));
    if (!ref || !base) return;
    const Ostrel::URI t = Ostrel::relativeTo(*ref, *base);
    check(!t.uriScheme.empty(), "a target lost its scheme", s);
    check(Ostrel::removeDotSegments(t.uriPath) == t.uriPath, "a target keeps dot segments", s);
    (void)Ostrel::nonStrictRelativeTo(*ref, *base);
    if (ref->uriScheme.empty()) return;
    const Ostrel::URI r = Ostrel::relativeFrom(*ref, *base);
    check(comparable(Ostrel::relativeTo(r, *base)) == comparable(*ref),
          "a relative reference does not resolve back", s);
    // The left side is an optional, so a text that fails to parse also counts as a mismatch.
    check(Ostrel::parseURIReference(Ostrel::uriToString(identity, r)) == r,
          "a relative reference does not read back", s);
  });
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"references", references}, {"addresses", addresses},   {"dot-segments", dotSegments},
    {"unescape", unescape},     {"resolution", resolution},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
