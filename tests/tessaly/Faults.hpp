// Fault injection for the hash map's failure tests, a thin layer over the shared fixture
// (support/Faults.hpp): the copies and moves of the fragile test types are its Copy points and
// the hash and == of the probe keys its Compare points, so they throw faults::Injected; the
// map's own hook fails the nth node allocation (the map's nodes only, not every allocation of
// the thread) with std::bad_alloc. forEachFault runs an operation with a fault at each
// successive opportunity until the operation runs through.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "qxbase/Hash.hpp"
#include "support/Faults.hpp"

namespace tessaly_faults {

// What a fragile copy and a probe throw.
using KeyCopyFailed = faults::Injected;
using KeyProbeFailed = faults::Injected;

// KeyCopy: the copies and moves of the fragile keys and values; NodeAllocation: the map's
// node allocations; KeyProbe: the hash and == of the probe keys.
enum class Fault { KeyCopy, NodeAllocation, KeyProbe };

std::string name(Fault f);
// Arms f to fire at its nth opportunity from now (0: the next).
void arm(Fault f, std::int64_t n);
// Turns f off; true when it was still pending (the operation never reached it).
bool disarm(Fault f);

// One opportunity of the copy countdown (a fragile type's copy or move) and of the probe
// countdown (a probe key's hash or ==): throws when the armed fault is due.
inline void tickCopy() { faults::tick(faults::Point::Copy); }
inline void tickProbe() { faults::tick(faults::Point::Compare); }

// For n = 0, 1, 2, ...: state = prepare() without faults, then act(state) with the fault
// armed at the nth opportunity. A failed act is followed by failed(state); the first act
// that runs through (the fault still pending) by done(state, result), which ends the loop.
// Returns the number of failures injected. The copy and probe faults are the shared
// fixture's driver (faults::forEachFailure) at its Copy and Compare points.
template <class Prepare, class Act, class Failed, class Done>
int forEachFault(Fault f, Prepare prepare, Act act, Failed failed, Done done) {
  if (f == Fault::KeyCopy)
    return faults::forEachFailure(faults::Point::Copy, prepare, act, failed, done);
  if (f == Fault::KeyProbe)
    return faults::forEachFailure(faults::Point::Compare, prepare, act, failed, done);
  for (int n = 0; n < 100000; ++n) {
    SCOPED_TRACE(name(f) + " failure at opportunity " + std::to_string(n));
    auto state = prepare();
    arm(f, n);
    std::optional<decltype(act(state))> result;
    try {
      result.emplace(act(state));
    } catch (const std::bad_alloc&) {
    }
    const bool pending = disarm(f);
    if (!result) {
      EXPECT_FALSE(pending);
      failed(state);
      if (::testing::Test::HasFailure()) return n + 1;
      continue;
    }
    EXPECT_TRUE(pending) << "a fault fired but the operation reported success";
    done(state, *result);
    return n;
  }
  ADD_FAILURE() << "the operation never ran through";
  return 0;
}

// Keys whose hash and == count down the probe fault, their hash chosen by the test. An
// InlineProbe copies as plain bytes, so a map holds its entries inline in their parents; a
// NodeProbe does not (its copy is user-provided), so a map keeps a Leaf node per entry.
struct InlineProbe {
  std::int64_t id = 0;
  std::uint64_t h = 0;
  friend bool operator==(const InlineProbe& a, const InlineProbe& b) {
    tickProbe();
    return a.id == b.id;
  }
};
struct NodeProbe {
  std::int64_t id = 0;
  std::uint64_t h = 0;
  NodeProbe(std::int64_t i, std::uint64_t hv) noexcept : id(i), h(hv) {}
  NodeProbe(const NodeProbe& o) noexcept : id(o.id), h(o.h) {}
  NodeProbe& operator=(const NodeProbe& o) noexcept = default;
  friend bool operator==(const NodeProbe& a, const NodeProbe& b) {
    tickProbe();
    return a.id == b.id;
  }
};

// The hashing of both probe keys: the chosen hash, one opportunity of the probe countdown.
template <class K>
struct ProbeHashing {
  static std::int64_t hashWithSalt(std::int64_t s, const K& k) {
    tickProbe();
    return base::mixWord(s, k.h);
  }
  static std::int64_t hash(const K& k) {
    tickProbe();
    return static_cast<std::int64_t>(k.h);
  }
};

}  // namespace tessaly_faults

template <>
struct base::Hashable<tessaly_faults::InlineProbe>
    : tessaly_faults::ProbeHashing<tessaly_faults::InlineProbe> {};
template <>
struct base::Hashable<tessaly_faults::NodeProbe>
    : tessaly_faults::ProbeHashing<tessaly_faults::NodeProbe> {};
