/*
 * Holds the bodies that both generators share but the header only declares: raising the
 * empty-bound error, big-integer draws, and the text forms. Each template is instantiated
 * explicitly for the two SMGen types, and other sources link against those instances, so a further
 * generator type needs its own lines here.
 */
#include "System/Random/SplitMix/Common.hpp"

#include "System/Random/SplitMix.hpp"
#include "System/Random/SplitMix/IntegerRange.hpp"
#include "System/Random/SplitMix32.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"

namespace System::Random::detail {

// Only the line varies within a module, the columns being fixed: bitmaskWithRejection32 on the
// 64-bit generator passes 288, giving the span 288:28 to 288:33.
void emptyBound(const char* text, const char* module, const char* file, int line) {
  base::raise(text, base::CallSite{.function = "error",
                                   .package = "kestrand",
                                   .module = module,
                                   .file = file,
                                   .startLine = line,
                                   .startCol = 28,
                                   .endLine = line,
                                   .endCol = 33});
}

template <SplitMixGenerator G>
std::pair<base::Integer, G> nextInteger(const base::Integer& lo, const base::Integer& hi, G g) {
  // One draw must fill exactly one limb, so limb type and draw both take their width from
  // WordOf<G>.
  return integerInRange<WordOf<G>, G, nextNativeWord<G>>(lo, hi, g);
}

template std::pair<base::Integer, SplitMix::SMGen> nextInteger(const base::Integer&,
                                                               const base::Integer&,
                                                               SplitMix::SMGen);
template std::pair<base::Integer, SplitMix32::SMGen> nextInteger(const base::Integer&,
                                                                 const base::Integer&,
                                                                 SplitMix32::SMGen);

}  // namespace System::Random::detail

template <class G>
void base::Show<G, std::enable_if_t<System::Random::detail::SplitMixGenerator<G>>>::showsPrec(
    int d, const G& g, std::string& out) {
  base::showCon(d, out, "SMGen", g.seed, g.gamma);
}

template <class G>
base::read::Parser<G>
base::Read<G, std::enable_if_t<System::Random::detail::SplitMixGenerator<G>>>::readPrec() {
  using W = System::Random::detail::WordOf<G>;
  // Built on the first call for each G, then reused by every later one.
  static const base::NoDestroy p(base::read::con(
                                     "SMGen",
                                     [](W seed, W gamma) {
                                       // Builds the value directly because seedSMGen would set
                                       // gamma's low bit: "SMGen 5 4" must reach the filter with
                                       // gamma 4 and be rejected, not become SMGen 5 5.
                                       return G{seed, gamma};
                                     },
                                     base::readPrec<W>(), base::readPrec<W>())
                                     .filter([](const G& g) { return g.gamma % 2 == 1; }));
  return *p;
}

// The text forms are compiled here once for both generators.
template struct base::Show<System::Random::SplitMix::SMGen>;
template struct base::Show<System::Random::SplitMix32::SMGen>;
template struct base::Read<System::Random::SplitMix::SMGen>;
template struct base::Read<System::Random::SplitMix32::SMGen>;
