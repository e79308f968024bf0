// The operations of qxbase that reach its thread-local state on every call, each uncontended,
// for comparing one build of the library with another (the thread-local model, the waiting
// code):
//   - BM_ReleaseListChain: dropping an evaluated List of n cells (every cell's release goes
//     through the thread's release queue); the list is built outside the timed part;
//   - BM_ReleaseMapOfDeferred: dropping a Map of n keys whose values are deferred cells, none
//     forced; BM_ReleaseWideNode: dropping an evaluated cell that holds a std::vector of n
//     evaluated cells (a node far wider than the queue); both built outside the timed part;
//   - BM_ReleaseWideNodeOfComputations: as BM_ReleaseWideNode, with cells never forced whose
//     computations each hold a short std::string (a destructor of its own): every cell waits
//     in the queue, where evaluated cells of a number are freed where they drop;
//   - BM_ReleaseNestedWideNodes: dropping a cell that holds n cells, each holding n evaluated
//     cells (n^2 cells in all);
//   - BM_ReleaseLeftNestedTree: dropping a Tree n levels deep whose every node holds the deeper
//     tree first and a leaf after it (the tree of a left-associative expression): the leaves
//     of the levels above stay pending while the deeper tree is freed;
//   - BM_ReleaseNestedVectors: dropping n levels of Vectors, each holding 300 one-element
//     vectors and then the deeper one (300 pending siblings per level);
//   - BM_ReleaseChainWithLeaves: dropping an unforced chain of n deferred values, each
//     capturing the one before and a deferred leaf of its own (every leaf pending at once);
//   - BM_IORefLongRead, BM_IORefLongWrite, BM_IORefStringRead: IORef<long> read and write
//     (trivially copyable content: the lock stays off the thread's record) and
//     IORef<std::string> read of a short string (the lock is put on the thread's record of
//     held words while the content is copied);
//   - BM_LazyDeferFirstForce: a Lazy made by base::defer and forced the first time;
//   - BM_VectorMapMake, BM_VectorMapFirstReads: a Vector generated with n places and mapped,
//     made alone, and made and then every place of the mapped vector read once (each first
//     read computes the generated place beneath it too); with a second thread alive, every
//     read claims its places on the thread's record;
//   - BM_TVarLongModifyStrictIO: TVar<long> modifyStrictIO with no other writer;
//   - BM_TransactionReadWrite: a transaction that reads two TVar<long> and writes one (the
//     thread's log is taken and given back);
//   - BM_ReadNestedParens, BM_ReadNestedLists: readMaybe of a number in `depth` pairs of
//     parentheses, and of eight levels of lists whose innermost one is in `depth` pairs
//     ([[[[[[[((([1,2,3])))]]]]]]]); the counter gives the reader's steps per read.
// Every row runs twice: first while the process has one thread, then (the /secondThread
// rows, registered after all the others) with a second thread, which the first of them starts
// and which sleeps until the program ends: reference counts then take their atomic path, and
// vector reads claim their places on the record.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Tree.hpp"
#include "qxbase/Vector.hpp"

namespace {

void BM_ReleaseListChain(benchmark::State& state) {
  std::vector<std::int64_t> xs(static_cast<std::size_t>(state.range(0)));
  std::iota(xs.begin(), xs.end(), 0);
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<base::List<std::int64_t>> list(base::List<std::int64_t>::fromVector(xs));
    state.ResumeTiming();
    list.reset();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Drops, in the timed part, what `make` builds outside it.
template <class Make>
void releaseMade(benchmark::State& state, Make make) {
  for (auto _ : state) {
    state.PauseTiming();
    auto made = std::make_optional(make(static_cast<std::size_t>(state.range(0))));
    state.ResumeTiming();
    made.reset();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReleaseMapOfDeferred(benchmark::State& state) {
  releaseMade(state, [](std::size_t n) {
    base::Map<std::int64_t, std::int64_t> m;
    for (std::size_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::int64_t>(i);
      m = m.insertLazy(k, base::defer([k] { return k * 2; }));
    }
    return m;
  });
}

void BM_ReleaseWideNode(benchmark::State& state) {
  releaseMade(state, [](std::size_t n) {
    std::vector<base::Lazy<std::int64_t>> cells;
    for (std::size_t i = 0; i < n; ++i) {
      cells.push_back(base::defer([i] { return static_cast<std::int64_t>(i); }));
      cells.back().force();
    }
    auto node = base::defer([cs = std::move(cells)] { return cs; });
    node.force();
    return node;
  });
}

void BM_ReleaseWideNodeOfComputations(benchmark::State& state) {
  releaseMade(state, [](std::size_t n) {
    std::vector<base::Lazy<std::int64_t>> cells;
    for (std::size_t i = 0; i < n; ++i)
      cells.push_back(base::defer(
          [i, s = std::string("cell")] { return static_cast<std::int64_t>(i + s.size()); }));
    auto node = base::defer([cs = std::move(cells)] { return cs; });
    node.force();
    return node;
  });
}

void BM_ReleaseNestedWideNodes(benchmark::State& state) {
  using Wide = base::Lazy<std::vector<base::Lazy<std::int64_t>>>;
  for (auto _ : state) {
    state.PauseTiming();
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<Wide> outer;
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<base::Lazy<std::int64_t>> cells;
      for (std::size_t i = 0; i < n; ++i) {
        cells.push_back(base::defer([i] { return static_cast<std::int64_t>(i); }));
        cells.back().force();
      }
      outer.push_back(Wide::value(std::move(cells)));
    }
    auto made = std::make_optional(base::defer([os = std::move(outer)] { return os; }));
    made->force();
    state.ResumeTiming();
    made.reset();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_ReleaseLeftNestedTree(benchmark::State& state) {
  releaseMade(state, [](std::size_t n) {
    base::Tree<std::int64_t> t(0);
    for (std::size_t i = 0; i < n; ++i)
      t = base::Tree<std::int64_t>(
          static_cast<std::int64_t>(i),
          base::List<base::Tree<std::int64_t>>::fromVector({t, base::Tree<std::int64_t>(1)}));
    return t;
  });
}

void BM_ReleaseNestedVectors(benchmark::State& state) {
  using V = base::Vector<std::int64_t>;
  struct Level;
  using Levels = base::Vector<Level>;
  struct Level {
    V one;
    Levels deeper;
  };
  releaseMade(state, [](std::size_t n) {
    Levels t;
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<Level> level;
      for (std::int64_t k = 0; k < 300; ++k) level.push_back({V::singleton(k), Levels()});
      level.push_back({V(), std::move(t)});
      t = Levels::fromRange(std::move(level));
    }
    return t;
  });
}

void BM_ReleaseChainWithLeaves(benchmark::State& state) {
  releaseMade(state, [](std::size_t n) {
    base::Lazy<std::int64_t> chain(0);
    for (std::size_t i = 0; i < n; ++i) {
      auto leaf = base::defer([i] { return static_cast<std::int64_t>(i); });
      chain = base::defer([prev = std::move(chain), leaf = std::move(leaf)] {
        return prev.force() + leaf.force();
      });
    }
    return chain;
  });
}

void BM_IORefLongRead(benchmark::State& state) {
  const base::IORef<long> r(41L);
  for (auto _ : state) benchmark::DoNotOptimize(r.read());
}

void BM_IORefLongWrite(benchmark::State& state) {
  const base::IORef<long> r(0L);
  long i = 0;
  for (auto _ : state) r.write(++i);
  benchmark::DoNotOptimize(r.read());
}

void BM_IORefStringRead(benchmark::State& state) {
  const base::IORef<std::string> r(std::string("short"));
  for (auto _ : state) benchmark::DoNotOptimize(r.read());
}

void BM_LazyDeferFirstForce(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    auto v = base::defer([i] { return i + 1; });
    benchmark::DoNotOptimize(v.force());
    ++i;
  }
}

std::int64_t start(std::size_t i) { return static_cast<std::int64_t>(i) * 5 + 1; }
std::int64_t next(std::int64_t x) { return x * 3 + 1; }

base::Vector<std::int64_t> mappedGenerated(std::size_t n) {
  return base::Vector<std::int64_t>::generate(n, [](std::size_t i) { return start(i); })
      .map([](std::int64_t x) { return next(x); });
}

void BM_VectorMapMake(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    auto ys = mappedGenerated(n);
    benchmark::DoNotOptimize(ys.array());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorMapFirstReads(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    auto ys = mappedGenerated(n);
    std::int64_t sum = 0;
    for (std::int64_t y : ys) sum += y;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TVarLongModifyStrictIO(benchmark::State& state) {
  const base::TVar<long> v(0L);
  for (auto _ : state) v.modifyStrictIO([](const long& x) { return x + 1; });
  benchmark::DoNotOptimize(v.readIO().force());
}

void BM_TransactionReadWrite(benchmark::State& state) {
  const base::TVar<long> a(1L), b(2L);
  const auto step = base::atomically(base::STM<base::Unit>([&] {
    b.write(a.read().force() + b.read().force());
    return base::unit;
  }));
  for (auto _ : state) step.run();
  benchmark::DoNotOptimize(b.readIO().force());
}

// The reader's steps per read, as a counter: the same text takes the same steps in every build.
template <class T>
void readNested(benchmark::State& state, const std::string& text) {
  const std::uint64_t before = base::read::detail::readSteps;
  for (auto _ : state) {
    std::optional<T> got = base::readMaybe<T>(text);
    if (!got) {
      state.SkipWithError("the text did not read");
      break;
    }
    benchmark::DoNotOptimize(got);
  }
  const auto steps = static_cast<double>(base::read::detail::readSteps - before);
  state.counters["steps"] = steps / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_ReadNestedParens(benchmark::State& state) {
  const auto depth = static_cast<std::size_t>(state.range(0));
  readNested<std::int64_t>(state, std::string(depth, '(') + "42" + std::string(depth, ')'));
}

// Eight levels of lists, the innermost in depth pairs of parentheses.
void BM_ReadNestedLists(benchmark::State& state) {
  using Ints = std::vector<std::vector<std::vector<std::vector<std::int64_t>>>>;
  using Nested = std::vector<std::vector<std::vector<std::vector<Ints>>>>;
  const auto depth = static_cast<std::size_t>(state.range(0));
  const std::string inner = std::string(depth, '(') + "[1,2,3]" + std::string(depth, ')');
  readNested<Nested>(state, std::string(7, '[') + inner + std::string(7, ']'));
}

// Starts, once, a thread that sleeps until the program ends: from then on the process has two
// threads.
void startSecondThread() {
  static const bool started = [] {
    std::thread([] {
      for (;;) pause();
    }).detach();
    return true;
  }();
  benchmark::DoNotOptimize(started);
}

struct Row {
  const char* name;
  void (*run)(benchmark::State&);
  std::vector<std::int64_t> args;  // one run per argument; none: a single run
};

const std::vector<Row>& rows() {
  static const std::vector<Row> all = {
      {"BM_ReleaseListChain", BM_ReleaseListChain, {1000, 100000, 1000000}},
      {"BM_ReleaseMapOfDeferred", BM_ReleaseMapOfDeferred, {100000, 1000000}},
      {"BM_ReleaseWideNode", BM_ReleaseWideNode, {1000, 100000, 1000000}},
      {"BM_ReleaseWideNodeOfComputations",
       BM_ReleaseWideNodeOfComputations,
       {1000, 100000, 1000000}},
      {"BM_ReleaseNestedWideNodes", BM_ReleaseNestedWideNodes, {1000}},
      {"BM_ReleaseLeftNestedTree", BM_ReleaseLeftNestedTree, {1000000}},
      {"BM_ReleaseNestedVectors", BM_ReleaseNestedVectors, {4000}},
      {"BM_ReleaseChainWithLeaves", BM_ReleaseChainWithLeaves, {1000000}},
      {"BM_IORefLongRead", BM_IORefLongRead, {}},
      {"BM_IORefLongWrite", BM_IORefLongWrite, {}},
      {"BM_IORefStringRead", BM_IORefStringRead, {}},
      {"BM_LazyDeferFirstForce", BM_LazyDeferFirstForce, {}},
      {"BM_VectorMapMake", BM_VectorMapMake, {1000}},
      {"BM_VectorMapFirstReads", BM_VectorMapFirstReads, {1000}},
      {"BM_TVarLongModifyStrictIO", BM_TVarLongModifyStrictIO, {}},
      {"BM_TransactionReadWrite", BM_TransactionReadWrite, {}},
      {"BM_ReadNestedParens", BM_ReadNestedParens, {1, 100}},
      {"BM_ReadNestedLists", BM_ReadNestedLists, {0, 100}},
  };
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  for (const bool second : {false, true})
    for (const Row& r : rows()) {
      const std::string name = std::string(r.name) + (second ? "/secondThread" : "");
      auto* b = benchmark::RegisterBenchmark(name.c_str(), [r, second](benchmark::State& s) {
        if (second) startSecondThread();
        r.run(s);
      });
      for (const std::int64_t a : r.args) b->Arg(a);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
