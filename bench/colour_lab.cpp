// sRGB to CIE L*a*b* (D65 white) of 10^6 colours, side by side with Little CMS. Each
// iteration converts the whole batch: gamma-encoded doubles in 0..1 (and 8-bit components)
// decoded to linear light, taken to XYZ and then to L*a*b*. Little CMS runs its own sRGB
// profile into a Lab profile with the D65 white point, one cmsDoTransform call per batch.
// Items per second count colours.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Data/Colour/CIE.hpp"
#include "Data/Colour/CIE/Illuminant.hpp"
#include "Data/Colour/SRGB.hpp"

namespace {

namespace CIE = Data::Colour::CIE;
namespace SRGB = Data::Colour::SRGB;

constexpr std::size_t count = 1000000;

const std::vector<double>& encoded() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> out(3 * count);
    for (double& x : out) x = u(rng);
    return out;
  }();
  return v;
}

const std::vector<std::uint8_t>& bytes() {
  static const std::vector<std::uint8_t> v = [] {
    std::mt19937_64 rng(8);
    std::vector<std::uint8_t> out(3 * count);
    for (auto& x : out) x = static_cast<std::uint8_t>(rng());
    return out;
  }();
  return v;
}

// Every colour of the batch decoded by decode(i) and converted to L*a*b* relative to D65.
template <class Decode>
void runColour(benchmark::State& st, Decode decode) {
  std::vector<double> out(3 * count);
  const auto white = CIE::Illuminant::d65<double>();
  for (auto _ : st) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto [l, a, b] = CIE::cieLABView(white, decode(i));
      out[3 * i] = l;
      out[3 * i + 1] = a;
      out[3 * i + 2] = b;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * count);
}

void BM_Lab_Colour_double(benchmark::State& st) {
  const auto& in = encoded();
  runColour(st,
            [&in](std::size_t i) { return SRGB::sRGB(in[3 * i], in[3 * i + 1], in[3 * i + 2]); });
}

void BM_Lab_Colour_sRGB24(benchmark::State& st) {
  const auto& in = bytes();
  runColour(st, [&in](std::size_t i) {
    return SRGB::sRGB24<double>(in[3 * i], in[3 * i + 1], in[3 * i + 2]);
  });
}

// A transform from sRGB in the given format to Lab doubles relative to D65.
cmsHTRANSFORM lcmsTransform(cmsUInt32Number inputFormat, cmsUInt32Number flags) {
  cmsCIExyY d65{0.31271, 0.32902, 1.0};
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(&d65);
  cmsHTRANSFORM t =
      cmsCreateTransform(srgb, inputFormat, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, flags);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  return t;
}

template <class In>
void runLcms(benchmark::State& st, const std::vector<In>& in, cmsUInt32Number format,
             cmsUInt32Number flags) {
  std::vector<double> out(3 * count);
  cmsHTRANSFORM t = lcmsTransform(format, flags);
  for (auto _ : st) {
    cmsDoTransform(t, in.data(), out.data(), static_cast<cmsUInt32Number>(count));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  cmsDeleteTransform(t);
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * count);
}

void BM_Lab_LittleCMS_double(benchmark::State& st) { runLcms(st, encoded(), TYPE_RGB_DBL, 0); }
void BM_Lab_LittleCMS_double_noOptimize(benchmark::State& st) {
  runLcms(st, encoded(), TYPE_RGB_DBL, cmsFLAGS_NOOPTIMIZE);
}
void BM_Lab_LittleCMS_sRGB24(benchmark::State& st) { runLcms(st, bytes(), TYPE_RGB_8, 0); }

BENCHMARK(BM_Lab_Colour_double)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lab_LittleCMS_double)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lab_LittleCMS_double_noOptimize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lab_Colour_sRGB24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lab_LittleCMS_sRGB24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
