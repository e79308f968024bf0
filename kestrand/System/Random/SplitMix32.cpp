#include "System/Random/SplitMix32.hpp"

#include "System/Random/SplitMix/Init.hpp"

namespace System::Random::SplitMix32 {

SMGen initSMGen() {
  const std::uint64_t e = SplitMix::Init::initialSeed();
  return mkSMGen(static_cast<std::uint32_t>(e) ^ static_cast<std::uint32_t>(e >> 32));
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
