// The URI grammar (RFC 3986, with RFC 6874 zones in IP literals): one constexpr function per
// rule, reading UTF-8 text from a position and returning the position where it stopped. No
// rule allocates or calls through a pointer, so every rule also runs at compile time.
//
// Parsing model. A rule run at position i has one of three outcomes (Step):
//   Ok        success; pos is the new position (pos == i when nothing was consumed);
//   Empty     failure without consuming input; an enclosing choice tries its next alternative;
//   Consumed  failure after consuming input; it ends every enclosing choice, unless the rule
//             was entered with backtracking (`attempt`), which turns it into Empty at i.
// Every rule consumes exactly the characters of its result, so results are spans of the input
// and the URI record is cut from the text once, at the end (Parse.hpp).
//
// Characters are Unicode code points written in UTF-8; the grammar's characters are all
// ASCII, and a byte of a multi-byte character belongs to no class, so reading bytes stops
// where reading characters would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Ostrel/CharClass.hpp"

namespace Ostrel::grammar {

enum class Outcome : std::uint8_t { Ok, Empty, Consumed };

struct Step {
  Outcome outcome = Outcome::Ok;
  std::size_t pos = 0;  // the new position on success; where the failure was met otherwise

  constexpr bool ok() const noexcept { return outcome == Outcome::Ok; }
  constexpr bool empty() const noexcept { return outcome == Outcome::Empty; }
  friend constexpr bool operator==(const Step&, const Step&) = default;
};

constexpr Step okAt(std::size_t pos) noexcept { return {Outcome::Ok, pos}; }
constexpr Step emptyAt(std::size_t pos) noexcept { return {Outcome::Empty, pos}; }
constexpr Step consumedAt(std::size_t pos) noexcept { return {Outcome::Consumed, pos}; }

// The failure of a sequence that began at `start` and whose step `failed` failed: consumed
// when that step consumed or when earlier steps had moved past `start`.
constexpr Step failFrom(std::size_t start, Step failed) noexcept {
  if (failed.outcome == Outcome::Consumed || failed.pos != start) return consumedAt(failed.pos);
  return emptyAt(start);
}

// Backtracking application: any failure becomes a failure without consuming at `start`.
constexpr Step attempt(std::size_t start, Step st) noexcept {
  return st.ok() ? st : emptyAt(start);
}

// ---------------------------------------------------------------------------------------
// Primitives

constexpr bool has(std::string_view s, std::size_t i, std::uint16_t bits) noexcept {
  return i < s.size() && (detail::charTable[static_cast<unsigned char>(s[i])] & bits) != 0;
}
constexpr bool isAt(std::string_view s, std::size_t i, char c) noexcept {
  return i < s.size() && s[i] == c;
}

// One character of the given classes.
constexpr Step charOf(std::string_view s, std::size_t i, std::uint16_t bits) noexcept {
  return has(s, i, bits) ? okAt(i + 1) : emptyAt(i);
}
constexpr Step alpha(std::string_view s, std::size_t i) noexcept {
  return charOf(s, i, detail::kAlpha);
}
constexpr Step digit(std::string_view s, std::size_t i) noexcept {
  return charOf(s, i, detail::kDigit);
}
constexpr Step hexdig(std::string_view s, std::size_t i) noexcept {
  return charOf(s, i, detail::kHexDigit);
}
// A literal character.
constexpr Step literal(std::string_view s, std::size_t i, char c) noexcept {
  return isAt(s, i, c) ? okAt(i + 1) : emptyAt(i);
}

// repeatBetween min max rule: min occurrences required, then more while fewer than max have
// been read, stopping at the first occurrence that fails without consuming. Greedy; an
// occurrence that fails after consuming fails the whole repetition.
template <class Rule>
constexpr Step repeatBetween(long min, long max, Rule rule, std::string_view s,
                             std::size_t i) noexcept {
  std::size_t j = i;
  long taken = 0;
  for (; taken < min; ++taken) {
    const Step st = rule(s, j);
    if (!st.ok()) return failFrom(i, st);
    j = st.pos;
  }
  for (; taken < max; ++taken) {
    const Step st = rule(s, j);
    if (st.empty()) break;
    if (!st.ok()) return st;
    if (st.pos == j) break;  // an occurrence that reads nothing would repeat forever
    j = st.pos;
  }
  return okAt(j);
}

// Zero or more occurrences: stops at the first one that fails without consuming.
template <class Rule>
constexpr Step many(Rule rule, std::string_view s, std::size_t i) noexcept {
  std::size_t j = i;
  for (;;) {
    const Step st = rule(s, j);
    if (st.empty()) return okAt(j);
    if (!st.ok()) return st;
    if (st.pos == j) return okAt(j);
    j = st.pos;
  }
}

// One or more occurrences.
template <class Rule>
constexpr Step many1(Rule rule, std::string_view s, std::size_t i) noexcept {
  const Step first = rule(s, i);
  if (!first.ok()) return first;
  return grammar::many(rule, s, first.pos);
}

// pct-encoded = "%" HEXDIG HEXDIG. A '%' without two hexadecimal digits fails after
// consuming.
constexpr Step pctEncoded(std::string_view s, std::size_t i) noexcept {
  if (!isAt(s, i, '%')) return emptyAt(i);
  if (!has(s, i + 1, detail::kHexDigit)) return consumedAt(i + 1);
  if (!has(s, i + 2, detail::kHexDigit)) return consumedAt(i + 2);
  return okAt(i + 3);
}

// Extra character sets of uriCharWithExtras, as class bits.
inline constexpr std::uint16_t pcharExtras = detail::kColon | detail::kAt;  // ":@"
inline constexpr std::uint16_t queryExtras = pcharExtras | detail::kSlash | detail::kQuestion;
inline constexpr std::uint16_t userinfoExtras = detail::kColon;  // ";:&=+$," less sub-delims
inline constexpr std::uint16_t segmentNzNcExtras = detail::kAt;  // "@"

// An unreserved character, a pct-encoded triplet, a sub-delims character or one of the
// extras, tried in that order.
constexpr Step uriCharWithExtras(std::string_view s, std::size_t i, std::uint16_t extras) noexcept {
  if (has(s, i, detail::kUnreserved)) return okAt(i + 1);
  if (isAt(s, i, '%')) return pctEncoded(s, i);
  if (has(s, i, detail::kSubDelim | extras)) return okAt(i + 1);
  return emptyAt(i);
}

// Zero or more uriCharWithExtras(extras): the same as `many` over that rule, written as a
// tight loop over the class table because paths and queries are most of a URI's text.
constexpr Step manyUriChars(std::string_view s, std::size_t i, std::uint16_t extras) noexcept {
  const std::uint16_t bits = detail::kUnreserved | detail::kSubDelim | extras;
  const std::size_t n = s.size();
  std::size_t j = i;
  for (;;) {
    while (j < n && (detail::charTable[static_cast<unsigned char>(s[j])] & bits) != 0) ++j;
    if (j == n || s[j] != '%') return okAt(j);
    const Step pct = pctEncoded(s, j);
    if (!pct.ok()) return pct;
    j = pct.pos;
  }
}

// One or more uriCharWithExtras(extras).
constexpr Step many1UriChars(std::string_view s, std::size_t i, std::uint16_t extras) noexcept {
  const Step first = uriCharWithExtras(s, i, extras);
  if (!first.ok()) return first;
  return manyUriChars(s, first.pos, extras);
}

constexpr Step pchar(std::string_view s, std::size_t i) noexcept {
  return uriCharWithExtras(s, i, pcharExtras);
}
constexpr Step queryChar(std::string_view s, std::size_t i) noexcept {
  return uriCharWithExtras(s, i, queryExtras);
}
constexpr Step userinfoChar(std::string_view s, std::size_t i) noexcept {
  return uriCharWithExtras(s, i, userinfoExtras);
}
constexpr Step segmentNzNcChar(std::string_view s, std::size_t i) noexcept {
  return uriCharWithExtras(s, i, segmentNzNcExtras);
}
// Name character of a registered name: unreserved / pct-encoded / sub-delims.
constexpr Step nameCharacter(std::string_view s, std::size_t i) noexcept {
  return uriCharWithExtras(s, i, 0);
}

// ---------------------------------------------------------------------------------------
// Scheme, user information, port

// scheme ":" with scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ). Fails without
// consuming unless a letter is first; a missing ':' then fails after consuming.
constexpr Step uscheme(std::string_view s, std::size_t i) noexcept {
  if (!has(s, i, detail::kAlpha)) return emptyAt(i);
  std::size_t j = i + 1;
  while (has(s, j, detail::kSchemeChar)) ++j;
  if (!isAt(s, j, ':')) return consumedAt(j);
  return okAt(j + 1);
}

// The guard of a relative reference: succeeds without consuming when no scheme can be read
// at i; fails after consuming when one can.
constexpr Step rejectSchemePrefix(std::string_view s, std::size_t i) noexcept {
  const Step sc = uscheme(s, i);
  return sc.ok() ? consumedAt(sc.pos) : okAt(i);
}

// The user information with its '@', entered with backtracking: fails without consuming
// unless user-info characters and then '@' follow.
constexpr Step userinfo(std::string_view s, std::size_t i) noexcept {
  const Step chars = manyUriChars(s, i, userinfoExtras);
  if (!chars.ok() || !isAt(s, chars.pos, '@')) return emptyAt(i);
  return okAt(chars.pos + 1);
}

// ":" *DIGIT, or nothing when no ':' follows.
constexpr Step port(std::string_view s, std::size_t i) noexcept {
  if (!isAt(s, i, ':')) return okAt(i);
  std::size_t j = i + 1;
  while (has(s, j, detail::kDigit)) ++j;
  return okAt(j);
}

// ---------------------------------------------------------------------------------------
// IPv4

// 1 to 3 digits of value at most 255; a larger value fails after consuming the digits
// ("Decimal octet value too large").
constexpr Step decOctet(std::string_view s, std::size_t i) noexcept {
  const Step st = repeatBetween(1, 3, digit, s, i);
  if (!st.ok()) return st;
  int value = 0;
  for (std::size_t k = i; k < st.pos; ++k) value = value * 10 + (s[k] - '0');
  return value > 255 ? consumedAt(st.pos) : st;
}

// dec-octet "." dec-octet "." dec-octet "." dec-octet, not followed by a name character.
constexpr Step IPv4address(std::string_view s, std::size_t i) noexcept {
  std::size_t j = i;
  for (int k = 0; k < 4; ++k) {
    if (k > 0) {
      if (!isAt(s, j, '.')) return consumedAt(j);
      ++j;
    }
    const Step octet = decOctet(s, j);
    if (!octet.ok()) return failFrom(i, octet);
    j = octet.pos;
  }
  if (nameCharacter(s, j).ok()) return consumedAt(j);
  return okAt(j);
}

// ---------------------------------------------------------------------------------------
// IPv6

// 1 to 4 hexadecimal digits.
constexpr Step h16(std::string_view s, std::size_t i) noexcept {
  return repeatBetween(1, 4, hexdig, s, i);
}

// h16 ":" where no second ':' follows, entered with backtracking as every caller in the
// address forms does.
constexpr Step h16Colon(std::string_view s, std::size_t i) noexcept {
  const Step h = h16(s, i);
  if (!h.ok() || !isAt(s, h.pos, ':') || isAt(s, h.pos + 1, ':')) return emptyAt(i);
  return okAt(h.pos + 1);
}

// ( h16 ":" h16 ) / IPv4address, the first entered with backtracking.
constexpr Step ls32(std::string_view s, std::size_t i) noexcept {
  const Step hc = h16Colon(s, i);
  if (hc.ok()) {
    const Step h = h16(s, hc.pos);
    if (h.ok()) return h;
  }
  return IPv4address(s, i);
}

// [ *n( h16 ":" ) h16 ]: up to n groups, then one h16; succeeds without consuming when no
// group and no h16 can start; fails after consuming when groups are not followed by an h16.
constexpr Step h16Prefix(long n, std::string_view s, std::size_t i) noexcept {
  const Step groups = repeatBetween(0, n, h16Colon, s, i);
  const Step last = h16(s, groups.pos);
  if (last.ok()) return last;
  return groups.pos == i ? okAt(i) : consumedAt(groups.pos);
}

constexpr bool isDoubleColon(std::string_view s, std::size_t i) noexcept {
  return isAt(s, i, ':') && isAt(s, i + 1, ':');
}

// Exactly k groups h16 ":".
constexpr Step h16Colons(int k, std::string_view s, std::size_t i) noexcept {
  std::size_t j = i;
  for (int n = 0; n < k; ++n) {
    const Step st = h16Colon(s, j);
    if (!st.ok()) return failFrom(i, st);
    j = st.pos;
  }
  return okAt(j);
}

// The nine forms of RFC 3986, tried in order, each with backtracking to i; the first that
// succeeds gives the result and no later form is tried. Fails only without consuming.
constexpr Step IPv6address(std::string_view s, std::size_t i) noexcept {
  // 1: 6( h16 ":" ) ls32
  if (const Step g = h16Colons(6, s, i); g.ok()) {
    if (const Step t = ls32(s, g.pos); t.ok()) return t;
  }
  // 2: "::" 5( h16 ":" ) ls32
  if (isDoubleColon(s, i)) {
    if (const Step g = h16Colons(5, s, i + 2); g.ok()) {
      if (const Step t = ls32(s, g.pos); t.ok()) return t;
    }
  }
  // 3 to 9: [ *n( h16 ":" ) h16 ] "::" followed by 4, 3, 2, 1 groups and ls32 (n = 0 to 4),
  // by one h16 (n = 5) or by nothing (n = 6).
  for (long n = 0; n <= 6; ++n) {
    const Step prefix = h16Prefix(n, s, i);
    if (!prefix.ok() || !isDoubleColon(s, prefix.pos)) continue;
    const std::size_t j = prefix.pos + 2;
    if (n == 6) return okAt(j);
    if (n == 5) {
      if (const Step h = h16(s, j); h.ok()) return h;
      continue;
    }
    if (const Step g = h16Colons(static_cast<int>(4 - n), s, j); g.ok()) {
      if (const Step t = ls32(s, g.pos); t.ok()) return t;
    }
  }
  return emptyAt(i);
}

// ---------------------------------------------------------------------------------------
// Hosts

// A zone identifier character: unreserved / pct-encoded (no sub-delims).
constexpr Step zoneIdChar(std::string_view s, std::size_t i) noexcept {
  if (has(s, i, detail::kUnreserved)) return okAt(i + 1);
  return pctEncoded(s, i);
}

// [ "%25" ZoneID ] with backtracking, ZoneID = 1*( unreserved / pct-encoded ). Never fails:
// returns the position after the zone, or i when there is none (also when "%25" is followed
// by no zone character or the zone holds a broken escape).
constexpr std::size_t zoneSuffix(std::string_view s, std::size_t i) noexcept {
  if (!(isAt(s, i, '%') && isAt(s, i + 1, '2') && isAt(s, i + 2, '5'))) return i;
  const Step zone = many1(zoneIdChar, s, i + 3);
  return zone.ok() ? zone.pos : i;
}

// "v" HEXDIG "." 1*( unreserved / sub-delims ): one hexadecimal digit, a lower-case 'v'
// only, no ':'. Fails without consuming unless 'v' is first.
constexpr Step IPvFuture(std::string_view s, std::size_t i) noexcept {
  if (!isAt(s, i, 'v')) return emptyAt(i);
  if (!has(s, i + 1, detail::kHexDigit)) return consumedAt(i + 1);
  if (!isAt(s, i + 2, '.')) return consumedAt(i + 2);
  const Step rest =
      many1([](std::string_view t,
               std::size_t k) { return charOf(t, k, detail::kUnreserved | detail::kSubDelim); },
            s, i + 3);
  return rest.ok() ? rest : consumedAt(rest.pos);
}

// "[" ( IPv6address zoneSuffix / IPvFuture ) "]". Fails without consuming unless '[' is
// first; every failure after the '[' has consumed input.
constexpr Step ipLiteral(std::string_view s, std::size_t i) noexcept {
  if (!isAt(s, i, '[')) return emptyAt(i);
  std::size_t j = i + 1;
  if (const Step v6 = IPv6address(s, j); v6.ok()) {
    j = zoneSuffix(s, v6.pos);
  } else {
    const Step future = IPvFuture(s, j);
    if (!future.ok()) return consumedAt(future.pos);
    j = future.pos;
  }
  if (!isAt(s, j, ']')) return consumedAt(j);
  return okAt(j + 1);
}

// reg-name: 0 to 255 name characters (a triplet counts as one). Fails only after consuming,
// at a broken escape.
constexpr Step regName(std::string_view s, std::size_t i) noexcept {
  return repeatBetween(0, 255, nameCharacter, s, i);
}

// IP-literal, else IPv4address with backtracking, else reg-name from the same start.
constexpr Step host(std::string_view s, std::size_t i) noexcept {
  if (isAt(s, i, '[')) return ipLiteral(s, i);
  if (const Step v4 = IPv4address(s, i); v4.ok()) return v4;
  return regName(s, i);
}

// ---------------------------------------------------------------------------------------
// Authority, paths, whole references

// Where the parts of a reference end. The parts are contiguous: the scheme is
// [start, schemeEnd); with an authority "//" follows and then the user information up to
// userInfoEnd, the host up to hostEnd and the port up to pathStart; the path is
// [pathStart, pathEnd), the query [pathEnd, queryEnd), the fragment [queryEnd, fragmentEnd).
struct UriSpans {
  std::size_t schemeEnd = 0;
  bool authority = false;
  std::size_t userInfoEnd = 0;
  std::size_t hostEnd = 0;
  std::size_t pathStart = 0;
  std::size_t pathEnd = 0;
  std::size_t queryEnd = 0;
  std::size_t fragmentEnd = 0;
  friend constexpr bool operator==(const UriSpans&, const UriSpans&) = default;
};

// [ userinfo "@" ] host [ ":" port ], read after "//"; the user information is optional
// with backtracking. Fails only after consuming input.
constexpr Step authority(std::string_view s, std::size_t i, UriSpans& out) noexcept {
  const Step ui = userinfo(s, i);
  const std::size_t hostStart = ui.ok() ? ui.pos : i;
  const Step h = host(s, hostStart);
  if (!h.ok()) return failFrom(i, h);
  const Step p = port(s, h.pos);
  out.authority = true;
  out.userInfoEnd = hostStart;
  out.hostEnd = h.pos;
  out.pathStart = p.pos;
  return p;
}

// *( "/" segment ), segment = *pchar.
constexpr Step pathAbempty(std::string_view s, std::size_t i) noexcept {
  std::size_t j = i;
  while (isAt(s, j, '/')) {
    const Step seg = manyUriChars(s, j + 1, pcharExtras);
    if (!seg.ok()) return seg;
    j = seg.pos;
  }
  return okAt(j);
}

// segment-nz *( "/" segment ); fails without consuming unless a path character is first.
constexpr Step pathRootless(std::string_view s, std::size_t i) noexcept {
  const Step first = many1UriChars(s, i, pcharExtras);
  if (!first.ok()) return first;
  return pathAbempty(s, first.pos);
}

// "/" [ segment-nz *( "/" segment ) ]; fails without consuming unless '/' is first.
constexpr Step pathAbsolute(std::string_view s, std::size_t i) noexcept {
  if (!isAt(s, i, '/')) return emptyAt(i);
  const Step rest = pathRootless(s, i + 1);
  return rest.empty() ? okAt(i + 1) : rest;
}

// segment-nz-nc *( "/" segment ): the first segment holds no ':'.
constexpr Step pathNoscheme(std::string_view s, std::size_t i) noexcept {
  const Step first = many1UriChars(s, i, segmentNzNcExtras);
  if (!first.ok()) return first;
  return pathAbempty(s, first.pos);
}

// The query and fragment bodies, read after their '?' or '#': *( pchar / "/" / "?" ).
constexpr Step queryBody(std::string_view s, std::size_t i) noexcept {
  return manyUriChars(s, i, queryExtras);
}
constexpr Step fragmentBody(std::string_view s, std::size_t i) noexcept {
  return manyUriChars(s, i, queryExtras);
}

// hier-part (relative = false) and relative-part (relative = true): "//" authority
// path-abempty, else path-absolute, else path-rootless (path-noscheme), else the empty path.
// Once "//" is read no other alternative is tried.
template <bool relative>
constexpr Step hierOrRelativePart(std::string_view s, std::size_t i, UriSpans& out) noexcept {
  Step path;
  if (isAt(s, i, '/') && isAt(s, i + 1, '/')) {
    const Step a = authority(s, i + 2, out);
    if (!a.ok()) return a;
    path = pathAbempty(s, a.pos);
  } else {
    out.pathStart = i;
    path = pathAbsolute(s, i);
    if (path.empty()) path = relative ? pathNoscheme(s, i) : pathRootless(s, i);
    if (path.empty()) path = okAt(i);
  }
  if (path.ok()) out.pathEnd = path.pos;
  return path;
}

constexpr Step hierPart(std::string_view s, std::size_t i, UriSpans& out) noexcept {
  return hierOrRelativePart<false>(s, i, out);
}
constexpr Step relativePart(std::string_view s, std::size_t i, UriSpans& out) noexcept {
  return hierOrRelativePart<true>(s, i, out);
}

// [ "?" query ] and, when withFragment, [ "#" fragment ], after the path.
constexpr Step queryAndFragment(std::string_view s, std::size_t i, bool withFragment,
                                UriSpans& out) noexcept {
  std::size_t j = i;
  if (isAt(s, j, '?')) {
    const Step q = queryBody(s, j + 1);
    if (!q.ok()) return q;
    j = q.pos;
  }
  out.queryEnd = j;
  if (withFragment && isAt(s, j, '#')) {
    const Step f = fragmentBody(s, j + 1);
    if (!f.ok()) return f;
    j = f.pos;
  }
  out.fragmentEnd = j;
  return okAt(j);
}

// scheme ":" hier-part [ "?" query ], and [ "#" fragment ] when withFragment, where `scheme`
// is the step of the scheme rule at i.
constexpr Step afterScheme(std::string_view s, std::size_t i, Step scheme, bool withFragment,
                           UriSpans& out) noexcept {
  if (!scheme.ok()) return scheme;
  out.schemeEnd = scheme.pos;
  const Step h = hierPart(s, scheme.pos, out);
  if (!h.ok()) return failFrom(i, h);
  return queryAndFragment(s, h.pos, withFragment, out);
}

// URI = scheme ":" hier-part [ "?" query ] [ "#" fragment ], the scheme entered with
// backtracking: fails without consuming exactly when no scheme and ':' begin the text.
constexpr Step uri(std::string_view s, std::size_t i, UriSpans& out) noexcept {
  return afterScheme(s, i, attempt(i, uscheme(s, i)), true, out);
}

// absolute-URI = scheme ":" hier-part [ "?" query ], the scheme read without backtracking.
constexpr Step absoluteURI(std::string_view s, std::size_t i, UriSpans& out) noexcept {
  return afterScheme(s, i, uscheme(s, i), false, out);
}

// relative-ref = relative-part [ "?" query ] [ "#" fragment ], after the scheme guard.
constexpr Step relativeRef(std::string_view s, std::size_t i, UriSpans& out) noexcept {
  const Step guard = rejectSchemePrefix(s, i);
  if (!guard.ok()) return guard;
  out.schemeEnd = i;
  const Step r = relativePart(s, i, out);
  if (!r.ok()) return r;
  return queryAndFragment(s, r.pos, true, out);
}

// URI-reference = URI / relative-ref: the relative form only after the URI rule failed
// without consuming.
constexpr Step uriReference(std::string_view s, std::size_t i, UriSpans& out) noexcept {
  const Step u = uri(s, i, out);
  if (!u.empty()) return u;
  out = UriSpans{};
  return relativeRef(s, i, out);
}

// ---------------------------------------------------------------------------------------
// Whole texts

// The spans of s when `rule` reads all of it from the start.
template <class Rule>
constexpr std::optional<UriSpans> matchWhole(Rule rule, std::string_view s) noexcept {
  UriSpans spans;
  const Step st = rule(s, 0, spans);
  if (!st.ok() || st.pos != s.size()) return std::nullopt;
  return spans;
}

// True when `rule` (a rule without a result record) reads all of s from the start.
template <class Rule>
constexpr bool matchesWhole(Rule rule, std::string_view s) noexcept {
  const Step st = rule(s, 0);
  return st.ok() && st.pos == s.size();
}

}  // namespace Ostrel::grammar
