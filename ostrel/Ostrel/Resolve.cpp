#include "Ostrel/Resolve.hpp"

#include <vector>

#include "Ostrel/Parse.hpp"
#include "Ostrel/Render.hpp"

namespace Ostrel {

namespace {

// The loop of dot-segment removal over the input `in`. The stack of segments (each with its
// slash, the last one possibly without) is kept as its concatenation `out` together with the
// offset where each segment starts, so a pop is a truncation and the whole run is linear.
void elimDots(std::string_view in, std::string& out) {
  std::vector<std::size_t> starts;
  auto pop = [&] {
    if (starts.empty()) return;
    out.resize(starts.back());
    starts.pop_back();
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
      const std::size_t slash = in.find('/');
      const std::size_t n = slash == std::string_view::npos ? in.size() : slash + 1;
      starts.push_back(out.size());
      out += in.substr(0, n);
      in.remove_prefix(n);
    }
  }
}

}  // namespace

std::string removeDotSegments(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  if (path.starts_with('/')) {
    std::string rest;
    elimDots(path.substr(1), rest);
    out += '/';
    out += rest;
  } else {
    elimDots(path, out);
  }
  return out;
}

std::pair<std::string, std::string> splitLast(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

std::pair<std::string, std::string> splitFirstSegment(std::string_view path) {
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return {std::string(path), std::string()};
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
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
  auto [dir, name] = splitLast(p);
  return removeDotSegments(dir) + name;
}

// The number of segments `splitFirstSegment` takes from `dir` until it is empty.
std::size_t segmentCount(std::string_view dir) {
  std::size_t n = 0;
  while (!dir.empty()) {
    const std::size_t slash = dir.find('/');
    dir.remove_prefix(slash == std::string_view::npos ? dir.size() : slash + 1);
    ++n;
  }
  return n;
}

// The steps from base directory `e` to target directory `d`: the shared leading segments
// dropped, one "../" per segment left in `e`, then the rest of `d`.
std::string upPath(std::string d, std::string e) {
  while (!(d.empty() && e.empty())) {
    auto [d1, dRest] = splitFirstSegment(d);
    auto [e1, eRest] = splitFirstSegment(e);
    if (d1 != e1) break;
    d = std::move(dRest);
    e = std::move(eRest);
  }
  std::string out;
  for (std::size_t k = segmentCount(e); k > 0; --k) out += "../";
  return out + d;
}

// A name as a relative path: "./" for the empty name and before a name holding ':' (which
// would otherwise read as a scheme).
std::string nameAsPath(const std::string& name) {
  if (name.empty()) return "./";
  if (name.find(':') != std::string::npos) return "./" + name;
  return name;
}

std::string tailPath(std::string_view p, std::string_view q) {
  auto [d, n] = splitLast(p);
  auto [e, m] = splitLast(q);
  std::string up = upPath(std::move(d), std::move(e));
  if (!up.empty()) return up + n;
  if (n == m) return {};
  return nameAsPath(n);
}

std::string relativePath(std::string_view target, std::string_view base) {
  const std::string p = cleanPath(target);
  const std::string q = cleanPath(base);
  if (p.empty()) return "/";
  if (q.empty()) return p;
  auto [s1, p1] = splitFirstSegment(p);
  auto [t1, q1] = splitFirstSegment(q);
  if (s1 != t1) return p;
  if (s1 != "/") return tailPath(p1, q1);
  auto [s2, p2] = splitFirstSegment(p1);
  auto [t2, q2] = splitFirstSegment(q1);
  if (s2 == t2) return tailPath(p2, q2);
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
      URI byName = pathReference(nameAsPath(splitLast(p).second), target);
      if (namesTarget(byName, base, wanted)) return byName;
      if (!p.starts_with('/')) {
        // A relative path: climb out of the whole base directory.
        std::string up = upPath(std::string(), splitLast(cleanPath(base.uriPath)).first);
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
