// UUID text codecs side by side with libuuid: parsing the 36-character form and rendering it,
// over a pool of random UUIDs so that no single input is learnt by the branch predictor.
#include <benchmark/benchmark.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Data/Quorvid.hpp"

namespace {

using Data::Quorvid::UUID;
namespace Q = Data::Quorvid::Internal;

constexpr std::size_t poolSize = 1024;

const std::vector<UUID>& pool() {
  static const std::vector<UUID> us = [] {
    std::mt19937_64 rng(42);
    std::vector<UUID> v;
    for (std::size_t i = 0; i < poolSize; ++i) v.push_back(base::uniformM<UUID>(rng));
    return v;
  }();
  return us;
}

// Texts with a mix of lower- and upper-case digits, as a parser meets them.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> ts = [] {
    std::vector<std::string> v;
    std::size_t i = 0;
    for (const UUID& u : pool()) {
      std::string s = Data::Quorvid::toString(u);
      if (++i % 2)
        for (char& c : s) c = static_cast<char>(c >= 'a' ? c - 32 : c);
      v.push_back(std::move(s));
    }
    return v;
  }();
  return ts;
}

void BM_Parse_Quorvid_fromString(benchmark::State& st) {
  const auto& ts = texts();
  std::size_t i = 0;
  for (auto _ : st) {
    auto r = Data::Quorvid::fromString(ts[i++ & (poolSize - 1)]);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Parse_Quorvid_fromString);

void BM_Parse_Quorvid_fromASCIIBytes(benchmark::State& st) {
  std::vector<base::ByteString> bs;
  for (const auto& t : texts()) bs.emplace_back(t);
  std::size_t i = 0;
  for (auto _ : st) {
    auto r = Data::Quorvid::fromASCIIBytes(bs[i++ & (poolSize - 1)]);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Parse_Quorvid_fromASCIIBytes);

void BM_Parse_libuuid_uuid_parse(benchmark::State& st) {
  const auto& ts = texts();
  std::size_t i = 0;
  uuid_t out;
  for (auto _ : st) {
    int r = uuid_parse(ts[i++ & (poolSize - 1)].c_str(), out);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Parse_libuuid_uuid_parse);

// Rendering into a caller's buffer: the like-for-like comparison with uuid_unparse.
void BM_Render_Quorvid_intoBuffer(benchmark::State& st) {
  const auto& us = pool();
  std::size_t i = 0;
  char out[37];
  for (auto _ : st) {
    Q::detail::renderInto(us[i++ & (poolSize - 1)], out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Render_Quorvid_intoBuffer);

// The public rendering into a caller's string whose capacity is kept between calls.
void BM_Render_Quorvid_showsPrec(benchmark::State& st) {
  const auto& us = pool();
  std::size_t i = 0;
  std::string out;
  out.reserve(64);
  for (auto _ : st) {
    out.clear();
    base::showsPrec(0, us[i++ & (poolSize - 1)], out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Render_Quorvid_showsPrec);

// The public renderings, each allocating its result.
void BM_Render_Quorvid_toString(benchmark::State& st) {
  const auto& us = pool();
  std::size_t i = 0;
  for (auto _ : st) {
    std::string s = Data::Quorvid::toString(us[i++ & (poolSize - 1)]);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Render_Quorvid_toString);

void BM_Render_Quorvid_toASCIIBytes(benchmark::State& st) {
  const auto& us = pool();
  std::size_t i = 0;
  for (auto _ : st) {
    base::ByteString s = Data::Quorvid::toASCIIBytes(us[i++ & (poolSize - 1)]);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Render_Quorvid_toASCIIBytes);

void BM_Render_libuuid_uuid_unparse(benchmark::State& st) {
  std::vector<std::array<unsigned char, 16>> raw;
  for (const UUID& u : pool()) {
    const auto [w1, w2] = Data::Quorvid::toWords64(u);
    std::array<unsigned char, 16> b;
    for (int k = 0; k < 8; ++k) {
      b[k] = static_cast<unsigned char>(w1 >> (56 - 8 * k));
      b[8 + k] = static_cast<unsigned char>(w2 >> (56 - 8 * k));
    }
    raw.push_back(b);
  }
  std::size_t i = 0;
  char out[37];
  for (auto _ : st) {
    uuid_unparse_lower(raw[i++ & (poolSize - 1)].data(), out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Render_libuuid_uuid_unparse);

// The word-level operations, for scale: the own hash and ordering by sorting the pool.
void BM_Hash_Quorvid(benchmark::State& st) {
  const auto& us = pool();
  std::size_t i = 0;
  for (auto _ : st) {
    auto h = base::hash(us[i++ & (poolSize - 1)]);
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(BM_Hash_Quorvid);

void BM_Sort_Quorvid_1024(benchmark::State& st) {
  std::vector<UUID> v;
  for (auto _ : st) {
    v = pool();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_Sort_Quorvid_1024);

}  // namespace

BENCHMARK_MAIN();
