#include "System/Random/SplitMix.hpp"

#include "System/Random/SplitMix/Init.hpp"

namespace System::Random::SplitMix {

SMGen initSMGen() { return mkSMGen(Init::initialSeed()); }

namespace {

// Created on first use, exactly once even when threads race (the others wait for it).
detail::SharedCell<SMGen, std::uint64_t, splitSMGen>& theSMGen() {
  static detail::SharedCell<SMGen, std::uint64_t, splitSMGen> cell(initSMGen());
  return cell;
}

}  // namespace

SMGen newSMGen() { return theSMGen().split(); }

}  // namespace System::Random::SplitMix
