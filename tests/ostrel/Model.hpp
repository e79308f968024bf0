// A test-only model of the URI grammar: a small parser-combinator library with the classic
// consumed/empty semantics (choice tries the next alternative only after a failure without
// consuming; `attempt` rewinds), and the grammar written with it rule by rule, each rule
// returning the text it read and the top rules the URI record. The library's grammar computes
// positions with hand-written functions; the tests and the fuzzer check that both accept the
// same texts with the same fields.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ostrel/Types.hpp"

namespace ostrel_model {

template <class T>
struct Reply {
  // ok and consumed are independent, and a failure with consumed set is what stops a choice from
  // trying its next alternative. On failure pos is 0 and means nothing, so callers must test ok
  // first.
  bool ok = false;
  bool consumed = false;
  std::size_t pos = 0;  // the new position on success
  T value{};
};

// A parser receives the whole text and a start index and keeps no position of its own, so one
// parser can be reused at any place.
template <class T>
using Parser = std::function<Reply<T>(std::string_view, std::size_t)>;
using Text = Parser<std::string>;

inline bool oneOf(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }
inline bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool decimal(char c) { return c >= '0' && c <= '9'; }
inline bool hex(char c) { return decimal(c) || oneOf("abcdefABCDEF", c); }
inline bool unreservedChar(char c) { return letter(c) || decimal(c) || oneOf("-_.~", c); }
inline bool subDelim(char c) { return oneOf("!$&'()*+,;=", c); }

template <class T>
Reply<T> okReply(bool consumed, std::size_t pos, T v) {
  return {true, consumed, pos, std::move(v)};
}
template <class T>
Reply<T> failReply(bool consumed) {
  return {false, consumed, 0, T{}};
}

inline Text satisfy(std::function<bool(char)> test) {
  return [test](std::string_view s, std::size_t i) {
    // The bounds test comes first, so the end of the text is an ordinary failure without
    // consuming.
    if (i < s.size() && test(s[i])) return okReply(true, i + 1, std::string(1, s[i]));
    return failReply<std::string>(false);
  };
}
inline Text chr(char c) {
  return satisfy([c](char x) { return x == c; });
}
// A literal text; failing part-way has consumed input.
inline Text str(std::string lit) {
  return [lit](std::string_view s, std::size_t i) {
    for (std::size_t k = 0; k < lit.size(); ++k) {
      // On "/a" the literal "//" fails at k = 1 and counts as consumed, so a choice needs attempt
      // around it to go on.
      if (i + k >= s.size() || s[i + k] != lit[k]) return failReply<std::string>(k > 0);
    }
    return okReply(!lit.empty(), i + lit.size(), lit);
  };
}
template <class T>
Parser<T> pure(T v) {
  return [v](std::string_view, std::size_t i) { return okReply(false, i, v); };
}

// p >>= f
template <class A, class F>
auto bind(Parser<A> p, F f) -> decltype(f(std::declval<A>())) {
  using PB = decltype(f(std::declval<A>()));
  return PB([p, f](std::string_view s, std::size_t i) {
    auto a = p(s, i);
    using RB = decltype(f(std::move(a.value))(s, i));
    // f is not run when p fails, and the failure keeps p's own consumed flag.
    if (!a.ok) return RB{false, a.consumed, 0, {}};
    auto b = f(std::move(a.value))(s, a.pos);
    // Input read by p still counts when the second parser fails without consuming. Otherwise a
    // choice would retry from the start after half a rule had matched.
    b.consumed = b.consumed || a.consumed;
    return b;
  });
}
template <class A, class F>
auto fmap(Parser<A> p, F f) -> Parser<decltype(f(std::declval<A>()))> {
  using B = decltype(f(std::declval<A>()));
  return [p, f](std::string_view s, std::size_t i) {
    auto a = p(s, i);
    if (!a.ok) return Reply<B>{false, a.consumed, 0, B{}};
    return Reply<B>{true, a.consumed, a.pos, f(std::move(a.value))};
  };
}

// Ordered choice: the next alternative only after a failure without consuming.
template <class T>
Parser<T> alt(std::vector<Parser<T>> ps) {
  return [ps](std::string_view s, std::size_t i) {
    Reply<T> r;
    for (const auto& p : ps) {
      r = p(s, i);
      // A success and a consuming failure both end the choice. If every alternative fails without
      // consuming, the last failure is returned.
      if (r.ok || r.consumed) return r;
    }
    return r;
  };
}
template <class T>
Parser<T> attempt(Parser<T> p) {
  return [p](std::string_view s, std::size_t i) {
    auto r = p(s, i);
    // Only failures are changed; a success still reports what it consumed.
    if (!r.ok) r.consumed = false;
    return r;
  };
}
template <class T>
Parser<T> option(T def, Parser<T> p) {
  // The default applies only when p fails without consuming. For query on "?%zz" the '?' and '%'
  // are consumed before the failure, so the option fails too instead of yielding an empty query.
  return alt<T>({p, pure(def)});
}

// The texts of the rules in sequence, concatenated.
inline Text seq(std::vector<Text> ps) {
  return [ps](std::string_view s, std::size_t i) {
    std::string out;
    bool consumed = false;
    std::size_t j = i;
    for (const auto& p : ps) {
      auto r = p(s, j);
      consumed = consumed || r.consumed;
      // The flag covers the earlier parsers as well as the failing one, so a sequence that breaks
      // after its first character commits the enclosing choice.
      if (!r.ok) return failReply<std::string>(consumed);
      out += r.value;
      j = r.pos;
    }
    return okReply(consumed, j, out);
  };
}

// Zero or more, until an attempt fails without consuming.
inline Text many(Text p) {
  return [p](std::string_view s, std::size_t i) {
    std::string out;
    bool consumed = false;
    std::size_t j = i;
    for (;;) {
      // p must consume whenever it succeeds; a success at the same position would repeat for ever.
      auto r = p(s, j);
      if (!r.ok) {
        if (r.consumed) return failReply<std::string>(true);
        return okReply(consumed, j, out);
      }
      consumed = consumed || r.consumed;
      out += r.value;
      j = r.pos;
    }
  };
}
inline Text many1(Text p) { return seq({p, many(p)}); }

// repeatBetween, step by step as defined: while min > 0 an occurrence is required; then,
// while max > 0, an occurrence that fails without consuming ends the repetition; each
// occurrence lowers both bounds by one.
inline Text repeatBetween(long min, long max, Text p) {
  return [=](std::string_view s, std::size_t i) {
    std::string out;
    bool consumed = false;
    std::size_t j = i;
    for (long lo = min, hi = max;; --lo, --hi) {
      // With bounds 1 and 3 on "1234", the pair goes (1,3), (0,2), (-1,1), (-2,0) and stops after
      // three digits, leaving the 4 unread.
      if (lo <= 0 && hi <= 0) return okReply(consumed, j, out);
      auto r = p(s, j);
      if (!r.ok) {
        if (lo > 0 || r.consumed) return failReply<std::string>(consumed || r.consumed);
        return okReply(consumed, j, out);
      }
      consumed = consumed || r.consumed;
      out += r.value;
      j = r.pos;
    }
  };
}
inline Text count(int n, Text p) { return repeatBetween(n, n, p); }

// Succeeds without consuming when p fails; fails without consuming when p succeeds.
inline Text notFollowedBy(Text p) {
  return [p](std::string_view s, std::size_t i) {
    // Whatever p read is dropped: both outcomes leave the position at i and report nothing
    // consumed.
    if (attempt(p)(s, i).ok) return failReply<std::string>(false);
    return okReply(false, i, std::string());
  };
}

// The grammar, rule by rule.
struct Grammar {
  // Members are initialised in declaration order and most rules copy the parsers they are built
  // from, so a rule must stand below those it uses. Lambdas that capture this look members up
  // during parsing instead, so the object must stay where it was built.
  Text HEXDIG = satisfy(hex);
  Text DIGIT = satisfy(decimal);
  // The '%' is consumed before the digits are checked, so "%zz" is a consuming failure that also
  // fails a surrounding many or choice unless attempt intervenes.
  Text pctEncoded = seq({chr('%'), HEXDIG, HEXDIG});

  Text uriCharWithExtras(std::string extras) const {
    return alt<std::string>({satisfy(unreservedChar), pctEncoded, satisfy(subDelim),
                             satisfy([extras](char c) { return oneOf(extras, c); })});
  }
  Text pchar = uriCharWithExtras(":@");
  Text queryChar = uriCharWithExtras(":@/?");
  // Of these extras only ':' adds anything, since the others are already accepted as
  // sub-delimiters.
  Text userinfoChar = uriCharWithExtras(";:&=+$,");
  // Leaving out ':' keeps the first segment of a relative path from looking like a scheme.
  Text segmentNzNcChar = uriCharWithExtras("@");
  Text nameCharacter = alt<std::string>({satisfy(unreservedChar), pctEncoded, satisfy(subDelim)});

  Text decOctet = bind(repeatBetween(1, 3, DIGIT), [](std::string digits) -> Text {
    // At most three digits arrive, so stoi sees no more than 999 and cannot overflow. The text
    // itself is returned, so "01" keeps its zero.
    if (std::stoi(digits) > 255) {
      return [](std::string_view, std::size_t) { return failReply<std::string>(false); };
    }
    return pure(digits);
  });
  Text IPv4address = seq({decOctet, chr('.'), decOctet, chr('.'), decOctet, chr('.'), decOctet,
                          notFollowedBy(nameCharacter)});

  Text h16 = repeatBetween(1, 4, HEXDIG);
  // The look-ahead keeps a group from taking the first colon of "::", so in "1:2::3" the
  // repetition stops after "1:".
  Text h16Colon = seq({h16, chr(':'), notFollowedBy(chr(':'))});
  Text ls32 = alt<std::string>({attempt(seq({h16Colon, h16})), IPv4address});
  Text h16Prefix(long n) const {
    // The last group has no colon, so a prefix holds up to n + 1 groups, or none.
    return option<std::string>("", seq({repeatBetween(0, n, attempt(h16Colon)), h16}));
  }
  // Alternatives run from the most groups after "::" to none, each under attempt because they
  // share beginnings. "::1" fails until the form with h16Prefix(5), where the prefix is empty and
  // h16 reads "1". Were the last form tried earlier, it would accept "::" and leave the "1"
  // unread.
  Text IPv6address = alt<std::string>({
      attempt(seq({count(6, attempt(h16Colon)), ls32})),
      attempt(seq({str("::"), count(5, attempt(h16Colon)), ls32})),
      attempt(seq({h16Prefix(0), str("::"), count(4, attempt(h16Colon)), ls32})),
      attempt(seq({h16Prefix(1), str("::"), count(3, attempt(h16Colon)), ls32})),
      attempt(seq({h16Prefix(2), str("::"), count(2, attempt(h16Colon)), ls32})),
      attempt(seq({h16Prefix(3), str("::"), attempt(h16Colon), ls32})),
      attempt(seq({h16Prefix(4), str("::"), ls32})),
      attempt(seq({h16Prefix(5), str("::"), h16})),
      attempt(seq({h16Prefix(6), str("::")})),
  });

  // In "[fe80::1%25]" nothing follows "%25", so attempt rewinds and the suffix is empty; the
  // literal then finds '%' where it needs ']' and fails.
  Text zoneSuffix = option<std::string>(
      "",
      attempt(seq({str("%25"), many1(alt<std::string>({satisfy(unreservedChar), pctEncoded}))})));
  Text IPvFuture = seq({chr('v'), HEXDIG, chr('.'),
                        many1(satisfy([](char c) { return unreservedChar(c) || subDelim(c); }))});
  Text ipLiteral =
      seq({chr('['), alt<std::string>({seq({IPv6address, zoneSuffix}), IPvFuture}), chr(']')});
  // The limit counts occurrences, so an escape such as "%41" is one of the 255. An empty name is
  // accepted.
  Text regName = repeatBetween(0, 255, nameCharacter);
  Text host = alt<std::string>({ipLiteral, attempt(IPv4address), regName});

  Text uscheme = seq(
      {satisfy(letter),
       many(satisfy([](char c) { return letter(c) || decimal(c) || oneOf("+-.", c); })), chr(':')});
  Text userinfo = seq({many(userinfoChar), chr('@')});
  Text port = option<std::string>("", seq({chr(':'), many(DIGIT)}));

  // Without an '@', userinfo may read through the host before failing, so attempt must rewind it.
  // The '@' and the port's ':' stay in the stored texts.
  Parser<Ostrel::URIAuth> authority =
      bind(option<std::string>("", attempt(userinfo)), [this](std::string ui) {
        return bind(host, [this, ui](std::string h) {
          return fmap(port, [ui, h](std::string p) { return Ostrel::URIAuth{ui, h, p}; });
        });
      });

  Text segment = many(pchar);
  Text pathAbempty = many(seq({chr('/'), segment}));
  Text pathRootless = seq({many1(pchar), pathAbempty});
  // After one '/', a second '/' cannot start pathRootless, so only the first is read here.
  Text pathAbsolute = seq({chr('/'), option<std::string>("", pathRootless)});
  Text pathNoscheme = seq({many1(segmentNzNcChar), pathAbempty});
  Text query = option<std::string>("", seq({chr('?'), many(queryChar)}));
  Text fragment = option<std::string>("", seq({chr('#'), many(queryChar)}));

  using Hier = std::pair<std::optional<Ostrel::URIAuth>, std::string>;
  // hier-part (with path-rootless) or relative-part (with path-noscheme).
  Parser<Hier> part(Text noAuthorityPath) const {
    // Once both slashes are read, a bad authority fails the whole part instead of being retried as
    // a path. The slashes themselves are not stored.
    auto withAuthority = bind(attempt(str("//")), [this](std::string) {
      return bind(authority, [this](Ostrel::URIAuth a) {
        return fmap(pathAbempty, [a](std::string p) { return Hier{a, p}; });
      });
    });
    auto bare = [](Text p) { return fmap(p, [](std::string t) { return Hier{std::nullopt, t}; }); };
    return alt<Hier>(
        {withAuthority, bare(pathAbsolute), bare(noAuthorityPath), pure(Hier{std::nullopt, ""})});
  }

  Parser<Ostrel::URI> tail(std::string scheme, Hier h, bool withFragment) const {
    return bind(query, [this, scheme, h, withFragment](std::string q) {
      // Without a fragment the field is empty and any '#' stays unread, so whole refuses such a
      // text.
      return fmap(withFragment ? fragment : pure(std::string()), [scheme, h, q](std::string f) {
        return Ostrel::URI{scheme, h.first, h.second, q, f};
      });
    });
  }

  Parser<Hier> hierPart = part(pathRootless);
  Parser<Hier> relativePart = part(pathNoscheme);

  Parser<Ostrel::URI> uriWith(Text scheme, bool withFragment) const {
    return bind(scheme, [this, withFragment](std::string sc) {
      return bind(hierPart, [this, sc, withFragment](Hier h) { return tail(sc, h, withFragment); });
    });
  }
  // attempt is what lets uriReference go on to relativeRef for "a/b", where the scheme rule reads
  // "a" and then misses the colon.
  Parser<Ostrel::URI> uri = uriWith(attempt(uscheme), true);
  Parser<Ostrel::URI> absoluteURI = uriWith(uscheme, false);

  Text rejectSchemePrefix = [this](std::string_view s, std::size_t i) {
    // Used alone, relativeRef must refuse "a:b", so finding a scheme is reported as a consuming
    // failure.
    if (attempt(uscheme)(s, i).ok) return failReply<std::string>(true);
    return okReply(false, i, std::string());
  };
  Parser<Ostrel::URI> relativeRef = bind(rejectSchemePrefix, [this](std::string) {
    return bind(relativePart, [this](Hier h) { return tail("", h, true); });
  });
  Parser<Ostrel::URI> uriReference = alt<Ostrel::URI>({uri, relativeRef});
};

// The one model, built on first use.
inline const Grammar& grammar() {
  // The grammar is built in place on the heap and never moved, so the this pointers held by its
  // rules stay valid.
  static const auto g = std::make_unique<Grammar>();
  return *g;
}

// The value of p when it reads all of s.
template <class T>
std::optional<T> whole(const Parser<T>& p, std::string_view s) {
  auto r = p(s, 0);
  // For "a#b#c" the reference rule succeeds but stops at 3 of 5 characters, giving no value. The
  // test of ok matters for an empty text, where a failure's pos of 0 equals the size.
  if (!r.ok || r.pos != s.size()) return std::nullopt;
  return r.value;
}

}  // namespace ostrel_model
