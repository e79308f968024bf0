// Folds, predicates, searches and splitting by a predicate over Brevetta. Every walk decodes
// one code point at a time in place and steps by the encoded length of its value; no list of
// characters is built. Predicates and folding functions must be pure (filter and dropAround
// call theirs twice for some characters).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "Data/Brevetta/Internal/Core.hpp"
#include "Data/Brevetta/Internal/Slice.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"

namespace Data::Brevetta::Internal {

namespace detail {

// Calls f(c, ofs, k) for each character from the start while it returns true; returns the
// offset where it stopped (the length when it never did).
template <class F>
std::size_t walkForward(const Brevetta& t, std::size_t ofs, F&& f) {
  const std::size_t n = t.size();
  while (ofs < n) {
    const CP c = decodeAt(t, ofs);
    const std::size_t k = std::min(encodedLength(c), n - ofs);
    if (!f(cp2ch(c), ofs, k)) return ofs;
    ofs += k;
  }
  return n;
}

// Calls f(c) for each character from the end while it returns true; returns the offset just
// after the character where it stopped (0 when it never did).
template <class F>
std::size_t walkBackward(const Brevetta& t, F&& f) {
  std::size_t ofs = t.size();
  while (ofs > 0) {
    const CP c = decodeBefore(t, ofs);
    if (!f(cp2ch(c))) return ofs;
    ofs -= std::min(encodedLength(c), ofs);
  }
  return 0;
}

// The bytes [0, ofs) and [ofs, len): the text itself or the empty text at either end.
std::pair<Brevetta, Brevetta> splitBytes(const Brevetta& t, std::size_t ofs);

[[noreturn]] void emptyFold(const char* text, int line);

}  // namespace detail

// Left fold from the first character; the empty text gives z.
template <class F, class Z>
Z foldl(F&& f, Z z, const Brevetta& t) {
  detail::walkForward(t, 0, [&](char32_t c, std::size_t, std::size_t) {
    z = f(std::move(z), c);
    return true;
  });
  return z;
}
// The strict left fold (C++ evaluates each step anyway): as foldl.
template <class F, class Z>
Z foldl_(F&& f, Z z, const Brevetta& t) {
  return Internal::foldl(std::forward<F>(f), std::move(z), t);
}

// Left fold seeded with the first character; the empty text is the broken contract
// "foldl1: empty Brevetta".
template <class F>
char32_t foldl1(F&& f, const Brevetta& t) {
  if (t.size() == 0) detail::emptyFold("foldl1: empty Brevetta", 559);
  const CP c0 = detail::decodeAt(t, 0);
  char32_t acc = cp2ch(c0);
  detail::walkForward(t, std::min(detail::encodedLength(c0), t.size()),
                      [&](char32_t c, std::size_t, std::size_t) {
                        acc = f(acc, c);
                        return true;
                      });
  return acc;
}
template <class F>
char32_t foldl1_(F&& f, const Brevetta& t) {
  if (t.size() == 0) detail::emptyFold("foldl1: empty Brevetta", 587);
  return Internal::foldl1(std::forward<F>(f), t);
}

namespace detail {
template <class F, class R>
R foldrFrom(const F& f, const base::Lazy<R>& z, const Brevetta& t, std::size_t ofs) {
  const CP c = decodeAt(t, ofs);
  const std::size_t next = ofs + std::min(encodedLength(c), t.size() - ofs);
  if (next >= t.size()) return f(cp2ch(c), z);
  return f(cp2ch(c),
           base::Lazy<R>::defer([&f, z, t, next] { return detail::foldrFrom(f, z, t, next); }));
}
}  // namespace detail

// Right fold: f(c, rest) with rest the deferred fold of the remaining characters (a
// base::Lazy<R>), so a function that never forces rest stops after the first character. f must
// stay alive while a deferred rest it returned can still be forced.
template <class F, class R>
R foldr(const F& f, R z, const Brevetta& t) {
  if (t.size() == 0) return z;
  return detail::foldrFrom(f, base::Lazy<R>(std::move(z)), t, 0);
}

// Right fold ending in the last character, f(c, rest) with rest a deferred base::Lazy<char32_t>;
// the empty text is the broken contract "foldr1: empty Brevetta".
template <class F>
char32_t foldr1(const F& f, const Brevetta& t) {
  if (t.size() == 0) detail::emptyFold("foldr1: empty Brevetta", 634);
  auto [front, last] = *unsnoc(t);
  return Internal::foldr(f, last, front);
}

// The first character for which p holds.
template <class P>
std::optional<char32_t> find(P&& p, const Brevetta& t) {
  std::optional<char32_t> r;
  detail::walkForward(t, 0, [&](char32_t c, std::size_t, std::size_t) {
    if (p(c)) r = c;
    return !r;
  });
  return r;
}
template <class P>
bool any(P&& p, const Brevetta& t) {
  return Internal::find(std::forward<P>(p), t).has_value();
}
template <class P>
bool all(P&& p, const Brevetta& t) {
  return detail::walkForward(t, 0, [&](char32_t c, std::size_t, std::size_t) { return p(c); }) ==
         t.size();
}
// The code point index of the first character for which p holds.
template <class P>
std::optional<std::int64_t> findIndex(P&& p, const Brevetta& t) {
  std::int64_t i = 0;
  const std::size_t at = detail::walkForward(t, 0, [&](char32_t c, std::size_t, std::size_t) {
    if (p(c)) return false;
    ++i;
    return true;
  });
  if (at >= t.size()) return std::nullopt;
  return i;
}

// The longest prefix whose characters satisfy p, and the rest.
template <class P>
std::pair<Brevetta, Brevetta> span(P&& p, const Brevetta& t) {
  return detail::splitBytes(
      t, detail::walkForward(t, 0, [&](char32_t c, std::size_t, std::size_t) { return p(c); }));
}
template <class P>
std::pair<Brevetta, Brevetta> break_(P&& p, const Brevetta& t) {
  return Internal::span([&](char32_t c) { return !p(c); }, t);
}
template <class P>
Brevetta takeWhile(P&& p, const Brevetta& t) {
  return Internal::span(std::forward<P>(p), t).first;
}
template <class P>
Brevetta dropWhile(P&& p, const Brevetta& t) {
  return Internal::span(std::forward<P>(p), t).second;
}

// The rest and the longest suffix whose characters satisfy p.
template <class P>
std::pair<Brevetta, Brevetta> spanEnd(P&& p, const Brevetta& t) {
  return detail::splitBytes(t, detail::walkBackward(t, [&](char32_t c) { return p(c); }));
}
template <class P>
std::pair<Brevetta, Brevetta> breakEnd(P&& p, const Brevetta& t) {
  return Internal::spanEnd([&](char32_t c) { return !p(c); }, t);
}
template <class P>
Brevetta takeWhileEnd(P&& p, const Brevetta& t) {
  return Internal::spanEnd(std::forward<P>(p), t).second;
}
template <class P>
Brevetta dropWhileEnd(P&& p, const Brevetta& t) {
  return Internal::spanEnd(std::forward<P>(p), t).first;
}

// t without its longest prefix and longest suffix of characters satisfying p; t itself when
// nothing is removed.
template <class P>
Brevetta dropAround(P&& p, const Brevetta& t) {
  const std::size_t a =
      detail::walkForward(t, 0, [&](char32_t c, std::size_t, std::size_t) { return p(c); });
  if (a >= t.size()) return Brevetta();
  const std::size_t b = detail::walkBackward(t, [&](char32_t c) { return p(c); });
  if (b == 0 || (b <= a && a > 0)) detail::emptyFold("dropAround: the impossible happened", 1225);
  if (a == 0 && b == t.size()) return t;
  return slice(t, static_cast<std::int64_t>(a), static_cast<std::int64_t>(b - a));
}

// The pieces between the characters for which p holds (one more than there are such
// characters), each made when its cell of the list is reached. No separator: [t].
template <class P>
base::List<Brevetta> split(P p, const Brevetta& t);

namespace detail {
template <class P>
base::List<Brevetta> splitFrom(P p, Brevetta t, std::size_t s) {
  return base::List<Brevetta>::defer([p = std::move(p), t = std::move(t),
                                      s]() -> base::List<Brevetta> {
    std::size_t sepAt = 0, sepLen = 0;
    const std::size_t o = detail::walkForward(t, s, [&](char32_t c, std::size_t at, std::size_t k) {
      if (!p(c)) return true;
      sepAt = at;
      sepLen = k;
      return false;
    });
    if (o >= t.size()) {
      if (s == 0) return base::List<Brevetta>::cons(t, base::List<Brevetta>());
      return base::List<Brevetta>::cons(
          slice(t, static_cast<std::int64_t>(s), static_cast<std::int64_t>(t.size() - s)),
          base::List<Brevetta>());
    }
    Brevetta piece = slice(t, static_cast<std::int64_t>(s), static_cast<std::int64_t>(sepAt - s));
    return base::List<Brevetta>::cons(std::move(piece), detail::splitFrom(p, t, sepAt + sepLen));
  });
}
// The text of the bytes [0, o1) followed by every character from o2 on for which p holds.
Brevetta filterFrom(const Brevetta& t, std::size_t o1, std::size_t o2,
                    bool (*keep)(void*, char32_t), void* ctx);
}  // namespace detail

template <class P>
base::List<Brevetta> split(P p, const Brevetta& t) {
  return detail::splitFrom(std::move(p), t, 0);
}

// The characters for which p holds, in order; t itself when p holds for all of them.
template <class P>
Brevetta filter(P&& p, const Brevetta& t) {
  const std::size_t o1 =
      detail::walkForward(t, 0, [&](char32_t c, std::size_t, std::size_t) { return p(c); });
  if (o1 >= t.size()) return t;
  const std::size_t o2 =
      detail::walkForward(t, o1, [&](char32_t c, std::size_t, std::size_t) { return !p(c); });
  if (o2 >= t.size()) return slice(t, 0, static_cast<std::int64_t>(o1));
  using Q = std::remove_reference_t<P>;
  return detail::filterFrom(
      t, o1, o2,
      +[](void* ctx, char32_t c) { return static_cast<bool>((*static_cast<Q*>(ctx))(c)); },
      const_cast<void*>(static_cast<const void*>(&p)));
}

}  // namespace Data::Brevetta::Internal
