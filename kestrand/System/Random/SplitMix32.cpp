#include "System/Random/SplitMix32.hpp"

#include "System/Random/SplitMix/Init.hpp"
#include "System/Random/SplitMix/IntegerRange.hpp"

namespace System::Random::SplitMix32 {

SMGen initSMGen() {
  const std::uint64_t e = SplitMix::Init::initialSeed();
  return mkSMGen(static_cast<std::uint32_t>(e) ^ static_cast<std::uint32_t>(e >> 32));
}

std::pair<base::Integer, SMGen> nextInteger(const base::Integer& lo, const base::Integer& hi,
                                            SMGen g) {
  return detail::integerInRange<std::uint32_t, SMGen, nextWord32>(lo, hi, g);
}

namespace {

// Created on first use, exactly once even when threads race (the others wait for it).
detail::SharedCell<SMGen, std::uint32_t, splitSMGen>& theSMGen() {
  static detail::SharedCell<SMGen, std::uint32_t, splitSMGen> cell(initSMGen());
  return cell;
}

}  // namespace

SMGen newSMGen() { return theSMGen().split(); }

}  // namespace System::Random::SplitMix32

void base::Show<System::Random::SplitMix32::SMGen>::showsPrec(
    int d, const System::Random::SplitMix32::SMGen& g, std::string& out) {
  base::showCon(d, out, "SMGen", g.seed, g.gamma);
}

base::read::Parser<System::Random::SplitMix32::SMGen>
base::Read<System::Random::SplitMix32::SMGen>::readPrec() {
  using System::Random::SplitMix32::SMGen;
  static const auto p = base::read::con(
                            "SMGen",
                            [](std::uint32_t seed, std::uint32_t gamma) {
                              return SMGen{seed, gamma};
                            },
                            base::readPrec<std::uint32_t>(), base::readPrec<std::uint32_t>())
                            .filter([](const SMGen& g) { return g.gamma % 2 == 1; });
  return p;
}
