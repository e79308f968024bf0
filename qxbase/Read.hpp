// Reading values from text. A backtracking reader that yields every parse together with the
// rest of the input, a lexer of identifiers, symbols, numbers, characters and strings, and
// the reading interface.
//
// base::read::Parser<T> is an immutable, shared parser run at a precedence: it feeds each of
// its parses (a value and the position after it) to a continuation. It is a typed handle on
// an untyped core parser (ReadCore.hpp), whose combinators are compiled once. The character-level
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

#include "qxbase/NoDestroy.hpp"
#include "qxbase/ReadCore.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Types.hpp"

namespace base {

// Every parse of a value with the rest of the input after it.
template <class T>
using ReadS = std::vector<std::pair<T, std::string_view>>;

namespace read {

// Receives one parse: the value and the position after it.
template <class T>
class Sink {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Sink> &&
             !std::is_same_v<std::remove_cvref_t<F>, core::RawSink> &&
             std::is_invocable_v<F&, T&&, std::size_t>)
  Sink(F&& f)
  noexcept  // NOLINT: implicit on purpose
      : raw_(const_cast<void*>(static_cast<const void*>(std::addressof(f))),
             &call<std::remove_reference_t<F>>) {}
  explicit Sink(core::RawSink k) noexcept : raw_(k) {}

  void operator()(T&& x, std::size_t pos) const { raw_(std::addressof(x), pos); }
  core::RawSink raw() const noexcept { return raw_; }

 private:
  template <class F>
  static void call(void* f, void* x, std::size_t pos) {
    (*static_cast<F*>(f))(std::move(*static_cast<T*>(x)), pos);
  }
  core::RawSink raw_;
};

template <class T>
class Parser;

// A parser from a callable f(Input&, std::size_t pos, int prec, Sink<T> k).
template <class T, class F>
Parser<T> make(F f);

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsParser : std::false_type {};
template <class T>
struct IsParser<Parser<T>> : std::true_type {};

// The typed steps of Parser's map, mapMaybe, filter and bind.
template <class T, class U, class F>
struct MapStep final : core::Step {
  F f;
  explicit MapStep(F fn) : f(std::move(fn)) {}
  void apply(Input&, int, void* x, std::size_t q, core::RawSink k) const override {
    U y(f(std::move(*static_cast<T*>(x))));
    k(std::addressof(y), q);
  }
};
template <class T, class O, class F>
struct MapMaybeStep final : core::Step {
  F f;
  explicit MapMaybeStep(F fn) : f(std::move(fn)) {}
  void apply(Input&, int, void* x, std::size_t q, core::RawSink k) const override {
    if (O y = f(std::move(*static_cast<T*>(x)))) k(std::addressof(*y), q);
  }
};
template <class T, class F>
struct FilterStep final : core::Step {
  F f;
  explicit FilterStep(F fn) : f(std::move(fn)) {}
  void apply(Input&, int, void* x, std::size_t q, core::RawSink k) const override {
    if (f(std::as_const(*static_cast<T*>(x)))) k(x, q);
  }
};
template <class T, class F>
struct BindStep final : core::Step {
  F f;
  explicit BindStep(F fn) : f(std::move(fn)) {}
  void apply(Input& in, int d, void* x, std::size_t q, core::RawSink k) const override {
    f(std::move(*static_cast<T*>(x))).raw().run(in, q, d, k);
  }
};
template <class S, class F>
Ref<core::Step> makeStep(F f) {
  return Ref<core::Step>::adopt(new S(std::move(f)));
}
}  // namespace detail

// An immutable, shared parser of T values: a typed handle on a core parser.
template <class T>
class Parser {
 public:
  using value_type = T;

  // The parser that never succeeds.
  Parser() noexcept = default;
  explicit Parser(core::RawParser p) noexcept : raw_(std::move(p)) {}

  void run(Input& in, std::size_t pos, int prec, Sink<T> k) const {
    raw_.run(in, pos, prec, k.raw());
  }
  const core::RawParser& raw() const noexcept { return raw_; }

  // Every parse with its value mapped by f.
  template <class F>
  auto map(F f) const {
    using U = std::decay_t<std::invoke_result_t<const F&, T&&>>;
    return Parser<U>(core::andThen(raw_, detail::makeStep<detail::MapStep<T, U, F>>(std::move(f))));
  }
  // Keeps the parses for which f returns a value, mapped to it.
  template <class F>
  auto mapMaybe(F f) const {
    using O = std::decay_t<std::invoke_result_t<const F&, T&&>>;
    static_assert(detail::IsOptional<O>::value, "mapMaybe needs a function returning optional");
    using U = typename O::value_type;
    return Parser<U>(
        core::andThen(raw_, detail::makeStep<detail::MapMaybeStep<T, O, F>>(std::move(f))));
  }
  // Keeps the parses whose value satisfies pred.
  template <class Pred>
  Parser<T> filter(Pred pred) const {
    return Parser<T>(
        core::andThen(raw_, detail::makeStep<detail::FilterStep<T, Pred>>(std::move(pred))));
  }
  // Continues each parse with the parser f(value).
  template <class F>
  auto bind(F f) const {
    using PU = std::decay_t<std::invoke_result_t<const F&, T&&>>;
    static_assert(detail::IsParser<PU>::value, "bind needs a function returning a parser");
    return PU(core::andThen(raw_, detail::makeStep<detail::BindStep<T, F>>(std::move(f))));
  }
  // This parser, then q; the value of q.
  template <class U>
  Parser<U> then(Parser<U> q) const {
    return Parser<U>(core::then(raw_, q.raw()));
  }
  // This parser, then q; the value of this parser.
  template <class U>
  Parser<T> before(Parser<U> q) const {
    return Parser<T>(core::before(raw_, q.raw(), core::copiedOps<T>()));
  }

 private:
  core::RawParser raw_;
};

namespace detail {
template <class T, class F>
struct FnNode final : core::RawNode {
  F f;
  explicit FnNode(F fn) : f(std::move(fn)) {}
  void run(Input& in, std::size_t pos, int prec, core::RawSink k) const override {
    f(in, pos, prec, Sink<T>(k));
  }
};
}  // namespace detail

template <class T, class F>
Parser<T> make(F f) {
  return Parser<T>(core::RawParser::make<detail::FnNode<T, F>>(std::move(f)));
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
  return read::make<T>([f = std::move(f)](Input& in, std::size_t pos, int d, Sink<T> k) {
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
  return read::make<T>([build = std::move(build)](Input& in, std::size_t pos, int d, Sink<T> k) {
    const Parser<T> p = build();
    p.run(in, pos, d, k);
  });
}

// ---------------------------------------------------------------------------------------
// Characters.

template <class T>
Parser<T> pure(T x) {
  return Parser<T>(core::pure(core::copiedOps<T>(), std::addressof(x)));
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
  return read::make<char>([pred = std::move(pred)](Input& in, std::size_t pos, int, Sink<char> k) {
    if (pos < in.size()) {
      char c = in.text()[pos];
      if (pred(c)) k(std::move(c), pos + 1);
    }
  });
}
// The longest run of characters satisfying pred (possibly empty): exactly one parse.
template <class Pred>
Parser<std::string_view> munch(Pred pred) {
  return read::make<std::string_view>(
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
  return read::make<char32_t>(
      [pred = std::move(pred)](Input& in, std::size_t pos, int, Sink<char32_t> k) {
        char32_t c = 0;
        const std::size_t n = detail::decodeCodePoint(in.text(), pos, c);
        if (n != 0 && pred(std::as_const(c))) k(std::move(c), pos + n);
      });
}
// As munch, but at least one character.
template <class Pred>
Parser<std::string_view> munch1(Pred pred) {
  return read::make<std::string_view>(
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
  return Parser<T>(core::alt(p.raw(), q.raw()));
}
template <class T, class... More>
Parser<T> alt(Parser<T> p, Parser<T> q, Parser<T> r, More... more) {
  return read::alt(std::move(p), read::alt(std::move(q), std::move(r), std::move(more)...));
}

// Left-biased choice: the parses of p when it has any, otherwise those of q.
template <class T>
Parser<T> orElse(Parser<T> p, Parser<T> q) {
  return Parser<T>(core::orElse(p.raw(), q.raw(), core::opsOf<T>));
}

// The parses of p, or x without consuming anything.
template <class T>
Parser<T> option(T x, Parser<T> p) {
  return read::alt(std::move(p), read::pure(std::move(x)));
}
// p or nothing; the value is dropped.
template <class T>
Parser<Unit> optional(Parser<T> p) {
  return read::alt(p.then(pure(unit)), pure(unit));
}

// Repetition: one parse for each number of repetitions. A repetition of p that consumes
// nothing is not extended, so the repetition ends.

// Zero or more p.
template <class T>
Parser<std::vector<T>> many(Parser<T> p) {
  return Parser<std::vector<T>>(core::repeat(p.raw(), false, {}, 0, npos, core::vectorOpsOf<T>));
}
// One or more p.
template <class T>
Parser<std::vector<T>> many1(Parser<T> p) {
  return Parser<std::vector<T>>(core::repeat(p.raw(), false, {}, 1, npos, core::vectorOpsOf<T>));
}
// Exactly n times p.
template <class T>
Parser<std::vector<T>> count(std::size_t n, Parser<T> p) {
  return Parser<std::vector<T>>(core::repeat(p.raw(), false, {}, n, n, core::vectorOpsOf<T>));
}
// Zero or more p separated by sep.
template <class T, class S>
Parser<std::vector<T>> sepBy(Parser<T> p, Parser<S> sep) {
  return Parser<std::vector<T>>(
      core::repeat(p.raw(), true, sep.raw(), 0, npos, core::vectorOpsOf<T>));
}
// One or more p separated by sep.
template <class T, class S>
Parser<std::vector<T>> sepBy1(Parser<T> p, Parser<S> sep) {
  return Parser<std::vector<T>>(
      core::repeat(p.raw(), true, sep.raw(), 1, npos, core::vectorOpsOf<T>));
}
// Zero or more p, values dropped.
template <class T>
Parser<Unit> skipMany(Parser<T> p) {
  return read::many(std::move(p)).then(pure(unit));
}
// open, then p, then close; the value of p.
template <class O, class C, class T>
Parser<T> between(Parser<O> open, Parser<C> close, Parser<T> p) {
  return open.then(std::move(p)).before(std::move(close));
}

namespace detail {
// A value of type T at values[I] of a sequence of N: the last is moved, the others copied.
template <class T, std::size_t I, std::size_t N>
decltype(auto) seqArg(void* const* values) {
  if constexpr (I + 1 == N)
    return std::move(*static_cast<T*>(values[I]));
  else
    return T(*static_cast<const T*>(values[I]));
}
// Builds R as build(v1, ..., vn) from the first n values of a sequence of N.
template <class R, std::size_t N, class F, class... Ts>
struct BuildWith final : core::Build {
  F f;
  explicit BuildWith(F fn) : f(std::move(fn)) {}
  void build(void* const* values, std::size_t q, core::RawSink k) const override {
    buildAt(values, q, k, std::index_sequence_for<Ts...>{});
  }
  template <std::size_t... I>
  void buildAt([[maybe_unused]] void* const* values, std::size_t q, core::RawSink k,
               std::index_sequence<I...>) const {
    R r(f(detail::seqArg<Ts, I, N>(values)...));
    k(std::addressof(r), q);
  }
};
// The sequence of parsers ps, then the parsers more (whose values are dropped); the value
// build(v1, ..., vn) of the values of ps.
template <class F, class... Ts, class... More>
auto sequenceWith(F build, std::tuple<Parser<Ts>...> ps, More... more) {
  using R = std::decay_t<std::invoke_result_t<const F&, Ts&&...>>;
  std::vector<core::RawParser> raws;
  raws.reserve(sizeof...(Ts) + sizeof...(More));
  std::apply([&](const auto&... p) { (raws.push_back(p.raw()), ...); }, ps);
  (raws.push_back(more.raw()), ...);
  using B = BuildWith<R, sizeof...(Ts) + sizeof...(More), F, Ts...>;
  return Parser<R>(
      core::sequence(std::move(raws), Ref<core::Build>::adopt(new B(std::move(build)))));
}
}  // namespace detail

// p1, then p2, ...: the tuple of their values.
template <class... Ts>
Parser<std::tuple<Ts...>> seq(Parser<Ts>... ps) {
  return detail::sequenceWith([](Ts&&... xs) { return std::tuple<Ts...>(std::move(xs)...); },
                              std::tuple<Parser<Ts>...>(std::move(ps)...));
}

// ---------------------------------------------------------------------------------------
// Precedence.

// Fails when the current precedence exceeds n; otherwise runs p at precedence n.
template <class T>
Parser<T> prec(int n, Parser<T> p) {
  return Parser<T>(core::prec(n, p.raw()));
}
// Runs p at one more than the current precedence.
template <class T>
Parser<T> step(Parser<T> p) {
  return Parser<T>(core::step(p.raw()));
}
// Runs p at precedence 0.
template <class T>
Parser<T> reset(Parser<T> p) {
  return Parser<T>(core::reset(p.raw()));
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

// p enclosed in any number of parentheses (at least one when mandatory). Inside
// parentheses p runs at precedence 0. The parentheses are counted in a loop: p is tried
// after each of the opening ones and must be followed by as many closing ones, so ten
// thousand or a million "(" use no stack. What p gives after each "(" is kept for the run
// (successes and failures alike), and positions known to give nothing are skipped, so
// readers nested inside many parentheses read in time linear in the input.
template <class T>
Parser<T> parens(Parser<T> p, bool mandatory = false) {
  return Parser<T>(core::parens(p.raw(), mandatory, core::copiedOps<T>()));
}

// The list form "[a,b,c]" of elements read by p at precedence 0, in optional parentheses.
// Elements are read in a loop; a long list is read in time proportional to its length.
template <class T>
Parser<std::vector<T>> list(Parser<T> p) {
  return Parser<std::vector<T>>(core::list(p.raw(), core::vectorOpsOf<T>));
}

// ---------------------------------------------------------------------------------------
// Constructors, operators and records.

// "Name a1 ... an": in optional parentheses, at precedence 10, the arguments at 11; a
// constructor without arguments reads at any precedence. The value is build(a1, ..., an);
// add .filter(...) to refuse some values.
template <class F, class... Ts>
auto con(std::string_view name, F build, Parser<Ts>... args) {
  auto body = ident(name).then(detail::sequenceWith(
      std::move(build), std::tuple<Parser<Ts>...>(read::step(std::move(args))...)));
  if constexpr (sizeof...(Ts) == 0)
    return read::parens(std::move(body));
  else
    return read::parens(read::prec(10, std::move(body)));
}

// "a op b" for an infix operator of precedence p: in optional parentheses, both operands
// at p + 1.
template <class F, class A, class B>
auto infix(int p, std::string_view op, F build, Parser<A> lhs, Parser<B> rhs) {
  auto body = detail::sequenceWith(
      std::move(build),
      std::tuple<Parser<A>, Parser<B>>(read::step(std::move(lhs)),
                                       symbol(op).then(read::step(std::move(rhs)))));
  return read::parens(read::prec(p, std::move(body)));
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
Parser<Unit> fieldHead(std::string_view name, bool first);
template <class F, class... Ts, std::size_t... I>
auto recordImpl(std::string_view name, F build, std::index_sequence<I...>,
                const ReadField<Ts>&... fs) {
  auto body = ident(name).then(punc('{')).then(detail::sequenceWith(
      std::move(build),
      std::tuple<Parser<Ts>...>(detail::fieldHead(fs.name, I == 0).then(read::reset(fs.value))...),
      punc('}')));
  return read::parens(read::prec(11, std::move(body)));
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
  return read::toReadS(base::readPrec<T>(), d, s);
}
template <ReadType T>
inline ReadS<std::vector<T>> readList(std::string_view s) {
  return read::toReadS(base::readListPrec<T>(), 0, s);
}
template <ReadType T>
inline ReadS<T> reads(std::string_view s) {
  return base::readsPrec<T>(0, s);
}

namespace read {
// Whether only white space follows pos.
bool atEnd(std::string_view s, std::size_t pos) noexcept;
}  // namespace read

namespace detail {
[[noreturn]] void readNoParse();
[[noreturn]] void readAmbiguousParse();
// Reads the whole of s as a T into res: runs T's parser at precedence 0 and counts the parses
// after which only white space is left, keeping the first. The number of parses found. (One
// sink, straight on the parser: reading a small value is a few dozen nanoseconds, and a sink
// layer more is measurable there.)
template <ReadType T>
std::size_t readWholeInto(std::string_view s, std::optional<T>& res) {
  read::Input in(s);
  std::size_t found = 0;
  base::readPrec<T>().raw().run(in, 0, 0, [&](void* x, std::size_t q) {
    if (read::atEnd(s, q) && found++ == 0) res.emplace(std::move(*static_cast<T*>(x)));
  });
  return found;
}
}  // namespace detail

// The value the whole of s denotes, white space around it allowed; empty when s does not
// parse or parses in more than one way.
template <ReadType T>
std::optional<T> readMaybe(std::string_view s) {
  std::optional<T> res;
  if (detail::readWholeInto<T>(s, res) != 1) return std::nullopt;
  return res;
}

// The value the whole of s denotes, white space around it allowed, read as readMaybe reads
// it; a text that does not parse is the broken contract "base::readOrRaise: no parse", a text that
// parses in more than one way the broken contract "base::readOrRaise: ambiguous parse".
template <ReadType T>
T readOrRaise(std::string_view s) {
  std::optional<T> res;
  const std::size_t found = detail::readWholeInto<T>(s, res);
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

namespace detail {
// Whether X has a lifted reading table: the lifted tables of the types made of other
// containers (base::Compose, base::Product, base::Sum) exist only where their parts' do.
template <class X>
concept HasRead1 = requires {
  sizeof(Read1<X>);
};
}  // namespace detail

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
  return read::toReadS(base::liftReadListPrec<X>(read::fromReadS<A>(std::move(rp)), std::move(rlp)),
                       0, s);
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
    static const base::NoDestroy<read::Parser<T>> p(read::integerLiteral().mapMaybe(
        [](read::IntegerLiteral&& n) { return detail::integerInRange<T>(n); }));
    return *p;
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
    static const base::NoDestroy p(Read1<std::optional<A>>::liftReadPrec(base::readPrec<A>(), {}));
    return *p;
  }
};

// "(a,b)", components at precedence 0.
template <class A, class B>
struct Read2<std::pair<A, B>> {
  static read::Parser<std::pair<A, B>> liftReadPrec2(read::Parser<A> rp1,
                                                     read::Parser<std::vector<A>>,
                                                     read::Parser<B> rp2,
                                                     read::Parser<std::vector<B>>) {
    return read::parens(read::punc('(').then(read::detail::sequenceWith(
        [](A&& a, B&& b) { return std::pair<A, B>(std::move(a), std::move(b)); },
        std::tuple<read::Parser<A>, read::Parser<B>>(
            read::reset(std::move(rp1)), read::punc(',').then(read::reset(std::move(rp2)))),
        read::punc(')'))));
  }
};
// Lifted over the second component; the first reads with its own table.
template <ReadType A, class B>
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
    static const base::NoDestroy p(
        Read2<std::pair<A, B>>::liftReadPrec2(base::readPrec<A>(), {}, base::readPrec<B>(), {}));
    return *p;
  }
};

namespace detail {
template <class... Ts, std::size_t... I>
read::Parser<std::tuple<Ts...>> tupleParser(std::index_sequence<I...>) {
  auto elem = [](auto p, bool first) {
    return first ? read::reset(std::move(p)) : read::punc(',').then(read::reset(std::move(p)));
  };
  return read::parens(read::punc('(').then(read::detail::sequenceWith(
      [](Ts&&... xs) { return std::tuple<Ts...>(std::move(xs)...); },
      std::tuple<read::Parser<Ts>...>(elem(base::readPrec<Ts>(), I == 0)...), read::punc(')'))));
}
}  // namespace detail

// "(a,b,c,...)", components at precedence 0.
template <class... Ts>
  requires(sizeof...(Ts) >= 2 && (ReadType<Ts> && ...))
struct Read<std::tuple<Ts...>> : ReadDefaults<std::tuple<Ts...>> {
  static read::Parser<std::tuple<Ts...>> readPrec() {
    static const base::NoDestroy p(detail::tupleParser<Ts...>(std::index_sequence_for<Ts...>{}));
    return *p;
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
    static const base::NoDestroy p(base::readListPrec<A>());
    return *p;
  }
};

}  // namespace base
