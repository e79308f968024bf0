// Reading values from text. A backtracking reader that yields every parse together with the
// rest of the input, a lexer of identifiers, symbols, numbers, characters and strings, and
// the reading interface.
//
// base::read::Parser<T> is an immutable, shared parser run at a precedence: it feeds each of
// its parses (a value and the position after it) to a continuation. The character-level
// combinators (get, look, munch, string, ...) ignore the precedence and pass it on; prec,
// step and reset change it. Repetition, the list rule and enclosing parentheses run in
// loops, never recursing once per element or per parenthesis, so hostile input cannot
// exhaust the stack.
//
// base::Read<T> is the reading table of a type: specialise it with
//   static read::Parser<T> readPrec();
// (best returning a parser built once and kept), optionally readListPrec(); derive from
// base::ReadDefaults<T> for readsPrec, readList and readListPrec. Generic code calls
// base::readPrec<T>(), base::readsPrec<T>(d, s), base::reads<T>(s), base::readMaybe<T>(s).
// The lifted forms (base::Read1, base::Read2) take the element readers as parsers.
//
// Accepted forms mirror the rendering of Show.hpp: white space between tokens, any number of
// enclosing parentheses (inside which the precedence restarts at 0), constructor
// application at precedence 10 with arguments at 11, negative numbers at precedence 6,
// records at 11 with their fields in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/RefCount.hpp"
#include "qxbase/Types.hpp"

namespace base {

// Every parse of a value with the rest of the input after it.
template <class T>
using ReadS = std::vector<std::pair<T, std::string_view>>;

namespace read {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// A non-owning reference to a callable, used for continuations.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef> && std::is_invocable_v<F&, A...>)
  FnRef(F&& f)
  noexcept  // NOLINT: implicit on purpose
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

// The text being read and the caches of one run (see parens). Positions are byte offsets.
class Input {
 public:
  explicit Input(std::string_view text) noexcept;
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  std::string_view text() const noexcept { return text_; }
  std::size_t size() const noexcept { return text_.size(); }

  struct Caches;
  Caches& caches();
  Caches* cachesIfAny() const noexcept { return caches_.get(); }

 private:
  std::string_view text_;
  std::unique_ptr<Caches> caches_;
};

// Receives one parse: the value and the position after it.
template <class T>
using Sink = FnRef<void(T&&, std::size_t)>;

template <class T>
struct Node : RefCounted {
  virtual ~Node() = default;
  virtual void run(Input& in, std::size_t pos, int prec, Sink<T> k) const = 0;
};

template <class T, class F>
struct FnNode final : Node<T> {
  F f;
  explicit FnNode(F fn) : f(std::move(fn)) {}
  void run(Input& in, std::size_t pos, int prec, Sink<T> k) const override { f(in, pos, prec, k); }
};

template <class T>
class Parser;

// A parser from a callable f(Input&, std::size_t pos, int prec, Sink<T> k).
template <class T, class F>
Parser<T> make(F f);

namespace detail {
// The reader steps taken on this thread (parser runs and lexeme scans): a measure of
// reading work that does not depend on the machine, for checking that it grows linearly.
inline thread_local std::uint64_t readSteps = 0;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsParser : std::false_type {};
template <class T>
struct IsParser<Parser<T>> : std::true_type {};
}  // namespace detail

template <class T>
class Parser {
 public:
  using value_type = T;

  // The parser that never succeeds.
  Parser() noexcept = default;
  explicit Parser(Ref<Node<T>> n) noexcept : node_(std::move(n)) {}

  void run(Input& in, std::size_t pos, int prec, Sink<T> k) const {
    ++detail::readSteps;
    if (node_) node_->run(in, pos, prec, k);
  }

  // Every parse with its value mapped by f.
  template <class F>
  auto map(F f) const {
    using U = std::decay_t<std::invoke_result_t<const F&, T&&>>;
    return make<U>([p = *this, f = std::move(f)](Input& in, std::size_t pos, int d, Sink<U> k) {
      p.run(in, pos, d, [&](T&& x, std::size_t q) { k(U(f(std::move(x))), q); });
    });
  }
  // Keeps the parses for which f returns a value, mapped to it.
  template <class F>
  auto mapMaybe(F f) const {
    using O = std::decay_t<std::invoke_result_t<const F&, T&&>>;
    static_assert(detail::IsOptional<O>::value, "mapMaybe needs a function returning optional");
    using U = typename O::value_type;
    return make<U>([p = *this, f = std::move(f)](Input& in, std::size_t pos, int d, Sink<U> k) {
      p.run(in, pos, d, [&](T&& x, std::size_t q) {
        if (O y = f(std::move(x))) k(std::move(*y), q);
      });
    });
  }
  // Keeps the parses whose value satisfies pred.
  template <class Pred>
  Parser<T> filter(Pred pred) const {
    return make<T>(
        [p = *this, pred = std::move(pred)](Input& in, std::size_t pos, int d, Sink<T> k) {
          p.run(in, pos, d, [&](T&& x, std::size_t q) {
            if (pred(std::as_const(x))) k(std::move(x), q);
          });
        });
  }
  // Continues each parse with the parser f(value).
  template <class F>
  auto bind(F f) const {
    using PU = std::decay_t<std::invoke_result_t<const F&, T&&>>;
    static_assert(detail::IsParser<PU>::value, "bind needs a function returning a parser");
    using U = typename PU::value_type;
    return make<U>([p = *this, f = std::move(f)](Input& in, std::size_t pos, int d, Sink<U> k) {
      p.run(in, pos, d, [&](T&& x, std::size_t q) { f(std::move(x)).run(in, q, d, k); });
    });
  }
  // This parser, then q; the value of q.
  template <class U>
  Parser<U> then(Parser<U> q) const {
    return make<U>([p = *this, q = std::move(q)](Input& in, std::size_t pos, int d, Sink<U> k) {
      p.run(in, pos, d, [&](T&&, std::size_t r) { q.run(in, r, d, k); });
    });
  }
  // This parser, then q; the value of this parser.
  template <class U>
  Parser<T> before(Parser<U> q) const {
    return make<T>([p = *this, q = std::move(q)](Input& in, std::size_t pos, int d, Sink<T> k) {
      p.run(in, pos, d, [&](T&& x, std::size_t r) {
        q.run(in, r, d, [&](U&&, std::size_t s) {
          T y = x;
          k(std::move(y), s);
        });
      });
    });
  }

 private:
  Ref<Node<T>> node_;
};

template <class T, class F>
Parser<T> make(F f) {
  return Parser<T>(Ref<Node<T>>::adopt(new FnNode<T, F>(std::move(f))));
}

// Runs p at precedence d from the start of s: every parse with its rest.
template <class T>
ReadS<T> toReadS(const Parser<T>& p, int d, std::string_view s) {
  Input in(s);
  ReadS<T> out;
  p.run(in, 0, d, [&](T&& x, std::size_t q) { out.emplace_back(std::move(x), s.substr(q)); });
  return out;
}

// A parser from a function f(int d, std::string_view rest) -> ReadS<T>. The rests it returns
// must be suffixes of the text it was given; others are dropped.
template <class T, class F>
Parser<T> fromReadS(F f) {
  return make<T>([f = std::move(f)](Input& in, std::size_t pos, int d, Sink<T> k) {
    const std::string_view rest = in.text().substr(pos);
    const auto begin = reinterpret_cast<std::uintptr_t>(in.text().data());
    for (auto& [x, r] : f(d, rest)) {
      const auto at = reinterpret_cast<std::uintptr_t>(r.data());
      if (at >= begin + pos && at - begin + r.size() == in.size())
        k(std::move(x), static_cast<std::size_t>(at - begin));
    }
  });
}

// The parser build() returns, built each time it runs: for grammars that refer to
// themselves. Building on demand (and not keeping the result) means a grammar that names
// itself holds no reference to itself, so no cycle of shared nodes is ever made.
template <class T, class F>
Parser<T> delay(F build) {
  return make<T>([build = std::move(build)](Input& in, std::size_t pos, int d, Sink<T> k) {
    const Parser<T> p = build();
    p.run(in, pos, d, k);
  });
}

// ---------------------------------------------------------------------------------------
// Characters.

template <class T>
Parser<T> pure(T x) {
  return make<T>([x = std::move(x)](Input&, std::size_t pos, int, Sink<T> k) {
    T y = x;
    k(std::move(y), pos);
  });
}
template <class T>
Parser<T> pfail() {
  return Parser<T>();
}

// One character (byte).
Parser<char> get();
// The rest of the input, consuming nothing.
Parser<std::string_view> look();
// Succeeds only at the end of the input.
Parser<Unit> eof();
// Skips white space (blank, tab, newline, carriage return, form feed, vertical tab).
Parser<Unit> skipSpaces();
// The character c.
Parser<char> char_(char c);
// The literal text s; the value is the matched text.
Parser<std::string_view> string(std::string_view s);

// One character satisfying pred.
template <class Pred>
Parser<char> satisfy(Pred pred) {
  return make<char>([pred = std::move(pred)](Input& in, std::size_t pos, int, Sink<char> k) {
    if (pos < in.size()) {
      char c = in.text()[pos];
      if (pred(c)) k(std::move(c), pos + 1);
    }
  });
}
// The longest run of characters satisfying pred (possibly empty): exactly one parse.
template <class Pred>
Parser<std::string_view> munch(Pred pred) {
  return make<std::string_view>(
      [pred = std::move(pred)](Input& in, std::size_t pos, int, Sink<std::string_view> k) {
        std::size_t q = pos;
        while (q < in.size() && pred(in.text()[q])) ++q;
        k(in.text().substr(pos, q - pos), q);
      });
}
// One character given in UTF-8 (a code point of one to four bytes) satisfying pred, which
// receives the code point as char32_t. A byte sequence that is not well-formed UTF-8 (a stray
// continuation byte, an overlong form, a surrogate, a cut-off sequence) is never read.
namespace detail {
// The code point encoded at s[pos] into c, and the length of its sequence; 0 when no
// well-formed sequence starts there (or pos is at the end).
std::size_t decodeCodePoint(std::string_view s, std::size_t pos, char32_t& c) noexcept;
}  // namespace detail
template <class Pred>
Parser<char32_t> satisfyCodePoint(Pred pred) {
  return make<char32_t>(
      [pred = std::move(pred)](Input& in, std::size_t pos, int, Sink<char32_t> k) {
        char32_t c = 0;
        const std::size_t n = detail::decodeCodePoint(in.text(), pos, c);
        if (n != 0 && pred(std::as_const(c))) k(std::move(c), pos + n);
      });
}
// As munch, but at least one character.
template <class Pred>
Parser<std::string_view> munch1(Pred pred) {
  return make<std::string_view>(
      [pred = std::move(pred)](Input& in, std::size_t pos, int, Sink<std::string_view> k) {
        std::size_t q = pos;
        while (q < in.size() && pred(in.text()[q])) ++q;
        if (q != pos) k(in.text().substr(pos, q - pos), q);
      });
}

// ---------------------------------------------------------------------------------------
// Choice and repetition.

// Symmetric choice: the parses of p and of q.
template <class T>
Parser<T> alt(Parser<T> p, Parser<T> q) {
  return make<T>(
      [p = std::move(p), q = std::move(q)](Input& in, std::size_t pos, int d, Sink<T> k) {
        p.run(in, pos, d, k);
        q.run(in, pos, d, k);
      });
}
template <class T, class... More>
Parser<T> alt(Parser<T> p, Parser<T> q, Parser<T> r, More... more) {
  return alt(std::move(p), alt(std::move(q), std::move(r), std::move(more)...));
}

// Left-biased choice: the parses of p when it has any, otherwise those of q.
template <class T>
Parser<T> orElse(Parser<T> p, Parser<T> q) {
  return make<T>(
      [p = std::move(p), q = std::move(q)](Input& in, std::size_t pos, int d, Sink<T> k) {
        std::vector<std::pair<T, std::size_t>> got;
        p.run(in, pos, d, [&](T&& x, std::size_t r) { got.emplace_back(std::move(x), r); });
        if (got.empty()) {
          q.run(in, pos, d, k);
          return;
        }
        for (auto& [x, r] : got) k(std::move(x), r);
      });
}

// The parses of p, or x without consuming anything.
template <class T>
Parser<T> option(T x, Parser<T> p) {
  return alt(std::move(p), pure(std::move(x)));
}
// p or nothing; the value is dropped.
template <class T>
Parser<Unit> optional(Parser<T> p) {
  return alt(p.then(pure(unit)), pure(unit));
}

namespace detail {
// Repetition of p from a frontier of partial results. Each round runs p once more on every
// partial result; every partial result with at least `min` elements (and at most `max`) is
// also a parse of the whole. A repetition of p that consumes nothing is not extended, so
// the loop ends.
template <class T>
void repeat(const Parser<T>& p, const Parser<Unit>* sep, std::size_t min, std::size_t max,
            Input& in, std::size_t pos, int d, Sink<std::vector<T>> k) {
  std::vector<std::pair<std::vector<T>, std::size_t>> frontier, next;
  frontier.emplace_back(std::vector<T>{}, pos);
  for (std::size_t n = 0; !frontier.empty(); ++n) {
    next.clear();
    for (auto& state : frontier) {
      std::vector<T>& acc = state.first;
      const std::size_t at = state.second;
      if (n >= min) {
        std::vector<T> copy = acc;
        k(std::move(copy), at);
      }
      if (n == max) continue;
      std::vector<std::pair<T, std::size_t>> got;
      auto element = [&](std::size_t from) {
        p.run(in, from, d, [&](T&& x, std::size_t r) {
          if (r != at) got.emplace_back(std::move(x), r);
        });
      };
      if (sep && n > 0)
        sep->run(in, at, d, [&](Unit&&, std::size_t s) { element(s); });
      else
        element(at);
      for (std::size_t i = 0; i < got.size(); ++i) {
        std::vector<T> grown = i + 1 == got.size() ? std::move(acc) : acc;
        grown.push_back(std::move(got[i].first));
        next.emplace_back(std::move(grown), got[i].second);
      }
    }
    std::swap(frontier, next);
  }
}
}  // namespace detail

// Zero or more p: one parse for each number of repetitions.
template <class T>
Parser<std::vector<T>> many(Parser<T> p) {
  return make<std::vector<T>>(
      [p = std::move(p)](Input& in, std::size_t pos, int d, Sink<std::vector<T>> k) {
        detail::repeat(p, nullptr, 0, npos, in, pos, d, k);
      });
}
// One or more p.
template <class T>
Parser<std::vector<T>> many1(Parser<T> p) {
  return make<std::vector<T>>(
      [p = std::move(p)](Input& in, std::size_t pos, int d, Sink<std::vector<T>> k) {
        detail::repeat(p, nullptr, 1, npos, in, pos, d, k);
      });
}
// Exactly n times p.
template <class T>
Parser<std::vector<T>> count(std::size_t n, Parser<T> p) {
  return make<std::vector<T>>(
      [n, p = std::move(p)](Input& in, std::size_t pos, int d, Sink<std::vector<T>> k) {
        detail::repeat(p, nullptr, n, n, in, pos, d, k);
      });
}
// Zero or more p separated by sep.
template <class T, class S>
Parser<std::vector<T>> sepBy(Parser<T> p, Parser<S> sep) {
  return make<std::vector<T>>([p = std::move(p), s = sep.then(pure(unit))](
                                  Input& in, std::size_t pos, int d, Sink<std::vector<T>> k) {
    detail::repeat(p, &s, 0, npos, in, pos, d, k);
  });
}
// One or more p separated by sep.
template <class T, class S>
Parser<std::vector<T>> sepBy1(Parser<T> p, Parser<S> sep) {
  return make<std::vector<T>>([p = std::move(p), s = sep.then(pure(unit))](
                                  Input& in, std::size_t pos, int d, Sink<std::vector<T>> k) {
    detail::repeat(p, &s, 1, npos, in, pos, d, k);
  });
}
// Zero or more p, values dropped.
template <class T>
Parser<Unit> skipMany(Parser<T> p) {
  return many(std::move(p)).map([](std::vector<T>&&) { return unit; });
}
// open, then p, then close; the value of p.
template <class O, class C, class T>
Parser<T> between(Parser<O> open, Parser<C> close, Parser<T> p) {
  return open.then(std::move(p)).before(std::move(close));
}

namespace detail {
template <class Acc, class Ps, std::size_t I = 0, class K>
void seqRun(const Ps& ps, Acc& acc, Input& in, std::size_t pos, int d, K& k) {
  if constexpr (I == std::tuple_size_v<Ps>) {
    k(pos);
  } else {
    using T = typename std::tuple_element_t<I, Ps>::value_type;
    std::get<I>(ps).run(in, pos, d, [&](T&& x, std::size_t q) {
      std::get<I>(acc).emplace(std::move(x));
      seqRun<Acc, Ps, I + 1>(ps, acc, in, q, d, k);
    });
  }
}
}  // namespace detail

// p1, then p2, ...: the tuple of their values.
template <class... Ts>
Parser<std::tuple<Ts...>> seq(Parser<Ts>... ps) {
  using R = std::tuple<Ts...>;
  return make<R>(
      [ps = std::make_tuple(std::move(ps)...)](Input& in, std::size_t pos, int d, Sink<R> k) {
        std::tuple<std::optional<Ts>...> acc;
        auto done = [&](std::size_t q) {
          R r = std::apply([](const auto&... v) { return R(*v...); }, acc);
          k(std::move(r), q);
        };
        detail::seqRun(ps, acc, in, pos, d, done);
      });
}

// ---------------------------------------------------------------------------------------
// Precedence.

// Fails when the current precedence exceeds n; otherwise runs p at precedence n.
template <class T>
Parser<T> prec(int n, Parser<T> p) {
  return make<T>([n, p = std::move(p)](Input& in, std::size_t pos, int d, Sink<T> k) {
    if (d <= n) p.run(in, pos, n, k);
  });
}
// Runs p at one more than the current precedence.
template <class T>
Parser<T> step(Parser<T> p) {
  return make<T>([p = std::move(p)](Input& in, std::size_t pos, int d, Sink<T> k) {
    p.run(in, pos, d + 1, k);
  });
}
// Runs p at precedence 0.
template <class T>
Parser<T> reset(Parser<T> p) {
  return make<T>(
      [p = std::move(p)](Input& in, std::size_t pos, int, Sink<T> k) { p.run(in, pos, 0, k); });
}

// ---------------------------------------------------------------------------------------
// Lexemes. Every lexeme may be preceded by white space.

enum class LexKind : std::uint8_t {
  Char,    // a character literal 'c'
  String,  // a string literal "..."
  Punc,    // one of ( ) [ ] { } , ; `
  Ident,   // a letter or _, then letters, digits, _ and '
  Symbol,  // a run of ! # $ % & * + . / < = > ? @ \ ^ | - ~ :
  Number,  // digits, optionally . digits, optionally e or E, a sign and digits
  End,     // the end of the input
};

// A decimal number lexeme: intDigits[.fracDigits][e exponent]. The exponent saturates at
// +-10^18, far beyond any value a reader accepts.
struct Number {
  std::string_view intDigits;
  std::string_view fracDigits;
  bool hasFrac = false;
  bool hasExp = false;
  std::int64_t exponent = 0;
};

struct Lexeme {
  LexKind kind = LexKind::End;
  std::string_view text;  // the token as written (literals with their quotes)
  char32_t ch = 0;        // Char: the character
  std::string str;        // String: the contents in UTF-8 (see Show.hpp for byte escapes)
  Number num;             // Number: its parts

  bool is(LexKind k, std::string_view t) const noexcept { return kind == k && text == t; }
};

// Skips white space from pos.
std::size_t skipSpace(std::string_view s, std::size_t pos) noexcept;
// Lexes one lexeme after white space at pos into out; the position after it, or npos when
// no lexeme starts there.
std::size_t lexAt(std::string_view s, std::size_t pos, Lexeme& out);
// The position after the given punctuation, identifier or symbol lexeme at pos, or npos.
// An identifier or symbol matches only as a whole lexeme ("fromList" not in "fromListX").
std::size_t matchPunc(std::string_view s, std::size_t pos, char c) noexcept;
std::size_t matchIdent(std::string_view s, std::size_t pos, std::string_view name) noexcept;
std::size_t matchSymbol(std::string_view s, std::size_t pos, std::string_view sym) noexcept;

// One lexeme.
Parser<Lexeme> lexeme();
// A lexeme of the given kind and text.
Parser<Unit> expect(LexKind kind, std::string_view text);
Parser<Unit> punc(char c);
Parser<Unit> ident(std::string_view name);
Parser<Unit> symbol(std::string_view sym);
// A number, character or string literal lexeme.
Parser<Number> numberLexeme();
Parser<char32_t> charLexeme();
Parser<std::string> stringLexeme();

// ---------------------------------------------------------------------------------------
// Parentheses and lists.

namespace detail {
std::uint64_t freshId() noexcept;
// The opening parentheses that follow pos: after[0..n) are the positions after the 1st to
// n-th "(" lexeme, and first is the index of the 1st among all "(" of the text. n is capped
// by the number of ")" characters after pos, as each needs its own closing one.
struct OpenRun {
  const std::size_t* after = nullptr;
  std::size_t n = 0;
  std::size_t first = 0;
};
OpenRun openRun(Input& in, std::size_t pos);
// The position after n ")" lexemes at pos, or npos.
std::size_t closeParens(Input& in, std::size_t pos, std::size_t n);

// What a parser enclosed in parentheses gave right after the g-th "(" of the text (at
// precedence 0): kept for the run of the reader, so each parser reads each position inside
// parentheses once, however many enclosing readers try it.
struct MemoValues {
  virtual ~MemoValues() = default;
};
template <class T>
struct MemoParses final : MemoValues {
  std::vector<std::pair<T, std::size_t>> parses;
};
struct MemoSlot {
  enum State : std::uint8_t { Unknown, Running, Empty, Found };
  State state = Unknown;
  std::size_t below = 0;  // Empty: 1 + a lower index that may hold parses (0: none)
  std::unique_ptr<MemoValues> values;
};
// The slot of parser id after the g-th "(" (stable while the input lives).
MemoSlot& memoSlot(Input& in, std::uint64_t id, std::size_t g);
// The highest index at most g whose slot is not known to be empty, plus one (0: none).
std::size_t memoCandidate(Input& in, std::uint64_t id, std::size_t g);
}  // namespace detail

// p enclosed in any number of parentheses (at least one when mandatory). Inside
// parentheses p runs at precedence 0. The parentheses are counted in a loop: p is tried
// after each of the opening ones and must be followed by as many closing ones, so ten
// thousand or a million "(" use no stack. What p gives after each "(" is kept for the run
// (successes and failures alike), and positions known to give nothing are skipped, so
// readers nested inside many parentheses read in time linear in the input.
template <class T>
Parser<T> parens(Parser<T> p, bool mandatory = false) {
  const std::uint64_t id = detail::freshId();
  return make<T>([p = std::move(p), id, mandatory](Input& in, std::size_t pos, int d, Sink<T> k) {
    const detail::OpenRun run = detail::openRun(in, pos);
    // Deepest first: p after the j-th "(" for j = n .. 1, closed by j ")".
    for (std::size_t g = run.first + run.n; g > run.first;) {
      g = detail::memoCandidate(in, id, g - 1);
      if (g <= run.first) break;
      const std::size_t at = --g;  // the index of the "(" p runs after; next, the ones below
      detail::MemoSlot& slot = detail::memoSlot(in, id, at);
      if (slot.state == detail::MemoSlot::Unknown) {
        slot.state = detail::MemoSlot::Running;
        auto got = std::make_unique<detail::MemoParses<T>>();
        try {
          p.run(in, run.after[at - run.first], 0,
                [&](T&& x, std::size_t q) { got->parses.emplace_back(std::move(x), q); });
        } catch (...) {
          slot.state = detail::MemoSlot::Unknown;
          throw;
        }
        if (got->parses.empty()) {
          slot.state = detail::MemoSlot::Empty;
          slot.below = at;
          continue;
        }
        slot.values = std::move(got);
        slot.state = detail::MemoSlot::Found;
      }
      // A slot still running is this parser inside itself at the same position: no parse.
      if (slot.state != detail::MemoSlot::Found) continue;
      const auto& parses = static_cast<const detail::MemoParses<T>&>(*slot.values).parses;
      const std::size_t j = at - run.first + 1;
      for (const auto& [x, q] : parses) {
        const std::size_t r = detail::closeParens(in, q, j);
        if (r == npos) continue;
        T y = x;
        k(std::move(y), r);
      }
    }
    if (!mandatory) p.run(in, pos, d, k);
  });
}

// The list form "[a,b,c]" of elements read by p at precedence 0, in optional parentheses.
// Elements are read in a loop; a long list is read in time proportional to its length.
template <class T>
Parser<std::vector<T>> list(Parser<T> p) {
  using V = std::vector<T>;
  return parens(make<V>([p = std::move(p)](Input& in, std::size_t pos, int, Sink<V> k) {
    const std::string_view s = in.text();
    std::size_t at = matchPunc(s, pos, '[');
    if (at == npos) return;
    if (std::size_t e = matchPunc(s, at, ']'); e != npos) k(V{}, e);
    std::vector<std::pair<V, std::size_t>> frontier, next;
    std::vector<std::pair<T, std::size_t>> got;
    frontier.emplace_back(V{}, at);
    while (!frontier.empty()) {
      next.clear();
      for (auto& [acc, from] : frontier) {
        got.clear();
        p.run(in, from, 0, [&](T&& x, std::size_t r) { got.emplace_back(std::move(x), r); });
        for (std::size_t i = 0; i < got.size(); ++i) {
          const std::size_t r = got[i].second;
          const std::size_t close = matchPunc(s, r, ']');
          const std::size_t comma = close == npos ? matchPunc(s, r, ',') : npos;
          if (close == npos && comma == npos) continue;
          V grown = i + 1 == got.size() ? std::move(acc) : acc;
          grown.push_back(std::move(got[i].first));
          if (close != npos)
            k(std::move(grown), close);
          else
            next.emplace_back(std::move(grown), comma);
        }
      }
      std::swap(frontier, next);
    }
  }));
}

// ---------------------------------------------------------------------------------------
// Constructors, operators and records.

namespace detail {
// Applies build to the tuple of each parse.
template <class Tup, class F>
auto applyBuild(Parser<Tup> p, F build) {
  return p.map([build = std::move(build)](Tup&& t) { return std::apply(build, std::move(t)); });
}
}  // namespace detail

// "Name a1 ... an": in optional parentheses, at precedence 10, the arguments at 11; a
// constructor without arguments reads at any precedence. The value is build(a1, ..., an);
// add .filter(...) to refuse some values.
template <class F, class... Ts>
auto con(std::string_view name, F build, Parser<Ts>... args) {
  auto body = ident(name).then(seq(step(std::move(args))...));
  if constexpr (sizeof...(Ts) == 0)
    return parens(detail::applyBuild(std::move(body), std::move(build)));
  else
    return parens(prec(10, detail::applyBuild(std::move(body), std::move(build))));
}

// "a op b" for an infix operator of precedence p: in optional parentheses, both operands
// at p + 1.
template <class F, class A, class B>
auto infix(int p, std::string_view op, F build, Parser<A> lhs, Parser<B> rhs) {
  auto body = seq(step(std::move(lhs)), symbol(op).then(step(std::move(rhs))));
  return parens(prec(p, detail::applyBuild(std::move(body), std::move(build))));
}

// A named record field "name = value", the value read at precedence 0.
template <class T>
struct ReadField {
  std::string_view name;
  Parser<T> value;
};
template <class T>
ReadField<T> field(std::string_view name, Parser<T> value) {
  return ReadField<T>{name, std::move(value)};
}

namespace detail {
template <class T>
Parser<T> fieldParser(const ReadField<T>& f, bool first) {
  Parser<Unit> head = first ? ident(f.name) : punc(',').then(ident(f.name));
  return head.then(symbol("=")).then(reset(f.value));
}
template <class F, class... Ts, std::size_t... I>
auto recordImpl(std::string_view name, F build, std::index_sequence<I...>,
                const ReadField<Ts>&... fs) {
  auto body = ident(name).then(punc('{')).then(seq(fieldParser(fs, I == 0)...)).before(punc('}'));
  return parens(prec(11, applyBuild(std::move(body), std::move(build))));
}
}  // namespace detail

// "Name {f1 = v1, ..., fn = vn}" with the fields in this order, in optional parentheses, at
// precedence 11. The value is build(v1, ..., vn).
template <class F, class... Ts>
auto record(std::string_view name, F build, ReadField<Ts>... fields) {
  return detail::recordImpl(name, std::move(build), std::index_sequence_for<Ts...>{}, fields...);
}

}  // namespace read

// ---------------------------------------------------------------------------------------
// The reading interface.

template <class T, class Enable = void>
struct Read;

template <class T>
concept ReadType = requires {
  { Read<T>::readPrec() } -> std::convertible_to<read::Parser<T>>;
};

template <ReadType T>
inline read::Parser<T> readPrec() {
  return Read<T>::readPrec();
}

// The list form of T: T's own readListPrec when it has one, otherwise "[a,b,c]".
template <ReadType T>
inline read::Parser<std::vector<T>> readListPrec() {
  if constexpr (requires { Read<T>::readListPrec(); })
    return Read<T>::readListPrec();
  else
    return read::list(Read<T>::readPrec());
}

template <ReadType T>
inline ReadS<T> readsPrec(int d, std::string_view s) {
  return read::toReadS(readPrec<T>(), d, s);
}
template <ReadType T>
inline ReadS<std::vector<T>> readList(std::string_view s) {
  return read::toReadS(readListPrec<T>(), 0, s);
}
template <ReadType T>
inline ReadS<T> reads(std::string_view s) {
  return readsPrec<T>(0, s);
}

namespace read {
// Whether only white space follows pos.
bool atEnd(std::string_view s, std::size_t pos) noexcept;
}  // namespace read

// The value the whole of s denotes, white space around it allowed; empty when s does not
// parse or parses in more than one way.
template <ReadType T>
std::optional<T> readMaybe(std::string_view s) {
  read::Input in(s);
  std::optional<T> res;
  int found = 0;
  Read<T>::readPrec().run(in, 0, 0, [&](T&& x, std::size_t q) {
    if (read::atEnd(s, q) && found++ == 0) res.emplace(std::move(x));
  });
  if (found != 1) return std::nullopt;
  return res;
}

namespace detail {
[[noreturn]] void readNoParse();
[[noreturn]] void readAmbiguousParse();
}  // namespace detail

// The value the whole of s denotes, white space around it allowed, read as readMaybe reads
// it; a text that does not parse is the broken contract "base::readOrRaise: no parse", a text that
// parses in more than one way the broken contract "base::readOrRaise: ambiguous parse".
template <ReadType T>
T readOrRaise(std::string_view s) {
  read::Input in(s);
  std::optional<T> res;
  int found = 0;
  Read<T>::readPrec().run(in, 0, 0, [&](T&& x, std::size_t q) {
    if (read::atEnd(s, q) && found++ == 0) res.emplace(std::move(x));
  });
  if (found == 0) detail::readNoParse();
  if (found > 1) detail::readAmbiguousParse();
  return std::move(*res);
}

// Default operations of a reading table, derived from Self::readPrec.
template <class T, class Self = Read<T>>
struct ReadDefaults {
  static ReadS<T> readsPrec(int d, std::string_view s) {
    return read::toReadS(Self::readPrec(), d, s);
  }
  static read::Parser<std::vector<T>> readListPrec() { return read::list(Self::readPrec()); }
  static ReadS<std::vector<T>> readList(std::string_view s) {
    return read::toReadS(read::list(Self::readPrec()), 0, s);
  }
};

// Lifted reading over the last element type A of X: specialise with
//   static read::Parser<X> liftReadPrec(read::Parser<A> rp, read::Parser<std::vector<A>> rl);
template <class X, class Enable = void>
struct Read1;

template <class X, class A>
inline read::Parser<X> liftReadPrec(read::Parser<A> rp, read::Parser<std::vector<A>> rl) {
  return Read1<X>::liftReadPrec(std::move(rp), std::move(rl));
}
template <class X, class A>
inline read::Parser<std::vector<X>> liftReadListPrec(read::Parser<A> rp,
                                                     read::Parser<std::vector<A>> rl) {
  return read::list(Read1<X>::liftReadPrec(std::move(rp), std::move(rl)));
}
// The same with the element readers as functions (int d, std::string_view) -> ReadS.
template <class X, class RP, class RL>
ReadS<X> liftReadsPrec(RP rp, RL rl, int d, std::string_view s) {
  using A = typename std::decay_t<
      std::invoke_result_t<RP&, int, std::string_view>>::value_type::first_type;
  using VA =
      typename std::decay_t<std::invoke_result_t<RL&, std::string_view>>::value_type::first_type;
  auto rlp = read::fromReadS<VA>([rl = std::move(rl)](int, std::string_view r) { return rl(r); });
  return read::toReadS(Read1<X>::liftReadPrec(read::fromReadS<A>(std::move(rp)), std::move(rlp)), d,
                       s);
}
template <class X, class RP, class RL>
ReadS<std::vector<X>> liftReadList(RP rp, RL rl, std::string_view s) {
  using A = typename std::decay_t<
      std::invoke_result_t<RP&, int, std::string_view>>::value_type::first_type;
  using VA =
      typename std::decay_t<std::invoke_result_t<RL&, std::string_view>>::value_type::first_type;
  auto rlp = read::fromReadS<VA>([rl = std::move(rl)](int, std::string_view r) { return rl(r); });
  return read::toReadS(liftReadListPrec<X>(read::fromReadS<A>(std::move(rp)), std::move(rlp)), 0,
                       s);
}

// Lifted reading over the last two element types A and B of X: specialise with
//   static read::Parser<X> liftReadPrec2(rpA, rlA, rpB, rlB);
template <class X, class Enable = void>
struct Read2;

template <class X, class A, class B>
inline read::Parser<X> liftReadPrec2(read::Parser<A> rp1, read::Parser<std::vector<A>> rl1,
                                     read::Parser<B> rp2, read::Parser<std::vector<B>> rl2) {
  return Read2<X>::liftReadPrec2(std::move(rp1), std::move(rl1), std::move(rp2), std::move(rl2));
}

// ---------------------------------------------------------------------------------------
// Instances of the basic types.

namespace read {
// A possibly negative integer literal: its sign and magnitude, in optional parentheses,
// the minus sign only at precedence 6 or below. No fraction, no exponent; a magnitude
// above 2^64 - 1 does not parse.
struct IntegerLiteral {
  bool negative;
  std::uint64_t magnitude;
};
Parser<IntegerLiteral> integerLiteral();
// Floating literals: a number, Infinity or NaN, optionally negated (at precedence 6 or
// below), in optional parentheses; rounded to nearest.
Parser<double> doubleLiteral();
Parser<float> floatLiteral();
}  // namespace read

namespace detail {
template <class T>
inline constexpr bool isReadInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
    !std::is_same_v<T, char32_t>;

template <class T>
std::optional<T> integerInRange(const read::IntegerLiteral& n) {
  using U = std::make_unsigned_t<T>;
  if (!n.negative) {
    if (n.magnitude > static_cast<U>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(n.magnitude);
  }
  if (n.magnitude == 0) return T(0);
  if constexpr (std::is_unsigned_v<T>) {
    return std::nullopt;
  } else {
    // |min| = max + 1
    if (n.magnitude - 1 > static_cast<U>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(-static_cast<T>(n.magnitude - 1) - 1);
  }
}
}  // namespace detail

// Integers: the value must fit the type; no wrapping.
template <class T>
struct Read<T, std::enable_if_t<detail::isReadInteger<T>>> : ReadDefaults<T> {
  static read::Parser<T> readPrec() {
    static const read::Parser<T> p = read::integerLiteral().mapMaybe(
        [](read::IntegerLiteral&& n) { return detail::integerInRange<T>(n); });
    return p;
  }
};

template <>
struct Read<double> : ReadDefaults<double> {
  static read::Parser<double> readPrec() { return read::doubleLiteral(); }
};
template <>
struct Read<float> : ReadDefaults<float> {
  static read::Parser<float> readPrec() { return read::floatLiteral(); }
};
// "True" and "False".
template <>
struct Read<bool> : ReadDefaults<bool> {
  static read::Parser<bool> readPrec();
};
// A character literal; a code point above 0x10FFFF does not parse.
template <>
struct Read<char32_t> : ReadDefaults<char32_t> {
  static read::Parser<char32_t> readPrec();
  // A list of characters reads from a string literal as well as from "['a','b']".
  static read::Parser<std::vector<char32_t>> readListPrec();
  static ReadS<std::vector<char32_t>> readList(std::string_view s) {
    return read::toReadS(readListPrec(), 0, s);
  }
};
// A string literal.
template <>
struct Read<std::string> : ReadDefaults<std::string> {
  static read::Parser<std::string> readPrec();
};
template <>
struct Read<std::u32string> : ReadDefaults<std::u32string> {
  static read::Parser<std::u32string> readPrec();
};
// "()".
template <>
struct Read<Unit> : ReadDefaults<Unit> {
  static read::Parser<Unit> readPrec();
};

// "Nothing" and "Just x".
template <class A>
struct Read1<std::optional<A>> {
  static read::Parser<std::optional<A>> liftReadPrec(read::Parser<A> rp,
                                                     read::Parser<std::vector<A>>) {
    using O = std::optional<A>;
    return read::alt(read::con("Nothing", [] { return O(); }),
                     read::con(
                         "Just", [](A&& x) { return O(std::move(x)); }, std::move(rp)));
  }
};
template <ReadType A>
struct Read<std::optional<A>> : ReadDefaults<std::optional<A>> {
  static read::Parser<std::optional<A>> readPrec() {
    static const auto p = Read1<std::optional<A>>::liftReadPrec(base::readPrec<A>(), {});
    return p;
  }
};

// "(a,b)", components at precedence 0.
template <class A, class B>
struct Read2<std::pair<A, B>> {
  static read::Parser<std::pair<A, B>> liftReadPrec2(read::Parser<A> rp1,
                                                     read::Parser<std::vector<A>>,
                                                     read::Parser<B> rp2,
                                                     read::Parser<std::vector<B>>) {
    using P = std::pair<A, B>;
    auto body = read::punc('(')
                    .then(read::seq(read::reset(std::move(rp1)),
                                    read::punc(',').then(read::reset(std::move(rp2)))))
                    .before(read::punc(')'));
    return read::parens(body.map([](std::tuple<A, B>&& t) {
      return P(std::move(std::get<0>(t)), std::move(std::get<1>(t)));
    }));
  }
};
template <class A, class B>
struct Read1<std::pair<A, B>> {
  static read::Parser<std::pair<A, B>> liftReadPrec(read::Parser<B> rp,
                                                    read::Parser<std::vector<B>> rl) {
    return Read2<std::pair<A, B>>::liftReadPrec2(base::readPrec<A>(), {}, std::move(rp),
                                                 std::move(rl));
  }
};
template <ReadType A, ReadType B>
struct Read<std::pair<A, B>> : ReadDefaults<std::pair<A, B>> {
  static read::Parser<std::pair<A, B>> readPrec() {
    static const auto p =
        Read2<std::pair<A, B>>::liftReadPrec2(base::readPrec<A>(), {}, base::readPrec<B>(), {});
    return p;
  }
};

namespace detail {
template <class... Ts, std::size_t... I>
read::Parser<std::tuple<Ts...>> tupleParser(std::index_sequence<I...>) {
  auto elem = [](auto p, bool first) {
    return first ? read::reset(std::move(p)) : read::punc(',').then(read::reset(std::move(p)));
  };
  return read::parens(read::punc('(')
                          .then(read::seq(elem(base::readPrec<Ts>(), I == 0)...))
                          .before(read::punc(')')));
}
}  // namespace detail

// "(a,b,c,...)", components at precedence 0.
template <class... Ts>
  requires(sizeof...(Ts) >= 2 && (ReadType<Ts> && ...))
struct Read<std::tuple<Ts...>> : ReadDefaults<std::tuple<Ts...>> {
  static read::Parser<std::tuple<Ts...>> readPrec() {
    static const auto p = detail::tupleParser<Ts...>(std::index_sequence_for<Ts...>{});
    return p;
  }
};

// Vectors read their element type's list form.
template <class A, class Alloc>
struct Read1<std::vector<A, Alloc>> {
  static read::Parser<std::vector<A, Alloc>> liftReadPrec(read::Parser<A>,
                                                          read::Parser<std::vector<A>> rl) {
    if constexpr (std::is_same_v<Alloc, std::allocator<A>>)
      return rl;
    else
      return rl.map([](std::vector<A>&& v) {
        return std::vector<A, Alloc>(std::make_move_iterator(v.begin()),
                                     std::make_move_iterator(v.end()));
      });
  }
};
template <ReadType A>
struct Read<std::vector<A>> : ReadDefaults<std::vector<A>> {
  static read::Parser<std::vector<A>> readPrec() {
    static const auto p = base::readListPrec<A>();
    return p;
  }
};

}  // namespace base
