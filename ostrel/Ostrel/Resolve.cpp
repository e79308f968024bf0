#include "Ostrel/Resolve.hpp"

#include <vector>

#include "Ostrel/Parse.hpp"
#include "Ostrel/Render.hpp"

namespace Ostrel {

namespace {

// The path operations below work on views into the caller's text, so that walking a path
// copies nothing and every operation is linear in the length of its input.

// The length of the first segment of `path` with its '/' (the whole path when it has none).
std::size_t firstSegmentLength(std::string_view path) {
  const std::size_t slash = path.find('/');
  return slash == std::string_view::npos ? path.size() : slash + 1;
}

// Takes the first segment (with its '/') off the front of `path` and returns it.
std::string_view takeFirstSegment(std::string_view& path) {
  const std::string_view first = path.substr(0, firstSegmentLength(path));
  path.remove_prefix(first.size());
  return first;
}

// (directory, name): the path up to and including its last '/', and the rest.
std::pair<std::string_view, std::string_view> splitLastView(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
  return {path.substr(0, cut), path.substr(cut)};
}

// The loop of dot-segment removal over the input `in`, appending to `out` after its first
// `floor` characters. The stack of segments (each with its slash, the last one possibly
// without) is kept as its concatenation in `out`: a pop truncates `out` at the '/' before its
// top segment, found by scanning back over that segment alone, so every segment is copied
// once and scanned at most once and the whole run is linear, with no memory beside `out`.
void elimDots(std::string_view in, std::string& out, std::size_t floor) {
  auto pop = [&] {
    if (out.size() == floor) return;
    // Only a segment ending in '/' is ever popped: the one without is the last of the input.
    const std::size_t at = out.size() - 1 > floor ? out.rfind('/', out.size() - 2) : out.npos;
    out.resize(at == out.npos || at < floor ? floor : at + 1);
  };
  while (!in.empty()) {
    if (in.starts_with("./")) {
      in.remove_prefix(2);
    } else if (in == ".") {
      in = {};
    } else if (in.starts_with("../")) {
      in.remove_prefix(3);
      pop();
    } else if (in == "..") {
      in = {};
      pop();
    } else {
      out += takeFirstSegment(in);
    }
  }
}

}  // namespace

std::string removeDotSegments(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  if (path.starts_with('/')) {
    out += '/';
    elimDots(path.substr(1), out, 1);
  } else {
    elimDots(path, out, 0);
  }
  return out;
}

std::pair<std::string, std::string> splitLast(std::string_view path) {
  const auto [dir, name] = splitLastView(path);
  return {std::string(dir), std::string(name)};
}

std::pair<std::string, std::string> splitFirstSegment(std::string_view path) {
  const std::string_view first = takeFirstSegment(path);
  return {std::string(first), std::string(path)};
}

std::vector<std::string> pathSegments(const URI& u) {
  std::string_view p = u.uriPath;
  std::vector<std::string> segs;
  while (!p.empty()) {
    const std::size_t slash = p.find('/');
    segs.emplace_back(p.substr(0, slash));
    if (slash == std::string_view::npos) break;
    p.remove_prefix(slash + 1);
  }
  if (!segs.empty() && segs.front().empty()) segs.erase(segs.begin());
  return segs;
}

namespace {

// RFC 3986 section 5.2.3: the reference path below the base's directory.
std::string mergePaths(const URI& base, const std::string& refPath) {
  if (base.uriAuthority && base.uriPath.empty()) return "/" + refPath;
  return splitLast(base.uriPath).first + refPath;
}

}  // namespace

URI relativeTo(const URI& ref, const URI& base) {
  if (!ref.uriScheme.empty()) {
    return URI{ref.uriScheme, ref.uriAuthority, removeDotSegments(ref.uriPath), ref.uriQuery,
               ref.uriFragment};
  }
  if (ref.uriAuthority) {
    return URI{base.uriScheme, ref.uriAuthority, removeDotSegments(ref.uriPath), ref.uriQuery,
               ref.uriFragment};
  }
  if (!ref.uriPath.empty()) {
    const std::string p = ref.uriPath.front() == '/' ? ref.uriPath : mergePaths(base, ref.uriPath);
    return URI{base.uriScheme, base.uriAuthority, removeDotSegments(p), ref.uriQuery,
               ref.uriFragment};
  }
  return URI{base.uriScheme, base.uriAuthority, removeDotSegments(base.uriPath),
             ref.uriQuery.empty() ? base.uriQuery : ref.uriQuery, ref.uriFragment};
}

URI nonStrictRelativeTo(const URI& ref, const URI& base) {
  if (ref.uriScheme != base.uriScheme) return relativeTo(ref, base);
  URI r = ref;
  r.uriScheme.clear();
  return relativeTo(r, base);
}

namespace {

// Dot segments removed from the directory part; the last name kept as it is.
std::string cleanPath(std::string_view p) {
  const auto [dir, name] = splitLastView(p);
  std::string out = removeDotSegments(dir);
  out += name;
  return out;
}

// The number of segments `splitFirstSegment` takes from `dir` until it is empty.
std::size_t segmentCount(std::string_view dir) {
  std::size_t n = 0;
  for (; !dir.empty(); ++n) dir.remove_prefix(firstSegmentLength(dir));
  return n;
}

// The steps from base directory `e` to target directory `d`: the shared leading segments
// dropped, one "../" per segment left in `e`, then the rest of `d`. Both directories are
// walked as views, so the time is linear in their lengths however many segments they share.
std::string upPath(std::string_view d, std::string_view e) {
  while (!(d.empty() && e.empty())) {
    const std::size_t dn = firstSegmentLength(d);
    const std::size_t en = firstSegmentLength(e);
    if (d.substr(0, dn) != e.substr(0, en)) break;
    d.remove_prefix(dn);
    e.remove_prefix(en);
  }
  const std::size_t ups = segmentCount(e);
  std::string out;
  out.reserve(3 * ups + d.size());
  for (std::size_t k = ups; k > 0; --k) out += "../";
  out += d;
  return out;
}

// A name as a relative path: "./" for the empty name and before a name holding ':' (which
// would otherwise read as a scheme).
std::string nameAsPath(std::string_view name) {
  if (name.empty()) return "./";
  if (name.find(':') != std::string_view::npos) return "./" + std::string(name);
  return std::string(name);
}

std::string tailPath(std::string_view p, std::string_view q) {
  const auto [d, n] = splitLastView(p);
  const auto [e, m] = splitLastView(q);
  std::string up = upPath(d, e);
  if (!up.empty()) return up += n;
  if (n == m) return {};
  return nameAsPath(n);
}

std::string relativePath(std::string_view target, std::string_view base) {
  const std::string p = cleanPath(target);
  const std::string q = cleanPath(base);
  if (p.empty()) return "/";
  if (q.empty()) return p;
  std::string_view pRest = p;
  std::string_view qRest = q;
  const std::string_view s1 = takeFirstSegment(pRest);
  const std::string_view t1 = takeFirstSegment(qRest);
  if (s1 != t1) return p;
  if (s1 != "/") return tailPath(pRest, qRest);
  const std::string_view s2 = takeFirstSegment(pRest);
  const std::string_view t2 = takeFirstSegment(qRest);
  if (s2 == t2) return tailPath(pRest, qRest);
  return p;
}

URI pathReference(std::string p, const URI& target) {
  return URI{std::string(), std::nullopt, std::move(p), target.uriQuery, target.uriFragment};
}

// The shortest form: the shared components dropped, the path made relative where both paths
// share their first segment.
URI shortestReference(const URI& target, const URI& base) {
  if (target.uriScheme != base.uriScheme) return target;
  if (target.uriAuthority != base.uriAuthority) {
    URI r = target;
    r.uriScheme.clear();
    return r;
  }
  if (target.uriPath != base.uriPath) {
    return pathReference(relativePath(target.uriPath, base.uriPath), target);
  }
  if (target.uriQuery != base.uriQuery) return pathReference(std::string(), target);
  return URI{std::string(), std::nullopt, std::string(), std::string(), target.uriFragment};
}

// The URI with dot segments removed from its path and, under an authority, an empty path
// written "/": the form in which a resolved reference is compared with its target.
URI comparable(URI u) {
  u.uriPath = removeDotSegments(u.uriPath);
  if (u.uriAuthority && u.uriPath.empty()) u.uriPath.push_back('/');
  return u;
}

std::string identityMap(const std::string& s) { return s; }

// Whether `ref` names `target` from `base`: resolving it gives the target back, and its text
// reads back as the same reference (so that, for instance, a first segment holding ':' is not
// taken for a scheme).
bool namesTarget(const URI& ref, const URI& base, const URI& wanted) {
  if (comparable(relativeTo(ref, base)) != wanted) return false;
  return parseURIReference(uriToString(identityMap, ref)) == ref;
}

}  // namespace

URI relativeFrom(const URI& target, const URI& base) {
  URI r = shortestReference(target, base);
  const URI wanted = comparable(target);
  if (namesTarget(r, base, wanted)) return r;
  if (target.uriScheme == base.uriScheme) {
    const std::string p = cleanPath(target.uriPath);
    if (target.uriAuthority == base.uriAuthority) {
      // The last name alone (the base's query is not inherited once a path is given).
      URI byName = pathReference(nameAsPath(splitLastView(p).second), target);
      if (namesTarget(byName, base, wanted)) return byName;
      if (!p.starts_with('/')) {
        // A relative path: climb out of the whole base directory.
        const std::string q = cleanPath(base.uriPath);
        std::string up = upPath({}, splitLastView(q).first);
        URI climbed = pathReference(up.empty() ? nameAsPath(p) : up + p, target);
        if (namesTarget(climbed, base, wanted)) return climbed;
      } else if (!p.starts_with("//")) {
        URI absolute = pathReference(p, target);
        if (namesTarget(absolute, base, wanted)) return absolute;
      }
    }
    if (target.uriAuthority) {
      URI network = target;
      network.uriScheme.clear();
      if (namesTarget(network, base, wanted)) return network;
    }
  }
  return target;
}

}  // namespace Ostrel
