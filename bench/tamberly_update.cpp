// Updates of one shared variable from 1, 2 and 8 threads, side by side with their plain C++
// counterparts:
//   - a reference cell's atomic update (modifyStrict, and modify with the content forced
//     every 1024 updates) against a compare-and-swap loop on
//     std::atomic<std::shared_ptr<const long>>;
//   - a transactional variable's one-variable update (modifyStrict) against a long guarded by
//     a std::mutex;
//   - a transaction moving one unit between two variables against two longs guarded by one
//     global std::mutex.
// Each action is built once and run in the loop, as a program that updates in a loop would.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "Data/Tamberly.hpp"

namespace T = Data::Tamberly;

namespace {

long addOne(const long& x) { return x + 1; }

base::IORef<long> sharedRef(0L);
base::TVar<long> sharedVar(0L);
base::TVar<long> accountA(1000000000L), accountB(0L);

void IORef_modifyStrict(benchmark::State& state) {
  auto update = T::modifyStrict(sharedRef, addOne);
  for (auto _ : state) update.run();
  state.SetItemsProcessed(state.iterations());
}

void IORef_modify_forcedEvery1024(benchmark::State& state) {
  auto update = T::modify(sharedRef, addOne);
  auto read = T::get(sharedRef);
  long k = 0;
  for (auto _ : state) {
    update.run();
    if ((++k & 1023) == 0) benchmark::DoNotOptimize(read.run().force());
  }
  read.run().force();
  state.SetItemsProcessed(state.iterations());
}

std::atomic<std::shared_ptr<const long>> sharedPtr{std::make_shared<const long>(0)};

void AtomicSharedPtr_casLoop(benchmark::State& state) {
  for (auto _ : state) {
    std::shared_ptr<const long> old = sharedPtr.load();
    std::shared_ptr<const long> next;
    do {
      next = std::make_shared<const long>(addOne(*old));
    } while (!sharedPtr.compare_exchange_weak(old, next));
  }
  state.SetItemsProcessed(state.iterations());
}

void TVar_modifyStrict(benchmark::State& state) {
  auto update = T::modifyStrict(sharedVar, addOne);
  for (auto _ : state) update.run();
  state.SetItemsProcessed(state.iterations());
}

std::mutex guard;
long guarded = 0;

void Mutex_update(benchmark::State& state) {
  for (auto _ : state) {
    std::lock_guard<std::mutex> g(guard);
    guarded = addOne(guarded);
  }
  state.SetItemsProcessed(state.iterations());
}

void TVar_transfer(benchmark::State& state) {
  auto transfer = base::atomically(base::STM<base::Unit>([] {
    accountA.write(accountA.read().force() - 1);
    accountB.write(accountB.read().force() + 1);
    return base::unit;
  }));
  for (auto _ : state) transfer.run();
  state.SetItemsProcessed(state.iterations());
}

long plainA = 1000000000L, plainB = 0;

void Mutex_transfer(benchmark::State& state) {
  for (auto _ : state) {
    std::lock_guard<std::mutex> g(guard);
    plainA -= 1;
    plainB += 1;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

#define QX_THREADS(b) BENCHMARK(b)->Threads(1)->Threads(2)->Threads(8)->UseRealTime()
QX_THREADS(IORef_modifyStrict);
QX_THREADS(IORef_modify_forcedEvery1024);
QX_THREADS(AtomicSharedPtr_casLoop);
QX_THREADS(TVar_modifyStrict);
QX_THREADS(Mutex_update);
QX_THREADS(TVar_transfer);
QX_THREADS(Mutex_transfer);

BENCHMARK_MAIN();
