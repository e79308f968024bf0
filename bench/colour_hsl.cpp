// HSL and HSV of 10^5 RGB triples of doubles in 0..1 per iteration: the views (hslView,
// hsvView) and the constructors (hsl, hsv) of random hue, saturation and lightness or value.
// Items per second count triples.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Data/Colour/RGBSpace/HSL.hpp"
#include "Data/Colour/RGBSpace/HSV.hpp"

namespace {

namespace HSL = Data::Colour::RGBSpace::HSL;
namespace HSV = Data::Colour::RGBSpace::HSV;
using Data::Colour::RGB::RGB;

constexpr std::size_t count = 100000;

// The triples are generated once, on the first call, and later calls return the same vector, so
// every pass converts identical input.
const std::vector<RGB<double>>& triples() {
  static const std::vector<RGB<double>> v = [] {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<RGB<double>> out(count);
    // Braced initialisers are evaluated left to right, so the seed fixes which draw goes to which
    // channel.
    for (auto& t : out) t = RGB<double>{u(rng), u(rng), u(rng)};
    return out;
  }();
  return v;
}

// Hue in 0..360, the other two in 0..1.
const std::vector<RGB<double>>& cylinders() {
  // RGB serves here only as a holder of three numbers: channelRed carries the hue, channelGreen
  // the saturation, channelBlue the lightness or value. A first draw of 0.25 becomes a hue of 90.
  static const std::vector<RGB<double>> v = [] {
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<RGB<double>> out(count);
    for (auto& t : out) t = RGB<double>{360 * u(rng), u(rng), u(rng)};
    return out;
  }();
  return v;
}

void BM_HslView(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& t : triples()) benchmark::DoNotOptimize(HSL::hslView(t));
  // One iteration covers the whole vector, so 10 iterations count as 1,000,000 triples.
  state.SetItemsProcessed(static_cast<long>(state.iterations() * count));
}
// The unit changes only how times are printed, not the items per second.
BENCHMARK(BM_HslView)->Unit(benchmark::kMillisecond);

void BM_HsvView(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& t : triples()) benchmark::DoNotOptimize(HSV::hsvView(t));
  state.SetItemsProcessed(static_cast<long>(state.iterations() * count));
}
BENCHMARK(BM_HsvView)->Unit(benchmark::kMillisecond);

// The fields go to hsl in the order cylinders() stored them; BM_Hsv reads the same vector, so both
// constructors get identical numbers.
void BM_Hsl(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& t : cylinders())
      benchmark::DoNotOptimize(HSL::hsl(t.channelRed, t.channelGreen, t.channelBlue));
  state.SetItemsProcessed(static_cast<long>(state.iterations() * count));
}
BENCHMARK(BM_Hsl)->Unit(benchmark::kMillisecond);

void BM_Hsv(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& t : cylinders())
      benchmark::DoNotOptimize(HSV::hsv(t.channelRed, t.channelGreen, t.channelBlue));
  state.SetItemsProcessed(static_cast<long>(state.iterations() * count));
}
BENCHMARK(BM_Hsv)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
