// Fault injection for the hash map's failure tests: a countdown that makes the copies and
// moves of the fragile test types throw, one that makes a probe key's hash and == throw, and
// the map's own hook that fails the nth node allocation. forEachFault runs an operation with
// a fault at each successive opportunity until the operation runs through.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "qxbase/Hash.hpp"

namespace tessaly_faults {

// What the countdowns throw (a failed node allocation throws std::bad_alloc).
struct KeyCopyFailed {};
struct KeyProbeFailed {};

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
void tickCopy();
void tickProbe();

// For n = 0, 1, 2, ...: state = prepare() without faults, then act(state) with the fault
// armed at the nth opportunity. A failed act is followed by failed(state); the first act
// that runs through (the fault still pending) by done(state, result), which ends the loop.
// Returns the number of failures injected.
template <class Prepare, class Act, class Failed, class Done>
int forEachFault(Fault f, Prepare prepare, Act act, Failed failed, Done done) {
  for (int n = 0; n < 100000; ++n) {
    auto state = prepare();
    arm(f, n);
    bool threw = false;
    std::optional<decltype(act(state))> result;
    try {
      result.emplace(act(state));
    } catch (const KeyCopyFailed&) {
      threw = true;
    } catch (const KeyProbeFailed&) {
      threw = true;
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool pending = disarm(f);
    SCOPED_TRACE(name(f) + " failure at opportunity " + std::to_string(n));
    if (threw) {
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
