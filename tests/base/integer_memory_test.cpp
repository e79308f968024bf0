// Integers when memory runs out: a failed allocation anywhere in an operation, GMP's own
// scratch space included, reaches the caller as std::bad_alloc with the operands unchanged and
// nothing leaked, and never ends the process. Checked in child processes with a limited
// address space.
#include <gtest/gtest.h>
#include <gmp.h>
#include <rapidcheck.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/NumberSupport.hpp"
#include "qxbase/GmpMemory.hpp"
#include "qxbase/Integer.hpp"
#include "support/MemoryLimit.hpp"
#include "support/Property.hpp"

using base::Integer;
using testsupport::MemoryProbe;
using testsupport::runProbesAndExit;

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

}  // namespace

TEST(IntegerMemory, ResultsBeyondMemoryThrowBadAlloc) {
  if (!testsupport::memoryLimitsApply()) GTEST_SKIP() << "address-space limits do not apply";
  const Integer ten(10);
  const Integer big = Integer(7).pow(3'000'000);  // about 1 MiB of limbs
  const std::uint64_t bits = big.bitLength();
  const auto bigIntact = [&] { return big.bitLength() == bits && big.testBit(0); };
  const std::vector<MemoryProbe> probes = {
      // About 415 MB.
      {"10^1000000000", [&] { return ten.pow(1'000'000'000).signum() > 0; },
       [&] { return ten == 10; }},
      {"big * big", [&] { return (big * big).signum() > 0; }, bigIntact},
      {"big + big", [&] { return (big + big).signum() > 0; }, bigIntact},
  };
  EXPECT_EXIT(runProbesAndExit(512 << 10, probes, testsupport::failsCleanly),
              ::testing::ExitedWithCode(0), "");
}

// Every operation on large operands, under limits from none to enough: it either completes
// with the right result or throws std::bad_alloc having changed and leaked nothing. The
// limits fall at different points of each operation: the result, GMP's scratch space, the
// records of a recoverable call.
TEST(IntegerMemory, EveryOperationFailsCleanlyWhereverMemoryEnds) {
  if (!testsupport::memoryLimitsApply()) GTEST_SKIP() << "address-space limits do not apply";
  const Integer x = Integer(10).pow(200'000) + Integer(123'456'789);  // about 10,400 limbs
  const Integer y = -Integer(7).pow(120'000) - 1;                     // about 5,300 limbs
  const std::string xText = x.toString();
  const std::vector<std::uint8_t> xBytes = x.toMagnitudeBytes();
  struct Case {
    const char* name;
    std::function<Integer()> op;
  };
  const std::vector<Case> cases = {
      {"x * y", [&] { return x * y; }},
      {"x + y", [&] { return x + y; }},
      {"x - y", [&] { return x - y; }},
      {"-x", [&] { return -x; }},
      {"quot", [&] { return x.quot(y); }},
      {"rem", [&] { return x.rem(y); }},
      {"mod", [&] { return x.mod(y); }},
      {"quotRem",
       [&] {
         auto [q, r] = x.quotRem(y);
         return q * 3 + r;
       }},
      {"divMod",
       [&] {
         auto [q, r] = x.divMod(y);
         return q * 3 + r;
       }},
      {"and", [&] { return x & y; }},
      {"xor", [&] { return x ^ y; }},
      {"complement", [&] { return ~y; }},
      {"gcd", [&] { return gcd(x, y); }},
      {"shiftL", [&] { return x.shiftL(100'000); }},
      {"shiftR", [&] { return y.shiftR(1'000); }},
      {"pow", [&] { return y.pow(3); }},
      {"log10Floor", [&] { return Integer(x.log10Floor()); }},
      {"toString", [&] { return Integer(static_cast<std::int64_t>(x.toString().size())); }},
      {"fromString", [&] { return *Integer::fromString(xText); }},
      {"fromMagnitudeBytes", [&] { return Integer::fromMagnitudeBytes(xBytes, true); }},
  };
  std::vector<MemoryProbe> probes;
  for (const Case& c : cases) {
    probes.push_back(
        {c.name, [&c, expected = c.op()] { return c.op() == expected; },
         [&] { return x.toString() == xText && y.bitLength() > 330'000 && y.signum() < 0; }});
  }
  // With nothing to spare every operation fails; with plenty every one completes.
  EXPECT_EXIT(runProbesAndExit(0, probes, testsupport::failsCleanly), ::testing::ExitedWithCode(0),
              "");
  for (std::size_t headroom : {64 << 10, 160 << 10, 256 << 10, 400 << 10, 768 << 10})
    EXPECT_EXIT(runProbesAndExit(headroom, probes, testsupport::completesOrFailsCleanly),
                ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(runProbesAndExit(64 * MiB, probes, testsupport::completes),
              ::testing::ExitedWithCode(0), "");
}

// ---- No GMP heap allocation for moderate operands -------------------------------------------

namespace {

void* (*gmpAllocate)(std::size_t) = nullptr;
void* (*gmpReallocate)(void*, std::size_t, std::size_t) = nullptr;
void (*gmpFree)(void*, std::size_t) = nullptr;
std::size_t gmpRequests = 0;

void* countingAllocate(std::size_t n) {
  if (!base::detail::inRecoverableGmpCall()) ++gmpRequests;
  return gmpAllocate(n);
}
void* countingReallocate(void* p, std::size_t old, std::size_t n) {
  if (!base::detail::inRecoverableGmpCall()) ++gmpRequests;
  return gmpReallocate(p, old, n);
}

// Counts GMP's allocation requests (not its frees) outside recoverable calls while it lives.
struct CountingGmpRequests {
  CountingGmpRequests() {
    mp_get_memory_functions(&gmpAllocate, &gmpReallocate, &gmpFree);
    mp_set_memory_functions(countingAllocate, countingReallocate, gmpFree);
    gmpRequests = 0;
  }
  ~CountingGmpRequests() { mp_set_memory_functions(gmpAllocate, gmpReallocate, gmpFree); }
  CountingGmpRequests(const CountingGmpRequests&) = delete;
  CountingGmpRequests& operator=(const CountingGmpRequests&) = delete;
};

// Values of up to 256 limbs, either sign.
rc::Gen<Integer> genModerate() {
  auto limbs = rc::gen::mapcat(rc::gen::inRange<std::size_t>(1, 257), [](std::size_t n) {
    return rc::gen::container<std::vector<std::uint64_t>>(n, rc::gen::arbitrary<std::uint64_t>());
  });
  return rc::gen::map(rc::gen::pair(std::move(limbs), rc::gen::arbitrary<bool>()),
                      [](const std::pair<std::vector<std::uint64_t>, bool>& p) {
                        return numtest::fromLimbs(p.first, p.second);
                      });
}

}  // namespace

// Every result is sized before GMP is called and GMP's scratch space for such operands is on
// the stack; where GMP does take memory from the heap, the operation is a recoverable call. So
// GMP never asks for memory whose failure it could not report.
QX_PROPERTY(IntegerMemory, ModerateOperandsMakeGmpAllocateNothing) {
  const Integer a = *genModerate();
  const Integer b = *rc::gen::suchThat(genModerate(), [](const Integer& v) { return v.signum(); });
  const std::string text = a.toString();
  const std::vector<std::uint8_t> bytes = a.toMagnitudeBytes();
  const auto shift = *rc::gen::inRange<std::int64_t>(0, 4000);
  CountingGmpRequests counting;
  std::vector<Integer> results = {a + b,
                                  a - b,
                                  a * b,
                                  -a,
                                  a.abs(),
                                  a.quot(b),
                                  a.rem(b),
                                  a.mod(b),
                                  a.div(b),
                                  a & b,
                                  a | b,
                                  a ^ b,
                                  ~a,
                                  gcd(a, b),
                                  a.shiftL(shift),
                                  a.shiftR(shift),
                                  *Integer::fromString(text),
                                  Integer::fromMagnitudeBytes(bytes, false)};
  const auto [q, r] = a.quotRem(b);
  const auto [d, m] = a.divMod(b);
  results.push_back(Integer(a.popCount()));
  const std::string again = a.toString();
  a.withMpz([&](mpz_srcptr z) { results.push_back(Integer::fromMpz(z)); });
  RC_ASSERT(gmpRequests == 0u);
  RC_ASSERT(again == text);
  RC_ASSERT(q * b + r == a);
  RC_ASSERT(d * b + m == a);
}
