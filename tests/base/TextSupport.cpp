// The generators of TextSupport.hpp, compiled once for every test file that draws from them.
#include "base/TextSupport.hpp"

namespace texttest {

rc::Gen<double> genDouble() {
  // bit_cast needs equal widths, hence a 64-bit integer here and a 32-bit one in genFloat.
  return rc::gen::oneOf(rc::gen::arbitrary<double>(),
                        rc::gen::map(rc::gen::arbitrary<std::uint64_t>(),
                                     [](std::uint64_t b) { return std::bit_cast<double>(b); }));
}
rc::Gen<float> genFloat() {
  return rc::gen::oneOf(rc::gen::arbitrary<float>(),
                        rc::gen::map(rc::gen::arbitrary<std::uint32_t>(),
                                     [](std::uint32_t b) { return std::bit_cast<float>(b); }));
}

rc::Gen<char32_t> genChar() {
  return rc::gen::map(rc::gen::oneOf(rc::gen::inRange<std::uint32_t>(0, 0x80),
                                     rc::gen::inRange<std::uint32_t>(0, 0x110000)),
                      [](std::uint32_t c) {
                        // Surrogates move down by 0x800 instead of being redrawn: 0xD800 becomes
                        // 0xD000 and 0xDFFF becomes 0xD7FF, both valid scalars.
                        return static_cast<char32_t>(c >= 0xD800 && c <= 0xDFFF ? c - 0x800 : c);
                      });
}

rc::Gen<std::string> genBytes() {
  // The branch is chosen anew for each byte, so C3 A9 can come out whole or cut short, and ED A0
  // 80 can form a surrogate, which UTF-8 forbids.
  return rc::gen::container<std::string>(rc::gen::oneOf(
      rc::gen::arbitrary<char>(), rc::gen::element<char>('1', '\\', '"', '\'', '&', '\n', '\x01'),
      rc::gen::element<char>('\xc3', '\xa9', '\xed', '\xa0', '\x80', '\xf0', '\x9f')));
}

}  // namespace texttest
