// Shared helpers of the compact text tests: the bytes of a text and texts from byte lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "Data/Brevetta.hpp"
#include "qxbase/Error.hpp"

namespace brevetta_test {

using Bytes = std::vector<std::uint8_t>;
using Data::Brevetta::Brevetta;

inline Bytes bytesOf(const Brevetta& t) { return Bytes(t.data(), t.data() + t.size()); }

inline base::ShortByteString shortOf(const Bytes& b) {
  return base::ShortByteString(b.data(), b.size());
}

// Scalar values of every encoded length, with a few commas and spaces to split on.
inline rc::Gen<std::u32string> genChars() {
  return rc::gen::container<std::u32string>(rc::gen::weightedOneOf<char32_t>({
      {2, rc::gen::element<char32_t>(U',', U' ', U'a')},
      {4, rc::gen::inRange<char32_t>(0, 0x80)},
      {2, rc::gen::inRange<char32_t>(0x80, 0x800)},
      {2, rc::gen::suchThat(rc::gen::inRange<char32_t>(0x800, 0x10000),
                            [](char32_t c) { return c < 0xD800 || c > 0xDFFF; })},
      {1, rc::gen::inRange<char32_t>(0x10000, 0x110000)},
  }));
}

inline std::u32string charsOf(const base::List<char32_t>& l) {
  std::u32string s;
  for (char32_t c : l) s.push_back(c);
  return s;
}

// The text of the given characters.
inline Brevetta text(std::u32string_view s) { return Data::Brevetta::Internal::fromString(s); }

}  // namespace brevetta_test

namespace brevetta_test {

// A text holding exactly these bytes (unchecked).
inline Brevetta textOf(const Bytes& b) {
  return Data::Brevetta::Internal::fromShortByteStringUnsafe(shortOf(b));
}

// Whether two texts are the same block (no copy was made).
inline bool sameBlock(const Brevetta& a, const Brevetta& b) { return a.data() == b.data(); }

}  // namespace brevetta_test

namespace brevetta_test {

// Runs f and checks that it raises the broken contract `text` at line `line`, columns c0 to
// c0 + 5, of the module `module` (with its source file src/<module with / for .>).
template <class F>
void expectContract(F f, const char* text, const char* module, int line, int c0) {
  std::string file = std::string("src/") + module;
  for (char& ch : file) ch = ch == '.' ? '/' : ch;
  try {
    f();
    ADD_FAILURE() << text;
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), text);
    ASSERT_EQ(e.sites().size(), 1u);
    EXPECT_EQ(e.sites()[0],
              (base::CallSite{"error", "brevetta", module, file, line, c0, line, c0 + 5}));
  }
}

}  // namespace brevetta_test
