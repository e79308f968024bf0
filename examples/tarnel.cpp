// Fixed points: a list layer tied into a recursive list, folded, unfolded and refolded; a
// natural number rendered and read back.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "Tarnel.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

// A list cell: empty, or a value and a slot for the rest.
template <class R>
struct Cell {
  std::optional<std::pair<int, R>> c;
};

template <class R>
struct base::Functor<Cell<R>> : base::FunctorDefaults<Cell<R>> {
  template <class F>
  static auto fmap(F&& f, const Cell<R>& l) {
    using B = std::decay_t<std::invoke_result_t<F&, const R&>>;
    if (!l.c) return Cell<B>{};
    return Cell<B>{std::pair<int, B>(l.c->first, f(l.c->second))};
  }
};

int main() {
  // Grows n, n-1, ..., 1 from a seed; sums a layer whose tail is already summed.
  auto countdown = [](int n) { return n == 0 ? Cell<int>{} : Cell<int>{std::pair(n, n - 1)}; };
  auto sum = [](const Cell<long>& l) { return l.c ? l.c->first + l.c->second : 0L; };
  const auto xs = Tarnel::unfoldFix(countdown, 10);
  std::printf("foldFix sum:  %ld\n", Tarnel::foldFix(sum, xs));
  std::printf("refold sum:   %ld (no layer built)\n", Tarnel::refold(sum, countdown, 10));
  // A million layers fold without recursion.
  std::printf("deep refold:  %ld\n", Tarnel::refold(sum, countdown, 1000000));

  using Nat = Tarnel::Fix<std::optional<base::Hole>>;
  const Nat two{std::optional<Nat>(Nat{std::optional<Nat>(Nat{std::optional<Nat>()})})};
  const std::string text = base::show(two);
  std::printf("two:          %s\n", text.c_str());
  std::printf("reads back:   %s\n", base::readMaybe<Nat>(text) == two ? "yes" : "no");
  const auto mu = Tarnel::muFromFix(two);
  std::printf("as Mu:        %s\n", base::show(mu).c_str());
}
