// base::Vector's imap against std::transform over the same int64 elements with the same
// index-aware function, from 10^3 to 10^6 elements. imap defers every application: it
// allocates the result array and marks its places pending (BM_VectorImap); reading every
// result once adds the applications (BM_VectorImapRead). std::transform writes a fresh
// std::vector of the results (BM_Transform).
// map then reading every result into a sum (BM_VectorMapRead) against std::transform into a
// fresh std::vector plus the same sum (BM_TransformSum); then both again with a second thread
// parked for the rest of the program (the *SecondThread rows, registered last: once a second
// thread has started, reference counts and place claims take their atomic path for good).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "qxbase/Vector.hpp"

namespace {

std::int64_t step(std::size_t i, std::int64_t x) { return x * 3 + static_cast<std::int64_t>(i); }

std::vector<std::int64_t> stdInput(std::size_t n) {
  std::vector<std::int64_t> v(n);
  std::iota(v.begin(), v.end(), 7);
  return v;
}

base::Vector<std::int64_t> vectorInput(std::size_t n) {
  auto v = base::Vector<std::int64_t>::fromRange(stdInput(n));
  return v;
}

void BM_VectorImap(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = vectorInput(n);
  for (auto _ : state) {
    auto ys = xs.imap([](std::size_t i, std::int64_t x) { return step(i, x); });
    benchmark::DoNotOptimize(ys.array());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_VectorImapRead(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = vectorInput(n);
  for (auto _ : state) {
    auto ys = xs.imap([](std::size_t i, std::int64_t x) { return step(i, x); });
    std::int64_t sum = 0;
    for (std::int64_t y : ys) sum += y;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_Transform(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = stdInput(n);
  for (auto _ : state) {
    std::vector<std::int64_t> ys(xs.size());
    std::size_t i = 0;
    std::transform(xs.begin(), xs.end(), ys.begin(), [&i](std::int64_t x) { return step(i++, x); });
    benchmark::DoNotOptimize(ys.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

std::int64_t plusOne(std::int64_t x) { return x * 3 + 1; }

void BM_VectorMapRead(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = vectorInput(n);
  for (auto _ : state) {
    auto ys = xs.map([](std::int64_t x) { return plusOne(x); });
    std::int64_t sum = 0;
    for (std::int64_t y : ys) sum += y;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  state.counters["oneThread"] = base::detail::singleThreaded() ? 1 : 0;
}

void BM_TransformSum(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = stdInput(n);
  for (auto _ : state) {
    std::vector<std::int64_t> ys(xs.size());
    std::transform(xs.begin(), xs.end(), ys.begin(), [](std::int64_t x) { return plusOne(x); });
    benchmark::DoNotOptimize(ys.data());
    std::int64_t sum = 0;
    for (std::int64_t y : ys) sum += y;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// A thread that waits until the program ends: from its start on, the process has two threads.
class ParkedThread {
 public:
  ParkedThread()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          wake_.wait(lock, [this] { return done_; });
        }) {}
  ParkedThread(const ParkedThread&) = delete;
  ParkedThread& operator=(const ParkedThread&) = delete;
  ~ParkedThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

void startSecondThread() { static ParkedThread parked; }

void BM_VectorMapReadSecondThread(benchmark::State& state) {
  startSecondThread();
  BM_VectorMapRead(state);
}
void BM_TransformSumSecondThread(benchmark::State& state) {
  startSecondThread();
  BM_TransformSum(state);
}

BENCHMARK(BM_VectorImap)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_VectorImapRead)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_Transform)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_VectorMapRead)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_TransformSum)->RangeMultiplier(10)->Range(1000, 1000000);
// Last: they start the second thread.
BENCHMARK(BM_VectorMapReadSecondThread)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_TransformSumSecondThread)->RangeMultiplier(10)->Range(1000, 1000000);

}  // namespace

BENCHMARK_MAIN();
