// Law check of the lifted tables (qxbase/Lifted.hpp), as a RapidCheck property reported as one
// GoogleTest failure (see support/Laws.hpp).
//
//   checkLiftedAgree(gen, sameHash)
//                           with the elements' own ==, <=> and hashWithSalt, liftEq and
//                           liftCompare give the type's == and <=> on drawn values, and
//                           liftHashWithSalt gives equal hashes for equal values (under a
//                           drawn salt) and, unless sameHash is false, the type's hashWithSalt
//                           (the hash map's lifted hash is its own function); liftRnf hands
//                           over as many elements as length counts, where the type is Foldable.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <cstdint>

#include "qxbase/Foldable.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lifted.hpp"
#include "support/Laws.hpp"

namespace testsupport {

template <class X>
void checkLiftedAgree(const rc::Gen<X>& gen, bool sameHash = true) {
  expectProperty("lifted forms agree with ==, <=>, hashWithSalt", [gen, sameHash] {
    const X a = *gen;
    const X b = *gen;
    const auto salt = *rc::gen::arbitrary<std::int64_t>();
    const auto eq = [](const auto& x, const auto& y) { return x == y; };
    const auto cmp = [](const auto& x, const auto& y) { return x <=> y; };
    const auto h = [](std::int64_t s, const auto& x) { return base::hashWithSalt(s, x); };
    RC_ASSERT((base::liftEq(eq, a, b) == (a == b)));
    RC_ASSERT((base::liftEq(eq, a, a)));
    RC_ASSERT((base::liftCompare(cmp, a, b) == (a <=> b)));
    if (a == b)
      RC_ASSERT((base::liftHashWithSalt(h, salt, a) == base::liftHashWithSalt(h, salt, b)));
    if (sameHash) RC_ASSERT((base::liftHashWithSalt(h, salt, a) == base::hashWithSalt(salt, a)));
    if constexpr (base::FoldableType<X>) {
      std::size_t seen = 0;
      base::liftRnf([&seen](const auto&) { ++seen; }, a);
      RC_ASSERT((seen == base::length(a)));
    }
  });
}

}  // namespace testsupport
