// The uniform random-value interface: generators and the values drawn from them.
//
// Two kinds of generator:
// - a stateful generator is an object that changes as it is drawn from; its table
//   StatefulGen<S> gives uniformWord64 (and optionally uniformWord32). Every C++ uniform
//   random bit generator whose results cover all 64-bit words (std::mt19937_64, ...) is one
//   through the adapter below: one call of the engine per 64-bit word.
// - a pure generator is an immutable value; its table RandomGen<G> gives genWord64 (the word
//   and the next generator), optionally genWord32, and splitGen (two independent generators).
//   StateGen<G> holds a pure generator and is stateful: each draw replaces the held value by
//   the next generator. It is also a C++ uniform random bit generator, so std:: distributions
//   draw from pure generators through it.
//
// Values are drawn through tables specialised per type: Uniform<T>::uniformM(s) draws a value
// over the whole type, UniformRange<T>::uniformRM({lo, hi}, s) one in a closed range. The
// pure operations random and randomR thread a pure generator through StateGen; randoms and
// randomRs give the endless base::List of such draws. Random<T> may override them (a type
// whose range draw ignores the range).
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>
#include <utility>

#include "qxbase/List.hpp"

namespace base {

// ---------------------------------------------------------------------------------------
// Pure generators

// The table of a pure generator G:
//   static std::pair<std::uint64_t, G> genWord64(const G&);
//   static std::pair<G, G> splitGen(const G&);
// optionally
//   static std::pair<std::uint32_t, G> genWord32(const G&);   (default: low half of genWord64)
template <class G>
struct RandomGen;

template <class G>
concept RandomGenType = std::copyable<G> && requires(const G& g) {
  { RandomGen<G>::genWord64(g) } -> std::same_as<std::pair<std::uint64_t, G>>;
  { RandomGen<G>::splitGen(g) } -> std::same_as<std::pair<G, G>>;
};

template <RandomGenType G>
inline std::pair<std::uint64_t, G> genWord64(const G& g) {
  return RandomGen<G>::genWord64(g);
}

template <RandomGenType G>
inline std::pair<std::uint32_t, G> genWord32(const G& g) {
  if constexpr (requires { RandomGen<G>::genWord32(g); }) {
    return RandomGen<G>::genWord32(g);
  } else {
    auto [w, next] = RandomGen<G>::genWord64(g);
    return {static_cast<std::uint32_t>(w), std::move(next)};
  }
}

template <RandomGenType G>
inline std::pair<G, G> splitGen(const G& g) {
  return RandomGen<G>::splitGen(g);
}

// ---------------------------------------------------------------------------------------
// Stateful generators

// The table of a stateful generator S:
//   static std::uint64_t uniformWord64(S&);
// optionally
//   static std::uint32_t uniformWord32(S&);   (default: low half of uniformWord64)
template <class S>
struct StatefulGen;

// A C++ engine whose every call yields a full, uniformly distributed 64-bit word.
template <class E>
concept Word64Engine = std::uniform_random_bit_generator<E> &&
                       std::same_as<typename E::result_type, std::uint64_t> &&(E::min() == 0) &&
                       (E::max() == std::numeric_limits<std::uint64_t>::max());

template <class S>
concept StatefulGenType = requires(S& s) {
  { StatefulGen<S>::uniformWord64(s) } -> std::same_as<std::uint64_t>;
};

// Any 64-bit engine: one engine call per word.
template <class E>
  requires Word64Engine<E>
struct StatefulGen<E> {
  static std::uint64_t uniformWord64(E& e) { return e(); }
};

template <StatefulGenType S>
inline std::uint64_t uniformWord64(S& s) {
  return StatefulGen<S>::uniformWord64(s);
}

template <StatefulGenType S>
inline std::uint32_t uniformWord32(S& s) {
  if constexpr (requires { StatefulGen<S>::uniformWord32(s); })
    return StatefulGen<S>::uniformWord32(s);
  else
    return static_cast<std::uint32_t>(StatefulGen<S>::uniformWord64(s));
}

// A pure generator threaded through a mutable holder: the state-passing stateful generator.
// It is a C++ uniform random bit generator of 64-bit words as well.
template <RandomGenType G>
class StateGen {
 public:
  using result_type = std::uint64_t;
  static constexpr result_type min() noexcept { return 0; }
  static constexpr result_type max() noexcept { return std::numeric_limits<result_type>::max(); }

  explicit StateGen(G g) : gen_(std::move(g)) {}

  result_type operator()() { return nextWord64(); }
  std::uint64_t nextWord64() {
    auto [w, next] = base::genWord64(gen_);
    gen_ = std::move(next);
    return w;
  }
  std::uint32_t nextWord32() {
    auto [w, next] = base::genWord32(gen_);
    gen_ = std::move(next);
    return w;
  }
  // Hands out an independent generator and keeps the other half.
  G split() {
    auto [keep, out] = base::splitGen(gen_);
    gen_ = std::move(keep);
    return out;
  }

  const G& generator() const& noexcept { return gen_; }
  // Moves the generator out: as safe as G's own move, which may throw.
  G generator() && noexcept(std::is_nothrow_move_constructible_v<G>) { return std::move(gen_); }

 private:
  G gen_;
};

template <class G>
struct StatefulGen<StateGen<G>> {
  static std::uint64_t uniformWord64(StateGen<G>& s) { return s.nextWord64(); }
  static std::uint32_t uniformWord32(StateGen<G>& s) { return s.nextWord32(); }
};

// Runs f on a StateGen holding g; returns f's result and the generator left afterwards.
template <RandomGenType G, class F>
inline auto runStateGen(G g, F&& f) -> std::pair<std::invoke_result_t<F&, StateGen<G>&>, G> {
  StateGen<G> s(std::move(g));
  auto r = f(s);
  return {std::move(r), std::move(s).generator()};
}

// ---------------------------------------------------------------------------------------
// Bounded words by mask and rejection: a uniform word in [0, r], drawing until the masked
// draw is at most r. The mask keeps the bits up to r's highest set bit (computed from r | 1,
// so no shift by the full word width is ever made); each attempt succeeds with probability
// above one half.

template <StatefulGenType S>
inline std::uint64_t uniformWord64Upto(std::uint64_t r, S& s) {
  const std::uint64_t mask = ~std::uint64_t{0} >> std::countl_zero(r | 1);
  for (;;) {
    const std::uint64_t x = base::uniformWord64(s) & mask;
    if (x <= r) return x;
  }
}

template <StatefulGenType S>
inline std::uint32_t uniformWord32Upto(std::uint32_t r, S& s) {
  const std::uint32_t mask = ~std::uint32_t{0} >> std::countl_zero(r | 1u);
  for (;;) {
    const std::uint32_t x = base::uniformWord32(s) & mask;
    if (x <= r) return x;
  }
}

// ---------------------------------------------------------------------------------------
// Values drawn from stateful generators

// Uniform<T>: template <StatefulGenType S> static T uniformM(S&);  over all values of T.
template <class T, class Enable = void>
struct Uniform;

// UniformRange<T>: template <StatefulGenType S> static T uniformRM(const std::pair<T, T>&, S&);
// a value in the closed range between the two bounds, given in either order.
template <class T, class Enable = void>
struct UniformRange;

template <class T, StatefulGenType S>
inline T uniformM(S& s) {
  return Uniform<T>::uniformM(s);
}

template <class T, StatefulGenType S>
inline T uniformRM(const std::pair<T, T>& range, S& s) {
  return UniformRange<T>::uniformRM(range, s);
}

// Integer types drawn as integers (not characters or truth values).
template <class T>
concept UniformInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                         !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                         !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

// An integer of at most 32 bits takes one 32-bit draw, a wider one a 64-bit draw; the value
// is the draw's low bits.
template <UniformInteger T>
struct Uniform<T> {
  template <StatefulGenType S>
  static T uniformM(S& s) {
    if constexpr (sizeof(T) <= 4)
      return static_cast<T>(base::uniformWord32(s));
    else
      return static_cast<T>(base::uniformWord64(s));
  }
};

template <UniformInteger T>
struct UniformRange<T> {
  template <StatefulGenType S>
  static T uniformRM(const std::pair<T, T>& range, S& s) {
    using U = std::make_unsigned_t<T>;
    const auto [lo, hi] =
        range.first <= range.second ? range : std::pair{range.second, range.first};
    const U r = static_cast<U>(static_cast<U>(hi) - static_cast<U>(lo));
    U x;
    if constexpr (sizeof(T) <= 4)
      x = static_cast<U>(base::uniformWord32Upto(r, s));
    else
      x = static_cast<U>(base::uniformWord64Upto(r, s));
    return static_cast<T>(static_cast<U>(static_cast<U>(lo) + x));
  }
};

template <>
struct Uniform<bool> {
  template <StatefulGenType S>
  static bool uniformM(S& s) {
    return (base::uniformWord32(s) & 1u) != 0;
  }
};

template <>
struct UniformRange<bool> {
  template <StatefulGenType S>
  static bool uniformRM(const std::pair<bool, bool>& range, S& s) {
    if (range.first == range.second) return range.first;
    return Uniform<bool>::uniformM(s);
  }
};

// Doubles in [0, 1): the top 53 bits of one 64-bit draw times 2^-53. Floats in [0, 1): the
// top 24 bits of one 32-bit draw times 2^-24.
template <>
struct Uniform<double> {
  template <StatefulGenType S>
  static double uniformM(S& s) {
    return static_cast<double>(base::uniformWord64(s) >> 11) * 0x1.0p-53;
  }
};
template <>
struct Uniform<float> {
  template <StatefulGenType S>
  static float uniformM(S& s) {
    return static_cast<float>(base::uniformWord32(s) >> 8) * 0x1.0p-24f;
  }
};

// A floating value in the closed range: x * hi + (1 - x) * lo for x drawn as above, which
// stays within the bounds and never overflows for finite bounds. Equal bounds give the bound
// without a draw; an infinite bound gives lo + hi (that infinity, or NaN for both infinities
// of opposite signs) after one draw.
template <class T>
  requires std::same_as<T, double> || std::same_as<T, float>
struct UniformRange<T> {
  template <StatefulGenType S>
  static T uniformRM(const std::pair<T, T>& range, S& s) {
    const T lo = range.first, hi = range.second;
    if (lo == hi) return lo;
    const T x = Uniform<T>::uniformM(s);
    if (std::isinf(lo) || std::isinf(hi)) return lo + hi;
    return x * hi + (T(1) - x) * lo;
  }
};

// ---------------------------------------------------------------------------------------
// Pure draws

template <class T, class Enable = void>
struct Random;

namespace detail {
// The endless sequence of draw(g), each from the generator the previous draw left; each cell
// is made when it is first examined, so reading it is a loop and nothing is drawn in advance.
template <class T, class G, class Draw>
List<T> unfoldDraws(G g, Draw draw) {
  return List<T>::defer([g = std::move(g), draw] {
    auto [x, next] = draw(g);
    return List<T>::cons(std::move(x), detail::unfoldDraws<T>(std::move(next), draw));
  });
}
}  // namespace detail

// The default table: random draws Uniform<T>, randomR draws UniformRange<T>, randoms and
// randomRs repeat the type's own random and randomR. A type may specialise Random<T>,
// deriving from RandomDefaults<T> to keep what it does not replace.
template <class T, class Self = Random<T>>
struct RandomDefaults {
  template <RandomGenType G>
  static std::pair<T, G> random(G g) {
    return base::runStateGen(std::move(g), [](StateGen<G>& s) { return Uniform<T>::uniformM(s); });
  }
  template <RandomGenType G>
  static std::pair<T, G> randomR(const std::pair<T, T>& range, G g) {
    return base::runStateGen(std::move(g),
                             [&](StateGen<G>& s) { return UniformRange<T>::uniformRM(range, s); });
  }
  template <RandomGenType G>
  static List<T> randoms(G g) {
    return detail::unfoldDraws<T>(std::move(g), [](const G& h) { return Self::random(h); });
  }
  template <RandomGenType G>
  static List<T> randomRs(const std::pair<T, T>& range, G g) {
    return detail::unfoldDraws<T>(std::move(g),
                                  [range](const G& h) { return Self::randomR(range, h); });
  }
};

template <class T, class Enable>
struct Random : RandomDefaults<T> {};

// A value over the whole type and the generator after the draw.
template <class T, RandomGenType G>
inline std::pair<T, G> random(G g) {
  return Random<T>::random(std::move(g));
}

// A value in the closed range and the generator after the draw.
template <class T, RandomGenType G>
inline std::pair<T, G> randomR(const std::pair<T, T>& range, G g) {
  return Random<T>::randomR(range, std::move(g));
}

// The endless sequence of values over the whole type, each drawn from the generator the
// previous draw left; produced as it is read.
template <class T, RandomGenType G>
inline List<T> randoms(G g) {
  return Random<T>::randoms(std::move(g));
}

// The same for values in the closed range.
template <class T, RandomGenType G>
inline List<T> randomRs(const std::pair<T, T>& range, G g) {
  return Random<T>::randomRs(range, std::move(g));
}

}  // namespace base
