#include "System/Random/SplitMix.hpp"

#include "System/Random/SplitMix/Init.hpp"
#include "System/Random/SplitMix/IntegerRange.hpp"

namespace System::Random::SplitMix {

SMGen initSMGen() { return mkSMGen(Init::initialSeed()); }

std::pair<base::Integer, SMGen> nextInteger(const base::Integer& lo, const base::Integer& hi,
                                            SMGen g) {
  return detail::integerInRange<std::uint64_t, SMGen, nextWord64>(lo, hi, g);
}

namespace {

// Created on first use, exactly once even when threads race (the others wait for it).
detail::SharedCell<SMGen, std::uint64_t, splitSMGen>& theSMGen() {
  static detail::SharedCell<SMGen, std::uint64_t, splitSMGen> cell(initSMGen());
  return cell;
}

}  // namespace

SMGen newSMGen() { return theSMGen().split(); }

}  // namespace System::Random::SplitMix

void base::Show<System::Random::SplitMix::SMGen>::showsPrec(
    int d, const System::Random::SplitMix::SMGen& g, std::string& out) {
  base::showCon(d, out, "SMGen", g.seed, g.gamma);
}

base::read::Parser<System::Random::SplitMix::SMGen>
base::Read<System::Random::SplitMix::SMGen>::readPrec() {
  using System::Random::SplitMix::SMGen;
  static const auto p = base::read::con(
                            "SMGen",
                            [](std::uint64_t seed, std::uint64_t gamma) {
                              return SMGen{seed, gamma};
                            },
                            base::readPrec<std::uint64_t>(), base::readPrec<std::uint64_t>())
                            .filter([](const SMGen& g) { return g.gamma % 2 == 1; });
  return p;
}
