// Threads that wait for one another, side by side with the same work under a std::mutex:
// eight threads each make 20,000 strict updates (x + 1) of one shared variable and now and
// then read it, and eight threads make the same increments of a long under a std::mutex.
//   - IORef: modifyForced, which waits for the value it replaced when another thread is still
//     evaluating it (the chain of updates runs across the threads);
//   - TVar: modifyStrictIO, which waits for the variable's lock and tries again when another
//     writer committed first.
// Every thread, the mutex run's too, is pinned to the first `cores` processors this process may
// use, and `busy` threads spin on those same processors the whole time: `cores = 2, busy = 2` is
// a two-core machine that something else keeps busy. Each iteration runs both, one after the
// other, under the same conditions; the time reported is the variable's run (manual time), and
// the counters give the mutex run's time, their ratio, and the slowest run of the variable
// seen. A run that loses an update fails the benchmark.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/STM.hpp"

namespace {

constexpr int workers = 8;
constexpr int perWorker = 20000;

// The first n processors of this process's set.
cpu_set_t firstCores(int n) {
  cpu_set_t all;
  CPU_ZERO(&all);
  sched_getaffinity(0, sizeof all, &all);
  cpu_set_t some;
  CPU_ZERO(&some);
  for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < n; ++c)
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &some);
      ++taken;
    }
  return some;
}

// Runs body(i) on `workers` threads pinned to the given processors, beside `busy` spinning
// threads pinned there too; returns the seconds until every worker is done.
template <class Body>
double runPinned(const cpu_set_t& cores, int busy, Body body) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> spinners;
  for (int i = 0; i < busy; ++i)
    spinners.emplace_back([&] {
      pthread_setaffinity_np(pthread_self(), sizeof cores, &cores);
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> ts;
  for (int i = 0; i < workers; ++i)
    ts.emplace_back([&, i] {
      pthread_setaffinity_np(pthread_self(), sizeof cores, &cores);
      ready.fetch_add(1);
      while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
      body(i);
    });
  while (ready.load() < workers) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  go.store(true, std::memory_order_release);
  for (auto& t : ts) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stop.store(true);
  for (auto& s : spinners) s.join();
  return seconds;
}

long addOne(const long& x) { return x + 1; }

double mutexRun(const cpu_set_t& cores, int busy) {
  std::mutex m;
  long n = 0;
  return runPinned(cores, busy, [&](int) {
    for (int k = 0; k < perWorker; ++k) {
      std::lock_guard<std::mutex> g(m);
      n = addOne(n);
    }
  });
}

// Runs the strict updates of a fresh variable of type Var (holding 0), each worker reading it
// now and then; total gets its final content.
template <class Var, class Update, class Read>
double updatesRun(const cpu_set_t& cores, int busy, long& total, Update update, Read read) {
  Var v(0L);
  const double s = runPinned(cores, busy, [&](int i) {
    for (int k = 0; k < perWorker; ++k) {
      update(v);
      if (k % 1024 == i) benchmark::DoNotOptimize(read(v));
    }
  });
  total = read(v);
  return s;
}

double iorefRun(const cpu_set_t& cores, int busy, long& total) {
  return updatesRun<base::IORef<long>>(
      cores, busy, total, [](const auto& r) { r.modifyForced(addOne); },
      [](const auto& r) { return r.read().force(); });
}

double tvarRun(const cpu_set_t& cores, int busy, long& total) {
  return updatesRun<base::TVar<long>>(
      cores, busy, total, [](const auto& v) { v.modifyStrictIO(addOne); },
      [](const auto& v) { return v.readIO().force(); });
}

template <double (*Run)(const cpu_set_t&, int, long&)>
void sideBySide(benchmark::State& state) {
  const int cores = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                       : static_cast<int>(std::thread::hardware_concurrency());
  const int busy = static_cast<int>(state.range(1));
  const cpu_set_t set = firstCores(cores);
  double slowest = 0, variableTotal = 0, mutexTotal = 0;
  for (auto _ : state) {
    long total = 0;
    const double s = Run(set, busy, total);
    if (total != long{workers} * perWorker) {
      state.SkipWithError("an update was lost");
      break;
    }
    const double m = mutexRun(set, busy);
    state.SetIterationTime(s);
    slowest = std::max(slowest, s);
    variableTotal += s;
    mutexTotal += m;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["mutex_s"] = mutexTotal / n;
  state.counters["ratio"] = variableTotal / mutexTotal;
  state.counters["slowest_s"] = slowest;
  state.counters["cores"] = cores;
  state.counters["busy"] = busy;
}

void IORef_modifyForced(benchmark::State& state) { sideBySide<iorefRun>(state); }
void TVar_modifyStrictIO(benchmark::State& state) { sideBySide<tvarRun>(state); }

// (cores, busy loops): two cores kept busy, two free cores, every core free (0 = all).
void shapes(benchmark::internal::Benchmark* b) {
  b->Args({2, 2})->Args({2, 0})->Args({0, 0})->ArgNames({"cores", "busy"});
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
}

BENCHMARK(IORef_modifyForced)->Apply(shapes);
BENCHMARK(TVar_modifyStrictIO)->Apply(shapes);

}  // namespace

BENCHMARK_MAIN();
