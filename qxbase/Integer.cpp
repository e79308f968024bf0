#include "qxbase/Integer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "qxbase/Error.hpp"
#include "qxbase/GmpMemory.hpp"

static_assert(sizeof(long) == 8 && sizeof(mp_limb_t) == 8, "GMP longs and limbs are 64-bit here");

namespace base {

namespace detail {

void freeIntegerBig(IntegerBig* p) noexcept {
  if (!p->inlineLimbs) mpz_clear(p->z);
  p->~IntegerBig();
  ::operator delete(p);
}

double roundToBinary(std::uint64_t top, bool sticky, std::int64_t exp2, bool negative,
                     BinaryFormat fmt) noexcept {
  const double sign = negative ? -1.0 : 1.0;
  const std::int64_t lead = exp2 + 63;  // exponent of the leading bit
  if (lead > fmt.maxExp) return sign * std::numeric_limits<double>::infinity();
  // Below the normal range the format keeps fewer digits: its quantum stays 2^(minExp-p+1).
  const std::int64_t keep =
      lead >= fmt.minExp ? fmt.precision : fmt.precision - (fmt.minExp - lead);
  if (keep < 0) return sign * 0.0;  // below half the smallest subnormal
  const int drop = 64 - static_cast<int>(keep);
  std::uint64_t mant, rest, half;
  if (drop == 64) {
    mant = 0;
    rest = top;
    half = std::uint64_t{1} << 63;
  } else {
    mant = top >> drop;
    rest = top & ((std::uint64_t{1} << drop) - 1);
    half = std::uint64_t{1} << (drop - 1);
  }
  if (rest > half || (rest == half && (sticky || (mant & 1)))) ++mant;
  // Rounding up may carry into a new leading bit, which may leave the finite range.
  if (keep == fmt.precision && mant == (std::uint64_t{1} << fmt.precision) && lead + 1 > fmt.maxExp)
    return sign * std::numeric_limits<double>::infinity();
  return sign * std::ldexp(static_cast<double>(mant), static_cast<int>(exp2 + drop));
}

}  // namespace detail

// The out-of-line half of Integer: everything that talks to GMP.
//
// Memory: every result node is allocated here, before GMP is called, with room for the
// result wherever its size is known from the operands' sizes (the node and its limbs in one
// allocation), so that running out of memory there is an ordinary std::bad_alloc. GMP then
// allocates only scratch space, which for operands of at most stackLimbs limbs it takes from
// the stack. Operations on larger operands, and the few whose result size only GMP knows, run
// as recoverable calls (qxbase/GmpMemory.hpp): a failed allocation inside GMP comes back as
// std::bad_alloc with everything GMP had allocated released.
struct IntegerOps {
  // A read-only GMP view of any Integer; inline values are viewed without allocation.
  struct View {
    mp_limb_t limb;
    mpz_t tmp;
    mpz_srcptr p;
    explicit View(const Integer& x)
        : p(x.big_ ? static_cast<mpz_srcptr>(x.big_->z) : x.smallView(tmp, limb)) {}
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    std::size_t limbs() const noexcept { return mpz_size(p); }
  };

  [[noreturn]] static void tooLarge() {
    throw std::length_error("base::Integer: value too large (more than Integer::maxBits bits)");
  }
  static void checkBits(std::uint64_t bits) {
    if (bits > Integer::maxBits) tooLarge();
  }

  // GMP's scratch space for operands of at most this many limbs is below its 32 KB threshold
  // for stack allocation: with the result sized beforehand, such an operation makes no heap
  // allocation inside GMP.
  static constexpr std::size_t stackLimbs = 256;
  // Conversions between limbs and digits take their table of powers from the heap from about
  // 20 limbs on (the exact point depends on the processor).
  static constexpr std::size_t conversionStackLimbs = 16;

  // Runs f (GMP calls only) whose operands and result have at most `limbs` limbs: directly
  // when GMP needs no heap space (below `stack` limbs), else as a recoverable call.
  template <class F>
  static void run(std::size_t limbs, F&& f, std::size_t stack = stackLimbs) {
    if (limbs <= stack)
      f();
    else
      detail::gmpRecoverably(f);
  }

  // A result node, owned (and freed on any failure) until adopted.
  class Node {
   public:
    explicit Node(detail::IntegerBig* n) noexcept : n_(n) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() {
      if (n_) detail::freeIntegerBig(n_);
    }
    mpz_ptr z() const noexcept { return n_->z; }
    Integer adopt() { return IntegerOps::adopt(std::exchange(n_, nullptr)); }
    // After a failed recoverable call that initialised this node's limbs: they were released
    // with everything else GMP allocated during the call.
    void limbsReleased() noexcept { n_->inlineLimbs = true; }

   private:
    detail::IntegerBig* n_;
  };

  // A node whose limbs GMP allocates and grows (none yet).
  static detail::IntegerBig* fresh() {
    auto* n = new (::operator new(sizeof(detail::IntegerBig))) detail::IntegerBig;
    mpz_init(n->z);
    return n;
  }
  // A node with room for `limbs` limbs in the same allocation. Only for operations whose
  // result is known to fit: GMP must never have to grow these limbs.
  static detail::IntegerBig* freshWithRoom(std::size_t limbs) {
    static_assert(sizeof(detail::IntegerBig) % alignof(mp_limb_t) == 0);
    limbs = std::max<std::size_t>(limbs, 1);
    void* mem = ::operator new(sizeof(detail::IntegerBig) + limbs * sizeof(mp_limb_t));
    auto* n = new (mem) detail::IntegerBig;
    n->inlineLimbs = true;
    n->z->_mp_alloc = static_cast<int>(limbs);
    n->z->_mp_size = 0;
    n->z->_mp_d =
        reinterpret_cast<mp_limb_t*>(static_cast<char*>(mem) + sizeof(detail::IntegerBig));
    return n;
  }
  // Takes a freshly computed node: a value that fits 64 bits goes inline and the node is
  // freed; a value beyond maxBits is refused.
  static Integer adopt(detail::IntegerBig* n) {
    Integer r;
    const std::size_t size = mpz_size(n->z);
    const std::uint64_t low = size == 0 ? 0 : mpz_getlimbn(n->z, 0);
    const bool negative = mpz_sgn(n->z) < 0;
    if (size <= 1 && low <= static_cast<std::uint64_t>(INT64_MAX) + negative) {
      r.small_ = static_cast<std::int64_t>(negative ? 0 - low : low);
      detail::freeIntegerBig(n);
    } else if (mpz_size(n->z) > Integer::maxBits / GMP_NUMB_BITS &&
               detail::mpzBitLength(n->z) > Integer::maxBits) {
      detail::freeIntegerBig(n);
      tooLarge();
    } else {
      r.big_ = n;
    }
    return r;
  }

  // op(result) into a node with room for `room` limbs that the result never exceeds; `work`
  // is the size of the largest operand in limbs, `stack` as for run. The node is freed if
  // anything fails.
  template <class F>
  static Integer sized(std::size_t room, std::size_t work, F&& op, std::size_t stack = stackLimbs) {
    detail::IntegerBig* n = freshWithRoom(room);
    if (std::max(room, work) <= stack) {
      op(n->z);  // GMP calls only: nothing throws
      return adopt(n);
    }
    return sizedLarge(n, op);
  }
  template <class F>
  [[gnu::noinline]] static Integer sizedLarge(detail::IntegerBig* n, const F& op) {
    Node owner(n);
    detail::gmpRecoverably([&] { op(owner.z()); });
    return owner.adopt();
  }
  // op(result) for a result of about `room` limbs or fewer whose exact bound is GMP's own
  // business: the limbs are GMP's (allocated with that room first), so GMP may grow them.
  // `recover` makes it a recoverable call whatever the size.
  template <class F>
  static Integer unsized(std::size_t room, F&& op, bool recover = false) {
    Node n(fresh());
    room = std::max<std::size_t>(room, 1);
    if (room <= stackLimbs && !recover) {
      void* limbs = std::malloc(room * sizeof(mp_limb_t));  // what GMP's allocation uses
      if (!limbs) throw std::bad_alloc();
      n.z()->_mp_d = static_cast<mp_limb_t*>(limbs);
      n.z()->_mp_alloc = static_cast<int>(room);
      op(n.z());
    } else {
      auto body = [&] {
        mpz_realloc2(n.z(), static_cast<mp_bitcnt_t>(room) * GMP_NUMB_BITS);
        op(n.z());
      };
      if (!detail::runGmpRecoverably([](void* c) { (*static_cast<decltype(body)*>(c))(); },
                                     &body)) {
        n.limbsReleased();
        throw std::bad_alloc();
      }
    }
    return n.adopt();
  }
  using BinaryOp = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);
  // op(result, a, b) for a result of at most room(|a| limbs, |b| limbs) limbs (the common
  // arithmetic: the direct path is kept free of anything but the call).
  template <class Room>
  static Integer binarySized(const Integer& a, const Integer& b, BinaryOp op, Room room) {
    View va(a), vb(b);
    const std::size_t x = va.limbs(), y = vb.limbs(), r = room(x, y);
    detail::IntegerBig* n = freshWithRoom(r);
    if (std::max({r, x, y}) <= stackLimbs) {
      op(n->z, va.p, vb.p);  // GMP only: nothing throws
      return adopt(n);
    }
    return binaryLarge(n, op, va.p, vb.p);
  }
  [[gnu::noinline]] static Integer binaryLarge(detail::IntegerBig* n, BinaryOp op, mpz_srcptr a,
                                               mpz_srcptr b) {
    return sizedLarge(n, [&](mpz_ptr r) { op(r, a, b); });
  }
  template <class F, class Room>
  static Integer binaryUnsized(const Integer& a, const Integer& b, F op, Room room) {
    View va(a), vb(b);
    return unsized(room(va.limbs(), vb.limbs()), [&](mpz_ptr r) { op(r, va.p, vb.p); });
  }
  static std::size_t sumRoom(std::size_t x, std::size_t y) { return std::max(x, y) + 1; }
  static std::size_t productRoom(std::size_t x, std::size_t y) { return x + y; }
  static std::size_t largerRoom(std::size_t x, std::size_t y) { return std::max(x, y); }
  // Truncated division: the quotient has at most |a| - |b| + 1 limbs, the remainder at most
  // |b|. Flooring adds one to the quotient's magnitude and the divisor to the remainder: one
  // limb more for each.
  static std::size_t quotientRoom(std::size_t x, std::size_t y) { return x >= y ? x - y + 1 : 1; }
  static std::size_t remainderRoom(std::size_t, std::size_t y) { return y; }
  static std::size_t flooredQuotientRoom(std::size_t x, std::size_t y) {
    return quotientRoom(x, y) + 1;
  }
  static std::size_t modulusRoom(std::size_t, std::size_t y) { return y + 1; }
  // Two results: both nodes are made before GMP is called, and each is freed if anything
  // after it fails.
  template <class F, class QRoom, class RRoom>
  static std::pair<Integer, Integer> binary2(const Integer& a, const Integer& b, F op, QRoom qRoom,
                                             RRoom rRoom) {
    View va(a), vb(b);
    const std::size_t x = va.limbs(), y = vb.limbs();
    Node q(freshWithRoom(qRoom(x, y)));
    Node r(freshWithRoom(rRoom(x, y)));
    run(std::max(x, y) + 1, [&] { op(q.z(), r.z(), va.p, vb.p); });
    Integer iq = q.adopt();
    Integer ir = r.adopt();
    return {std::move(iq), std::move(ir)};
  }
  static void checkDivisor(const Integer& b) {
    if (b.signum() == 0) divideByZero();
  }
};

using Ops = IntegerOps;

detail::IntegerBig* Integer::bigFromUnsigned(std::uint64_t v) {
  auto* n = Ops::freshWithRoom(1);
  mpz_set_ui(n->z, v);
  return n;
}

Integer Integer::addSlow(const Integer& a, const Integer& b) {
  return Ops::binarySized(a, b, mpz_add, Ops::sumRoom);
}
Integer Integer::subSlow(const Integer& a, const Integer& b) {
  return Ops::binarySized(a, b, mpz_sub, Ops::sumRoom);
}

Integer Integer::mulSlow(const Integer& a, const Integer& b) {
  Ops::checkBits(a.bitLength() + b.bitLength());
  return Ops::binarySized(a, b, mpz_mul, Ops::productRoom);
}

Integer Integer::negSlow(const Integer& a) {
  Ops::View v(a);
  return Ops::sized(v.limbs(), 0, [&](mpz_ptr r) { mpz_neg(r, v.p); });
}
Integer Integer::absSlow(const Integer& a) {
  Ops::View v(a);
  return Ops::sized(v.limbs(), 0, [&](mpz_ptr r) { mpz_abs(r, v.p); });
}

Integer Integer::quotSlow(const Integer& a, const Integer& b) {
  Ops::checkDivisor(b);
  return Ops::binarySized(a, b, mpz_tdiv_q, Ops::quotientRoom);
}
Integer Integer::remSlow(const Integer& a, const Integer& b) {
  Ops::checkDivisor(b);
  return Ops::binarySized(a, b, mpz_tdiv_r, Ops::remainderRoom);
}
std::pair<Integer, Integer> Integer::quotRemSlow(const Integer& a, const Integer& b) {
  Ops::checkDivisor(b);
  return Ops::binary2(a, b, mpz_tdiv_qr, Ops::quotientRoom, Ops::remainderRoom);
}
Integer Integer::modSlow(const Integer& a, const Integer& b) {
  Ops::checkDivisor(b);
  return Ops::binarySized(a, b, mpz_fdiv_r, Ops::modulusRoom);
}
std::pair<Integer, Integer> Integer::divModSlow(const Integer& a, const Integer& b) {
  Ops::checkDivisor(b);
  return Ops::binary2(a, b, mpz_fdiv_qr, Ops::flooredQuotientRoom, Ops::modulusRoom);
}

int Integer::compareSlow(const Integer& a, const Integer& b) noexcept {
  Ops::View va(a), vb(b);
  return mpz_cmp(va.p, vb.p);
}
int Integer::compareUnsigned(const Integer& a, std::uint64_t b) noexcept {
  return mpz_cmp_ui(Ops::View(a).p, b);
}

Integer Integer::bitSlow(const Integer& a, const Integer& b, char op) {
  switch (op) {
    case '&':
      return Ops::binaryUnsized(a, b, mpz_and, Ops::sumRoom);
    case '|':
      return Ops::binaryUnsized(a, b, mpz_ior, Ops::sumRoom);
    default:
      return Ops::binaryUnsized(a, b, mpz_xor, Ops::sumRoom);
  }
}
Integer Integer::complementSlow(const Integer& a) {
  Ops::View v(a);
  return Ops::unsized(v.limbs() + 1, [&](mpz_ptr r) { mpz_com(r, v.p); });
}

std::int64_t Integer::popCount() const noexcept {
  if (!big_) {
    return small_ >= 0
               ? std::popcount(static_cast<std::uint64_t>(small_))
               : -static_cast<std::int64_t>(std::popcount(static_cast<std::uint64_t>(~small_)));
  }
  if (mpz_sgn(big_->z) > 0) return static_cast<std::int64_t>(mpz_popcount(big_->z));
  // ~v = -v - 1 = |v| - 1 for a negative v; its one bits are the zero bits of v. Subtracting
  // one from |v| clears its lowest one bit and sets the t zero bits below it.
  const auto ones =
      static_cast<std::int64_t>(mpn_popcount(mpz_limbs_read(big_->z), mpz_size(big_->z)));
  const auto t = static_cast<std::int64_t>(mpz_scan1(big_->z, 0));
  return -(ones - 1 + t);
}

Integer Integer::shiftL(std::int64_t n) const {
  if (n < 0) overflowError();
  if (n == 0 || signum() == 0) return *this;
  if (!big_ && n < 63) {
    const std::int64_t r = static_cast<std::int64_t>(static_cast<std::uint64_t>(small_) << n);
    if ((r >> n) == small_) return Integer(r);
  }
  Ops::checkBits(bitLength() + static_cast<std::uint64_t>(n));
  Ops::View v(*this);
  return Ops::sized(v.limbs() + static_cast<std::size_t>(n) / GMP_NUMB_BITS + 1, 0,
                    [&](mpz_ptr r) { mpz_mul_2exp(r, v.p, static_cast<mp_bitcnt_t>(n)); });
}

Integer Integer::shiftR(std::int64_t n) const {
  if (n < 0) overflowError();
  if (!big_) return Integer(n >= 63 ? (small_ < 0 ? -1 : 0) : small_ >> n);
  if (static_cast<std::uint64_t>(n) >= bitLength()) return Integer(mpz_sgn(big_->z) < 0 ? -1 : 0);
  // Rounding toward negative infinity may carry into one more limb.
  const std::size_t size = mpz_size(big_->z),
                    dropped = static_cast<std::uint64_t>(n) / GMP_NUMB_BITS;
  return Ops::sized(size - dropped + 1, size,
                    [&](mpz_ptr r) { mpz_fdiv_q_2exp(r, big_->z, static_cast<mp_bitcnt_t>(n)); });
}

std::uint64_t Integer::lowWordSlow() const noexcept {
  const std::uint64_t low = mpz_getlimbn(big_->z, 0);
  return mpz_sgn(big_->z) < 0 ? 0 - low : low;
}

double Integer::toDoubleSlow(detail::BinaryFormat fmt) const noexcept {
  Ops::View v(*this);
  const std::uint64_t n = detail::mpzBitLength(v.p);
  const bool negative = mpz_sgn(v.p) < 0;
  if (n <= 64) {
    const std::uint64_t mag = mpz_getlimbn(v.p, 0);
    return detail::roundToBinary(mag << (64 - n), false, static_cast<std::int64_t>(n) - 64,
                                 negative, fmt);
  }
  // The 64 leading bits of the magnitude, and whether any bit below them is set.
  const mp_limb_t* limbs = mpz_limbs_read(v.p);
  const std::uint64_t k = n - 64;
  const std::uint64_t li = k / 64, off = k % 64;
  std::uint64_t top = limbs[li] >> off;
  if (off != 0) top |= limbs[li + 1] << (64 - off);
  bool sticky = off != 0 && (limbs[li] & ((std::uint64_t{1} << off) - 1)) != 0;
  for (std::uint64_t i = 0; i < li && !sticky; ++i) sticky = limbs[i] != 0;
  return detail::roundToBinary(top, sticky, static_cast<std::int64_t>(k), negative, fmt);
}

Integer Integer::fromDouble(double d) {
  if (!std::isfinite(d)) raise("base::Integer::fromDouble: argument not finite");
  if (std::fabs(d) < 9223372036854775808.0) return Integer(static_cast<std::int64_t>(d));
  int e = 0;
  const double m = std::frexp(d, &e);  // d = m * 2^e with 0.5 <= |m| < 1 and e > 63
  const auto mant = static_cast<std::int64_t>(std::ldexp(m, 53));
  return Integer(mant).shiftL(e - 53);
}

Integer Integer::pow(std::int64_t exponent) const {
  if (exponent < 0) raise("base::Integer::pow: negative exponent");
  if (exponent == 0) return Integer(1);
  if (!big_ && small_ >= -1 && small_ <= 1)
    return (small_ == -1 && (exponent & 1) == 0) ? Integer(1) : *this;
  // The result has about exponent * log2|x| bits; refuse what cannot be held before GMP
  // tries (and aborts). |x| >= 2, so the exponent itself bounds the bits from below.
  if (static_cast<std::uint64_t>(exponent) > maxBits) Ops::tooLarge();
  double log2x;
  {
    Ops::View v(*this);
    signed long e2 = 0;
    const double m = mpz_get_d_2exp(&e2, v.p);
    log2x = static_cast<double>(e2) + std::log2(std::fabs(m));
  }
  const double estimate = static_cast<double>(exponent) * log2x;
  if (estimate > static_cast<double>(maxBits) + 1) Ops::tooLarge();
  if (estimate < 62) {
    // Small results by repeated squaring in machine words.
    std::int64_t result = 1, b = small_;
    std::int64_t e = exponent;
    bool overflow = false;
    while (true) {
      if (e & 1) overflow |= __builtin_mul_overflow(result, b, &result);
      e >>= 1;
      if (e == 0 || overflow) break;
      overflow |= __builtin_mul_overflow(b, b, &b);
    }
    if (!overflow) return Integer(result);
  }
  // GMP sizes the result itself (its estimate may exceed this one by a few limbs) and needs
  // scratch space of about the result's size: a recoverable call whatever the size.
  Ops::View v(*this);
  return Ops::unsized(
      static_cast<std::size_t>(estimate) / GMP_NUMB_BITS + 2,
      [&](mpz_ptr r) { mpz_pow_ui(r, v.p, static_cast<unsigned long>(exponent)); }, true);
}

namespace {

constexpr std::uint64_t pow10u64[20] = {1ULL,
                                        10ULL,
                                        100ULL,
                                        1000ULL,
                                        10000ULL,
                                        100000ULL,
                                        1000000ULL,
                                        10000000ULL,
                                        100000000ULL,
                                        1000000000ULL,
                                        10000000000ULL,
                                        100000000000ULL,
                                        1000000000000ULL,
                                        10000000000000ULL,
                                        100000000000000ULL,
                                        1000000000000000ULL,
                                        10000000000000000ULL,
                                        100000000000000000ULL,
                                        1000000000000000000ULL,
                                        10000000000000000000ULL};

// floor(log10(2) * 2^64): log10(2) lies strictly between C / 2^64 and (C + 1) / 2^64.
constexpr std::uint64_t log10Of2Fixed = 5553023288523357132ULL;

}  // namespace

std::int64_t Integer::log10Floor() const {
  if (signum() <= 0) raise("base::Integer::log10Floor: argument not positive");
  if (!big_) {
    const auto v = static_cast<std::uint64_t>(small_);
    int k = ((64 - std::countl_zero(v)) * 1233) >> 12;  // within one of the answer
    while (k > 0 && v < pow10u64[k]) --k;
    while (k < 19 && v >= pow10u64[k + 1]) ++k;
    return k;
  }
  // v lies in [2^(n-1), 2^n), so floor(log10 v) lies in [floor((n-1) log10 2), floor(n log10 2)];
  // the bounds below enclose that interval exactly, and powers of ten decide between them.
  const std::uint64_t n = bitLength();
  using u128 = unsigned __int128;
  const auto lo = static_cast<std::int64_t>((static_cast<u128>(n - 1) * log10Of2Fixed) >> 64);
  const auto hi = static_cast<std::int64_t>((static_cast<u128>(n) * (log10Of2Fixed + 1)) >> 64);
  std::int64_t k = hi;
  for (; k > lo; --k)
    if (*this >= Integer(10).pow(k)) break;
  return k;
}

std::string Integer::toString() const {
  if (!big_) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, small_);
    return std::string(buf, res.ptr);
  }
  std::string s(mpz_sizeinbase(big_->z, 10) + 2, '\0');
  Ops::run(
      mpz_size(big_->z), [&] { mpz_get_str(s.data(), 10, big_->z); }, Ops::conversionStackLimbs);
  s.resize(std::strlen(s.c_str()));
  return s;
}

std::optional<Integer> Integer::fromString(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() <= 18) {
    std::int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return Integer(negative ? -v : v);
  }
  // A number of d digits needs more than (d - 1) * log2(10) bits.
  if (digits.size() > 1292913987) Ops::tooLarge();
  // GMP converts digit values (not characters) into limbs with room for the largest number
  // of that many digits and one more limb: d * log2(10) < d * 1701 / 512 bits.
  std::unique_ptr<unsigned char[]> values(new unsigned char[digits.size()]);
  for (std::size_t i = 0; i < digits.size(); ++i)
    values[i] = static_cast<unsigned char>(digits[i] - '0');
  const std::size_t room = digits.size() * 1701 / 512 / GMP_NUMB_BITS + 2;
  return Ops::sized(
      room, room,
      [&](mpz_ptr r) {
        const mp_size_t n = mpn_set_str(r->_mp_d, values.get(), digits.size(), 10);
        r->_mp_size = static_cast<int>(negative ? -n : n);
      },
      Ops::conversionStackLimbs);
}

std::vector<std::uint8_t> Integer::toMagnitudeBytes(std::endian order) const {
  Ops::View v(*this);
  if (mpz_sgn(v.p) == 0) return {};
  std::vector<std::uint8_t> out((detail::mpzBitLength(v.p) + 7) / 8);
  std::size_t count = 0;
  mpz_export(out.data(), &count, order == std::endian::big ? 1 : -1, 1, 0, 0, v.p);
  out.resize(count);
  return out;
}

Integer Integer::fromMagnitudeBytes(std::span<const std::uint8_t> bytes, bool negative,
                                    std::endian order) {
  // Leading zero bytes do not count towards the size.
  std::size_t used = bytes.size();
  if (order == std::endian::big) {
    while (used > 0 && bytes[bytes.size() - used] == 0) --used;
    bytes = bytes.subspan(bytes.size() - used);
  } else {
    while (used > 0 && bytes[used - 1] == 0) --used;
    bytes = bytes.first(used);
  }
  if (used > Integer::maxBits / 8) Ops::tooLarge();
  if (used == 0) return Integer();
  const std::size_t room = (used + 7) / 8;
  const Integer mag = Ops::sized(room, room, [&](mpz_ptr r) {
    mpz_import(r, used, order == std::endian::big ? 1 : -1, 1, 0, 0, bytes.data());
  });
  return negative ? -mag : mag;
}

Integer Integer::fromLimbs(std::span<const std::uint64_t> limbs, bool negative) {
  std::size_t n = limbs.size();
  while (n > 0 && limbs[n - 1] == 0) --n;
  if (n <= 1) {
    const std::uint64_t m = n == 0 ? 0 : limbs[0];
    if (m <= static_cast<std::uint64_t>(INT64_MAX))
      return Integer(negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m));
  }
  if (n > Integer::maxBits / GMP_NUMB_BITS) Ops::tooLarge();
  Ops::Node r(Ops::freshWithRoom(n));
  std::memcpy(r.z()->_mp_d, limbs.data(), n * sizeof(mp_limb_t));
  r.z()->_mp_size =
      static_cast<int>(negative ? -static_cast<std::ptrdiff_t>(n) : static_cast<std::ptrdiff_t>(n));
  return r.adopt();
}

Integer Integer::fromMpz(mpz_srcptr z) {
  Ops::checkBits(detail::mpzBitLength(z));
  return Ops::sized(mpz_size(z), 0, [&](mpz_ptr r) { mpz_set(r, z); });
}

std::int64_t Integer::hashBigWithSalt(std::int64_t salt) const noexcept {
  const std::size_t size = mpz_size(big_->z);
  const mp_limb_t* limbs = mpz_limbs_read(big_->z);
  for (std::size_t i = 0; i < size; ++i) salt = mixWord(salt, limbs[i]);
  const auto count = static_cast<std::int64_t>(size);
  return mixWord(salt, static_cast<std::uint64_t>(mpz_sgn(big_->z) < 0 ? -count : count));
}

Integer gcd(const Integer& a, const Integer& b) {
  if (a.fitsInt64() && b.fitsInt64()) {
    // Binary gcd on the magnitudes; the result is at most 2^63.
    std::uint64_t x = a.abs().lowWord(), y = b.abs().lowWord();
    if (x == 0) return Integer(y);
    if (y == 0) return Integer(x);
    const int shift = std::countr_zero(x | y);
    x >>= std::countr_zero(x);
    while (y != 0) {
      y >>= std::countr_zero(y);
      if (x > y) std::swap(x, y);
      y -= x;
    }
    return Integer(x << shift);
  }
  return Ops::binaryUnsized(a, b, mpz_gcd, Ops::largerRoom);
}

}  // namespace base
