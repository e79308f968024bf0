// Compact UTF-8 text: build from characters and literals, check outside bytes, count and walk
// the code points, and call the C helpers directly.
#include <cstdio>
#include <string>

#include "Data/Brevetta.hpp"
#include "cbits/brevetta_utf8.h"

int main() {
  namespace B = Data::Brevetta;
  using namespace Data::Brevetta::literals;
  const B::Brevetta t = B::pack(U"caf\u00E9 \u20AC5 \U0001F600");
  std::printf("%.*s: %lld code points in %zu bytes\n", int(t.size()), t.view().data(),
              static_cast<long long>(B::length(t)), t.size());

  const B::Brevetta lit = "na\u00EFve"_brevetta;  // checked at compile time, static storage
  std::printf("literal is ASCII: %s\n", B::isAscii(lit) ? "yes" : "no");

  const base::ByteString bad("\xC0\x80");
  std::printf("C0 80 as text: %s\n", B::fromByteString(bad) ? "accepted" : "rejected");

  std::printf("code points:");
  for (char32_t c : B::unpack(t)) std::printf(" U+%04X", unsigned(c));
  std::printf("\n");

  const std::size_t ofs = qx_brevetta_index_ofs(t.data(), t.size(), 5);
  std::printf("code point 5 starts at byte %zu\n", ofs);
  return 0;
}
