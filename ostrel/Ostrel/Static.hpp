// URI literals checked while the program is compiled: "foo:bar"_uri and
// "/a?b"_relativeReference (in namespace Ostrel::literals), and the same as
// staticURI<"foo:bar">() and staticRelativeReference<"/a?b">().
//
// The literal text is a template argument; a consteval function runs the grammar of
// Ostrel/Grammar.hpp (the one parseURI and parseRelativeReference run) over it during
// compilation. A text the rule does not accept stops the compilation: the check calls a
// function that is not constexpr, whose template argument is the message "Invalid URI: " or
// "Invalid relative reference: " followed by the literal text as written, so the compiler's
// diagnostic shows that message. An accepted text yields, at run time, the URI record cut
// from the text along the positions found during compilation: nothing is parsed when the
// program runs, and the record equals the parse of the same text.
//
// Literals stand only where an expression does: C++ has no user-defined literals in
// patterns, types or declarations.
#pragma once

#include <cstddef>
#include <string_view>

#include "Ostrel/Grammar.hpp"
#include "Ostrel/Parse.hpp"
#include "Ostrel/Types.hpp"

namespace Ostrel {

namespace detail {

// A string literal as a template argument: the characters and the terminating NUL.
template <std::size_t N>
struct LiteralText {
  char chars[N]{};

  constexpr LiteralText(const char (&s)[N]) noexcept {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
  constexpr LiteralText() noexcept = default;
  constexpr std::string_view view() const noexcept { return {chars, N - 1}; }
};

// `prefix` followed by `text`, as one literal text.
template <std::size_t P, std::size_t N>
consteval LiteralText<P + N - 1> joinLiteral(const char (&prefix)[P], LiteralText<N> text) {
  LiteralText<P + N - 1> out;
  for (std::size_t i = 0; i + 1 < P; ++i) out.chars[i] = prefix[i];
  for (std::size_t i = 0; i < N; ++i) out.chars[P - 1 + i] = text.chars[i];
  return out;
}

// Not constexpr on purpose: a constant evaluation that reaches a call stops the compilation,
// and the diagnostic names the function with its argument, the message.
template <LiteralText Message>
void uriLiteralRejected() {}

enum class LiteralRule { uri, relativeReference };

// The spans of Text under the rule, or a stopped compilation with the rule's message.
template <LiteralRule Rule, LiteralText Text>
consteval grammar::UriSpans literalSpans() {
  const auto spans = grammar::matchWhole(
      [](std::string_view s, std::size_t i, grammar::UriSpans& out) {
        return Rule == LiteralRule::uri ? grammar::uri(s, i, out) : grammar::relativeRef(s, i, out);
      },
      Text.view());
  if (!spans) {
    if constexpr (Rule == LiteralRule::uri) {
      detail::uriLiteralRejected<detail::joinLiteral("Invalid URI: ", Text)>();
    } else {
      detail::uriLiteralRejected<detail::joinLiteral("Invalid relative reference: ", Text)>();
    }
  }
  return spans.value_or(grammar::UriSpans{});
}

// The record cut from Text (a template parameter object, so its characters live as long as
// the program) along the spans found during compilation.
template <LiteralRule Rule, LiteralText Text>
URI staticRecord() {
  constexpr grammar::UriSpans spans = detail::literalSpans<Rule, Text>();
  return detail::uriFromSpans(Text.view(), spans);
}

}  // namespace detail

// The URI spelled by Text, which must be accepted by parseURI; checked during compilation.
template <detail::LiteralText Text>
URI staticURI() {
  return detail::staticRecord<detail::LiteralRule::uri, Text>();
}
// The same: C++ has a single kind of expression, so the typed and untyped forms coincide.
template <detail::LiteralText Text>
URI staticURI_() {
  return Ostrel::staticURI<Text>();
}

// The relative reference spelled by Text, which must be accepted by parseRelativeReference;
// checked during compilation.
template <detail::LiteralText Text>
URI staticRelativeReference() {
  return detail::staticRecord<detail::LiteralRule::relativeReference, Text>();
}
template <detail::LiteralText Text>
URI staticRelativeReference_() {
  return Ostrel::staticRelativeReference<Text>();
}

inline namespace literals {

// "foo:bar"_uri: staticURI<"foo:bar">().
template <detail::LiteralText Text>
URI operator""_uri() {
  return Ostrel::staticURI<Text>();
}
// "/a"_relativeReference: staticRelativeReference<"/a">().
template <detail::LiteralText Text>
URI operator""_relativeReference() {
  return Ostrel::staticRelativeReference<Text>();
}

}  // namespace literals

}  // namespace Ostrel
