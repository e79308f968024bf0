// Slicing, splitting, searching and folds checked against the same operations on
// std::u32string.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Data/Brevetta.hpp"
#include "brevetta/Support.hpp"
#include "support/Property.hpp"

namespace {

using namespace brevetta_test;
namespace I = Data::Brevetta::Internal;

// Checks the text operations against a plain model. Each property draws a random std::u32string,
// builds the same text, runs an operation on both and compares the results, with u32 turning texts
// back into strings. In the model one element is one character, so an operation that confuses
// bytes with characters gives a different answer. takeM and dropM are the model's slices, and
// genPos supplies positions that may lie outside the text.
std::u32string u32(const Brevetta& t) { return charsOf(I::toString(t)); }

// The upper bound is exclusive, so positions run from -2 to n + 2; for three characters that is -2
// to 5, reaching past both ends.
std::int64_t genPos(std::size_t n) {
  return *rc::gen::inRange<std::int64_t>(-2, static_cast<std::int64_t>(n) + 3);
}

// Without the clamp a negative n would turn into a huge size_t and take the whole string instead
// of nothing.
std::u32string takeM(std::int64_t n, const std::u32string& s) {
  return s.substr(0, static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, s.size())));
}
// substr throws when its start is past the end, so the clamp to the size is what makes an
// oversized n give the empty string.
std::u32string dropM(std::int64_t n, const std::u32string& s) {
  return s.substr(static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, s.size())));
}

QX_PROPERTY(BrevettaModel, IndexingAndSlicing) {
  const std::u32string s = *genChars();
  const Brevetta t = text(s);
  const std::int64_t n = genPos(s.size());
  const std::int64_t len = static_cast<std::int64_t>(s.size());
  const bool in = n >= 0 && n < len;
  RC_ASSERT(I::indexMaybe(t, n) == (in ? std::optional(s[n]) : std::nullopt));
  // Counts from the back, with 0 as the last character. The conditional reads s only when n is in
  // range.
  RC_ASSERT(I::indexEndMaybe(t, n) == (in ? std::optional(s[len - 1 - n]) : std::nullopt));
  auto [a, b] = I::splitAt(n, t);
  RC_ASSERT(u32(a) == takeM(n, s));
  RC_ASSERT(u32(b) == dropM(n, s));
  RC_ASSERT(u32(I::take(n, t)) == takeM(n, s));
  RC_ASSERT(u32(I::drop(n, t)) == dropM(n, s));
  auto [c, d] = I::splitAtEnd(n, t);
  // The same cut measured from the front: with five characters and n = 2, k is 3. A negative n
  // gives k = len, and an n beyond the length gives 0.
  const std::int64_t k = len - std::clamp<std::int64_t>(n, 0, len);
  RC_ASSERT(u32(c) == takeM(k, s));
  RC_ASSERT(u32(d) == dropM(k, s));
  RC_ASSERT(u32(I::takeEnd(n, t)) == dropM(k, s));
  RC_ASSERT(u32(I::dropEnd(n, t)) == takeM(k, s));
  // front and back need a non-empty string, and the optionals are dereferenced without a check.
  if (!s.empty()) {
    RC_ASSERT(I::uncons(t)->first == s.front());
    RC_ASSERT(u32(I::uncons(t)->second) == s.substr(1));
    RC_ASSERT(I::unsnoc(t)->second == s.back());
    RC_ASSERT(u32(I::unsnoc(t)->first) == s.substr(0, s.size() - 1));
  }
}

QX_PROPERTY(BrevettaModel, AffixesAndOrder) {
  const std::u32string s = *genChars();
  // Two independent strings rarely share a prefix, so one of the two generators cuts p from s
  // itself to make the matching branches run.
  const std::u32string p = *rc::gen::oneOf(rc::gen::just(takeM(genPos(s.size()), s)), genChars());
  const Brevetta t = text(s), q = text(p);
  const bool pre = s.starts_with(p), suf = s.ends_with(p);
  RC_ASSERT(I::isPrefixOf(q, t) == pre);
  RC_ASSERT(I::isSuffixOf(q, t) == suf);
  RC_ASSERT(I::stripPrefix(q, t).has_value() == pre);
  if (pre) RC_ASSERT(u32(*I::stripPrefix(q, t)) == s.substr(p.size()));
  if (suf) RC_ASSERT(u32(*I::stripSuffix(q, t)) == s.substr(0, s.size() - p.size()));
  // UTF-8 bytes sort in the same order as the code points they encode, so the model can compare
  // char32_t values.
  RC_ASSERT((q <=> t) == (p <=> s));
  RC_ASSERT((q == t) == (p == s));
  RC_ASSERT(u32(I::append(q, t)) == p + s);
}

QX_PROPERTY(BrevettaModel, SearchesAndSplits) {
  const std::u32string s = *genChars();
  const Brevetta t = text(s);
  // The range reaches past 0x800, where encodings grow from two bytes to three. A pivot of 0 makes
  // the predicate false for every character.
  const char32_t pivot = *rc::gen::inRange<char32_t>(0, 0x900);
  const auto p = [pivot](char32_t c) { return c < pivot; };
  const auto it = std::find_if(s.begin(), s.end(), p);
  RC_ASSERT(I::find(p, t) == (it == s.end() ? std::nullopt : std::optional(*it)));
  RC_ASSERT(I::findIndex(p, t) ==
            (it == s.end() ? std::nullopt : std::optional<std::int64_t>(it - s.begin())));
  RC_ASSERT(I::all(p, t) == std::all_of(s.begin(), s.end(), p));
  RC_ASSERT(I::any(p, t) == std::any_of(s.begin(), s.end(), p));

  const std::size_t pre = std::find_if_not(s.begin(), s.end(), p) - s.begin();
  auto [a, b] = I::span(p, t);
  RC_ASSERT(u32(a) == s.substr(0, pre));
  RC_ASSERT(u32(b) == s.substr(pre));
  const std::size_t suf = std::find_if_not(s.rbegin(), s.rend(), p) - s.rbegin();
  auto [c, d] = I::spanEnd(p, t);
  RC_ASSERT(u32(c) == s.substr(0, s.size() - suf));
  RC_ASSERT(u32(d) == s.substr(s.size() - suf));
  // When the predicate holds for the whole string, pre and suf both equal its size and the
  // subtraction would wrap around. Otherwise the two runs cannot overlap.
  const std::u32string around =
      pre == s.size() ? std::u32string() : s.substr(pre, s.size() - suf - pre);
  RC_ASSERT(u32(I::dropAround(p, t)) == around);

  std::u32string kept;
  std::copy_if(s.begin(), s.end(), std::back_inserter(kept), p);
  RC_ASSERT(u32(I::filter(p, t)) == kept);

  // Starting with one empty piece means the empty text splits into one empty piece, and a,,b into
  // a, an empty piece and b.
  std::vector<std::u32string> pieces(1);
  for (char32_t ch : s) {
    if (ch == U',')
      pieces.emplace_back();
    else
      pieces.back().push_back(ch);
  }
  std::vector<std::u32string> got;
  for (const Brevetta& x : I::split([](char32_t ch) { return ch == U','; }, t))
    got.push_back(u32(x));
  RC_ASSERT(got == pieces);
}

QX_PROPERTY(BrevettaModel, FoldsAndBuilding) {
  const std::u32string s = *genChars();
  const Brevetta t = text(s);
  // The result depends on the order of the characters, so a fold that visits them wrongly is
  // noticed. Overflow of the unsigned accumulator wraps and is well defined.
  const auto step = [](std::uint64_t acc, char32_t c) { return acc * 31 + c; };
  std::uint64_t want = 7;
  for (char32_t c : s) want = step(want, c);
  RC_ASSERT(I::foldl(step, std::uint64_t(7), t) == want);
  RC_ASSERT(I::foldr([](char32_t c, const base::Lazy<std::u32string>& r) { return c + *r; },
                     std::u32string(), t) == s);
  RC_ASSERT(u32(I::reverse(t)) == std::u32string(s.rbegin(), s.rend()));
  std::u32string inter;
  for (char32_t c : s) {
    // inter is empty just before the first character, so no separator leads the result.
    if (!inter.empty()) inter.push_back(U'\u00E9');
    inter.push_back(c);
  }
  RC_ASSERT(u32(I::intersperse(U'\u00E9', t)) == inter);
  RC_ASSERT(u32(I::cons(U'x', t)) == U"x" + s);
  RC_ASSERT(u32(I::snoc(t, U'\U0001F600')) == s + U"\U0001F600");
  // Draws -1 to 3; for -1 and 0 the loop does not run and the empty text is expected.
  const int n = *rc::gen::inRange(-1, 4);
  std::u32string rep;
  for (int i = 0; i < n; ++i) rep += s;
  RC_ASSERT(u32(I::replicate(n, t)) == rep);
}

}  // namespace
