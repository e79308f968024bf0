// Non-generic pieces of base::Vector: failure sites, the record of the places being
// computed on each thread, and the size check of an array allocation.
#include "qxbase/Vector.hpp"

#include <stdexcept>
#include <string>

#include <unistd.h>

#include "qxbase/Error.hpp"
#include "qxbase/Wait.hpp"

namespace base::detail {

void vectorIndexError(const char* operation) {
  raise(std::string(operation) + ": index out of range");
}

void vectorUnwritten(const char* text) { raise(text); }

void vectorSelfDependent() { raise("Vector: an element depends on itself"); }

constinit thread_local const VectorPlaceFrame* vectorTopPlace = nullptr;

const void* vectorPlaceRecordTop() noexcept { return vectorTopPlace; }

namespace {
// A place being computed is held by the thread that has it on its record, or, claimed while
// the process had one thread, by the first thread.
bool placeHeldBy(const Awaited& a, const Sleeper& t) noexcept {
  const auto* array = static_cast<const VectorArrayBase*>(a.what);
  const std::uint8_t s = array->stateOf(a.index) & ~VectorArrayBase::Waited;
  if (s == VectorArrayBase::RunningAlone) return t.firstThread;
  return s == VectorArrayBase::Running &&
         vectorRecordHolds(static_cast<const VectorPlaceFrame*>(t.places), array, a.index);
}
}  // namespace

bool VectorArrayBase::waitPlace(std::size_t k) const noexcept {
  const std::atomic_ref<std::uint8_t> s = state(k);
  const auto computing = [](std::uint8_t v) {
    v &= ~Waited;
    return v == Running || v == RunningAlone;
  };
  if (spinUntil([&] { return !computing(s.load(std::memory_order_acquire)); })) return true;
  const void* place = &states_[k];
  Sleep sleep(Awaited{this, k, &placeHeldBy});
  for (;;) {
    // The epoch is read before the mark is seen or set: the computing thread advances it
    // only after it has replaced the mark, so a wake between the two is not missed.
    const std::uint32_t epoch = parkEpoch(place);
    std::uint8_t v = s.load(std::memory_order_acquire);
    if (!computing(v)) return true;
    if (!(v & Waited) && !s.compare_exchange_weak(v, v | Waited, std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
      continue;
    if (!parkSleep(place, epoch, sleep)) return false;
  }
}

bool vectorOnFirstThread() noexcept { return gettid() == getpid(); }

std::size_t vectorBytes(std::size_t header, std::size_t n, std::size_t place) {
  // Refuse sizes whose bytes would overflow or that no allocator can serve.
  if (n > ((std::size_t(1) << 60) - header) / place) vectorTooLarge();
  return header + n * place;
}

void vectorTooLarge() { throw std::length_error("vector too large"); }

}  // namespace base::detail
