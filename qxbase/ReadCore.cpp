// The untyped core of the reader: the input and its caches, and the combinators every typed
// parser shares.
#include "qxbase/ReadCore.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

#include "qxbase/Read.hpp"

namespace base::read {

namespace core {
namespace {

constexpr std::size_t alignUp(std::size_t n, std::size_t a) noexcept { return (n + a - 1) / a * a; }

// Storage for a value of a type known only by its operations: inside the object when it
// fits, on the heap otherwise. Destroys the value it holds.
class Temp {
 public:
  explicit Temp(const ValueOps& ops)
      : ops_(ops),
        at_(fits(ops) ? static_cast<void*>(small_)
                      : ::operator new(ops.size, std::align_val_t(ops.align))) {}
  ~Temp() {
    clear();
    if (at_ != small_) ::operator delete(at_, std::align_val_t(ops_.align));
  }
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;

  void* copyOf(const void* x) {
    clear();
    ops_.copy(at_, x);
    live_ = true;
    return at_;
  }
  template <class Make>
  void* made(Make make) {
    clear();
    make(at_);
    live_ = true;
    return at_;
  }
  void clear() noexcept {
    if (live_) ops_.destroy(at_);
    live_ = false;
  }

 private:
  static bool fits(const ValueOps& ops) noexcept {
    return ops.size <= sizeof(Temp::small_) && ops.align <= alignof(std::max_align_t);
  }
  const ValueOps& ops_;
  alignas(std::max_align_t) unsigned char small_[64];
  void* at_;
  bool live_ = false;
};

// Values of one type, each with a position, in one growing block.
class Parses {
 public:
  explicit Parses(const ValueOps& ops) noexcept
      : ops_(&ops),
        align_(std::max(ops.align, alignof(std::size_t))),
        posAt_(alignUp(ops.size, alignof(std::size_t))),
        stride_(alignUp(posAt_ + sizeof(std::size_t), align_)) {}
  ~Parses() {
    clear();
    if (data_) ::operator delete(data_, std::align_val_t(align_));
  }
  Parses(const Parses&) = delete;
  Parses& operator=(const Parses&) = delete;

  std::size_t size() const noexcept { return n_; }
  bool empty() const noexcept { return n_ == 0; }
  void* value(std::size_t i) const noexcept { return data_ + i * stride_; }
  std::size_t pos(std::size_t i) const noexcept {
    std::size_t q;
    std::memcpy(&q, data_ + i * stride_ + posAt_, sizeof q);
    return q;
  }
  // Moves x in, with its position.
  void push(void* x, std::size_t q) {
    if (n_ == cap_) grow();
    ops_->move(value(n_), x);
    std::memcpy(data_ + n_ * stride_ + posAt_, &q, sizeof q);
    ++n_;
  }
  void clear() noexcept {
    for (std::size_t i = 0; i < n_; ++i) ops_->destroy(value(i));
    n_ = 0;
  }
  // With another store of the same type.
  void swap(Parses& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(n_, o.n_);
    std::swap(cap_, o.cap_);
  }

 private:
  void grow() {
    const std::size_t cap = cap_ ? 2 * cap_ : 4;
    auto* data =
        static_cast<unsigned char*>(::operator new(cap* stride_, std::align_val_t(align_)));
    std::size_t moved = 0;
    try {
      for (; moved < n_; ++moved) {
        ops_->move(data + moved * stride_, value(moved));
        std::memcpy(data + moved * stride_ + posAt_, data_ + moved * stride_ + posAt_,
                    sizeof(std::size_t));
      }
    } catch (...) {
      for (std::size_t i = 0; i < moved; ++i) ops_->destroy(data + i * stride_);
      ::operator delete(data, std::align_val_t(align_));
      throw;
    }
    for (std::size_t i = 0; i < n_; ++i) ops_->destroy(value(i));
    if (data_) ::operator delete(data_, std::align_val_t(align_));
    data_ = data;
    cap_ = cap;
  }

  const ValueOps* ops_;
  std::size_t align_, posAt_, stride_;
  unsigned char* data_ = nullptr;
  std::size_t n_ = 0, cap_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Values, choice and sequencing.

namespace {

struct PureNode final : RawNode {
  const ValueOps& ops;
  void* value;
  PureNode(const ValueOps& o, const void* x)
      : ops(o), value(::operator new(o.size, std::align_val_t(o.align))) {
    try {
      ops.copy(value, x);
    } catch (...) {
      ::operator delete(value, std::align_val_t(ops.align));
      throw;
    }
  }
  ~PureNode() override {
    ops.destroy(value);
    ::operator delete(value, std::align_val_t(ops.align));
  }
  void run(Input&, std::size_t pos, int, RawSink k) const override {
    Temp t(ops);
    k(t.copyOf(value), pos);
  }
};

struct AltNode final : RawNode {
  RawParser p, q;
  AltNode(RawParser a, RawParser b) : p(std::move(a)), q(std::move(b)) {}
  void run(Input& in, std::size_t pos, int d, RawSink k) const override {
    p.run(in, pos, d, k);
    q.run(in, pos, d, k);
  }
};

struct OrElseNode final : RawNode {
  RawParser p, q;
  const ValueOps& ops;
  OrElseNode(RawParser a, RawParser b, const ValueOps& o)
      : p(std::move(a)), q(std::move(b)), ops(o) {}
  void run(Input& in, std::size_t pos, int d, RawSink k) const override {
    Parses got(ops);
    p.run(in, pos, d, [&](void* x, std::size_t r) { got.push(x, r); });
    if (got.empty()) {
      q.run(in, pos, d, k);
      return;
    }
    for (std::size_t i = 0; i < got.size(); ++i) k(got.value(i), got.pos(i));
  }
};

struct ThenNode final : RawNode {
  RawParser p, q;
  ThenNode(RawParser a, RawParser b) : p(std::move(a)), q(std::move(b)) {}
  void run(Input& in, std::size_t pos, int d, RawSink k) const override {
    p.run(in, pos, d, [&](void*, std::size_t r) { q.run(in, r, d, k); });
  }
};

struct BeforeNode final : RawNode {
  RawParser p, q;
  const ValueOps& ops;
  BeforeNode(RawParser a, RawParser b, const ValueOps& o)
      : p(std::move(a)), q(std::move(b)), ops(o) {}
  void run(Input& in, std::size_t pos, int d, RawSink k) const override {
    p.run(in, pos, d, [&](void* x, std::size_t r) {
      q.run(in, r, d, [&](void*, std::size_t s) {
        Temp t(ops);
        k(t.copyOf(x), s);
      });
    });
  }
};

struct AndThenNode final : RawNode {
  RawParser p;
  Ref<Step> f;
  AndThenNode(RawParser a, Ref<Step> g) : p(std::move(a)), f(std::move(g)) {}
  void run(Input& in, std::size_t pos, int d, RawSink k) const override {
    p.run(in, pos, d, [&](void* x, std::size_t q) { f->apply(in, d, x, q, k); });
  }
};

struct SequenceNode final : RawNode {
  std::vector<RawParser> ps;
  Ref<Build> b;
  SequenceNode(std::vector<RawParser> parsers, Ref<Build> build)
      : ps(std::move(parsers)), b(std::move(build)) {}

  struct Run {
    const SequenceNode& n;
    Input& in;
    int d;
    RawSink k;
    void** values;
    void from(std::size_t i, std::size_t pos) const {
      if (i == n.ps.size()) {
        n.b->build(values, pos, k);
        return;
      }
      n.ps[i].run(in, pos, d, [this, i](void* x, std::size_t q) {
        values[i] = x;
        from(i + 1, q);
      });
    }
  };
  void run(Input& in, std::size_t pos, int d, RawSink k) const override {
    void* small[8];
    std::vector<void*> large;
    void** values = small;
    if (ps.size() > 8) {
      large.resize(ps.size());
      values = large.data();
    }
    Run{*this, in, d, k, values}.from(0, pos);
  }
};

// ---------------------------------------------------------------------------------------
// Precedence.

struct PrecNode final : RawNode {
  int n;
  RawParser p;
  PrecNode(int m, RawParser a) : n(m), p(std::move(a)) {}
  void run(Input& in, std::size_t pos, int d, RawSink k) const override {
    if (d <= n) p.run(in, pos, n, k);
  }
};

struct StepNode final : RawNode {
  RawParser p;
  explicit StepNode(RawParser a) : p(std::move(a)) {}
  void run(Input& in, std::size_t pos, int d, RawSink k) const override {
    p.run(in, pos, d + 1, k);
  }
};

struct ResetNode final : RawNode {
  RawParser p;
  explicit ResetNode(RawParser a) : p(std::move(a)) {}
  void run(Input& in, std::size_t pos, int, RawSink k) const override { p.run(in, pos, 0, k); }
};

// ---------------------------------------------------------------------------------------
// Repetition and lists.

// Repetition of p from a frontier of partial results. Each round runs p once more on every
// partial result; every partial result with at least `min` elements (and at most `max`) is
// also a parse of the whole. A repetition of p that consumes nothing is not extended, so
// the loop ends.
struct RepeatNode final : RawNode {
  RawParser p;
  bool hasSep;
  RawParser sep;
  std::size_t min, max;
  const VectorOps& ops;
  RepeatNode(RawParser a, bool s, RawParser b, std::size_t lo, std::size_t hi, const VectorOps& o)
      : p(std::move(a)), hasSep(s), sep(std::move(b)), min(lo), max(hi), ops(o) {}

  void run(Input& in, std::size_t pos, int d, RawSink k) const override {
    Parses frontier(ops.vector), next(ops.vector), got(ops.element);
    {
      Temp empty(ops.vector);
      frontier.push(empty.made(ops.makeEmpty), pos);
    }
    for (std::size_t n = 0; !frontier.empty(); ++n) {
      next.clear();
      for (std::size_t i = 0; i < frontier.size(); ++i) {
        void* acc = frontier.value(i);
        const std::size_t at = frontier.pos(i);
        if (n >= min) {
          Temp copy(ops.vector);
          k(copy.copyOf(acc), at);
        }
        if (n == max) continue;
        got.clear();
        auto element = [&](std::size_t from) {
          p.run(in, from, d, [&](void* x, std::size_t r) {
            if (r != at) got.push(x, r);
          });
        };
        if (hasSep && n > 0)
          sep.run(in, at, d, [&](void*, std::size_t s) { element(s); });
        else
          element(at);
        for (std::size_t j = 0; j < got.size(); ++j) {
          if (j + 1 == got.size()) {
            ops.pushBack(acc, got.value(j));
            next.push(acc, got.pos(j));
          } else {
            Temp grown(ops.vector);
            void* g = grown.copyOf(acc);
            ops.pushBack(g, got.value(j));
            next.push(g, got.pos(j));
          }
        }
      }
      frontier.swap(next);
    }
  }
};

// "[a,b,c]": elements read in a loop from a frontier of partial lists.
struct ListNode final : RawNode {
  RawParser p;
  const VectorOps& ops;
  ListNode(RawParser a, const VectorOps& o) : p(std::move(a)), ops(o) {}

  void run(Input& in, std::size_t pos, int, RawSink k) const override {
    const std::string_view s = in.text();
    const std::size_t at = matchPunc(s, pos, '[');
    if (at == npos) return;
    if (std::size_t e = matchPunc(s, at, ']'); e != npos) {
      Temp empty(ops.vector);
      k(empty.made(ops.makeEmpty), e);
    }
    Parses frontier(ops.vector), next(ops.vector), got(ops.element);
    {
      Temp empty(ops.vector);
      frontier.push(empty.made(ops.makeEmpty), at);
    }
    while (!frontier.empty()) {
      next.clear();
      for (std::size_t i = 0; i < frontier.size(); ++i) {
        void* acc = frontier.value(i);
        got.clear();
        p.run(in, frontier.pos(i), 0, [&](void* x, std::size_t r) { got.push(x, r); });
        for (std::size_t j = 0; j < got.size(); ++j) {
          const std::size_t r = got.pos(j);
          const std::size_t close = matchPunc(s, r, ']');
          const std::size_t comma = close == npos ? matchPunc(s, r, ',') : npos;
          if (close == npos && comma == npos) continue;
          Temp grown(ops.vector);
          void* g = acc;
          if (j + 1 != got.size()) g = grown.copyOf(acc);
          ops.pushBack(g, got.value(j));
          if (close != npos)
            k(g, close);
          else
            next.push(g, comma);
        }
      }
      frontier.swap(next);
    }
  }
};

}  // namespace

}  // namespace core

// ---------------------------------------------------------------------------------------
// Input and its caches.

namespace {
// What a parser enclosed in parentheses gave right after the g-th "(" of the text (at
// precedence 0): kept for the run of the reader, so each parser reads each position inside
// parentheses once, however many enclosing readers try it.
struct MemoSlot {
  enum State : std::uint8_t { Unknown, Running, Empty, Found };
  State state = Unknown;
  std::size_t below = 0;  // Empty: 1 + a lower index that may hold parses (0: none)
  std::unique_ptr<core::Parses> values;
};
}  // namespace

struct Input::Caches {
  // Every "(" and every ")" character of the text, in order, and for each the index of the
  // last one of its run (the ones that follow it with only white space between). Built on
  // first need; a reader only ever looks at runs that start at a lexeme boundary.
  bool ready = false;
  std::vector<std::size_t> openAfter;  // the position after each "("
  std::vector<std::size_t> openRunEnd;
  std::vector<std::size_t> closes;  // the position of each ")"
  std::vector<std::size_t> closeRunEnd;
  // What each parser in parentheses gave after each "(" (see parens).
  struct Key {
    std::uint64_t id;
    std::size_t at;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return static_cast<std::size_t>(fmix(k.id * 0x9e3779b97f4a7c15ULL ^ k.at));
    }
    static std::uint64_t fmix(std::uint64_t z) noexcept {
      z ^= z >> 33;
      z *= 0xff51afd7ed558ccdULL;
      z ^= z >> 33;
      return z;
    }
  };
  std::unordered_map<Key, MemoSlot, KeyHash> memo;

  void build(std::string_view s);
};

namespace {
bool onlySpaceBetween(std::string_view s, std::size_t from, std::size_t to) noexcept {
  for (std::size_t i = from; i < to; ++i)
    if (!(s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' ||
          s[i] == '\v'))
      return false;
  return true;
}
// For chars at the given positions, the index of the last of each run of them separated by
// white space only.
std::vector<std::size_t> runEnds(std::string_view s, const std::vector<std::size_t>& at) {
  std::vector<std::size_t> end(at.size());
  for (std::size_t i = at.size(); i-- > 0;)
    end[i] = i + 1 < at.size() && onlySpaceBetween(s, at[i] + 1, at[i + 1]) ? end[i + 1] : i;
  return end;
}
}  // namespace

void Input::Caches::build(std::string_view s) {
  std::vector<std::size_t> opens;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') opens.push_back(i);
    if (s[i] == ')') closes.push_back(i);
  }
  openRunEnd = runEnds(s, opens);
  closeRunEnd = runEnds(s, closes);
  openAfter = std::move(opens);
  for (std::size_t& q : openAfter) ++q;
  ready = true;
}

Input::Input(std::string_view text) noexcept : text_(text) {}
Input::~Input() = default;

Input::Caches& Input::caches() {
  if (!caches_) caches_ = std::make_unique<Caches>();
  return *caches_;
}

// ---------------------------------------------------------------------------------------
// Parentheses.

namespace detail {

constinit thread_local std::uint64_t readSteps = 0;

OpenRun openRun(Input& in, std::size_t pos) {
  const std::string_view s = in.text();
  const std::size_t first = skipSpace(s, pos);
  if (first >= s.size() || s[first] != '(') return {};
  Input::Caches& c = in.caches();
  if (!c.ready) c.build(s);
  const auto t = static_cast<std::size_t>(
      std::lower_bound(c.openAfter.begin(), c.openAfter.end(), first + 1) - c.openAfter.begin());
  const auto closesAfter = static_cast<std::size_t>(
      c.closes.end() - std::lower_bound(c.closes.begin(), c.closes.end(), pos));
  OpenRun out;
  out.after = c.openAfter.data() + t;
  out.n = std::min(c.openRunEnd[t] - t + 1, closesAfter);
  out.first = t;
  return out;
}

std::size_t closeParens(Input& in, std::size_t pos, std::size_t n) {
  if (n == 0) return pos;
  ++readSteps;
  const std::string_view s = in.text();
  const std::size_t i = skipSpace(s, pos);
  if (i >= s.size() || s[i] != ')') return npos;
  Input::Caches& c = in.caches();
  if (!c.ready) c.build(s);
  const auto t = static_cast<std::size_t>(std::lower_bound(c.closes.begin(), c.closes.end(), i) -
                                          c.closes.begin());
  if (c.closeRunEnd[t] - t + 1 < n) return npos;
  return c.closes[t + n - 1] + 1;
}

}  // namespace detail

namespace {

std::uint64_t freshId() noexcept {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

MemoSlot& memoSlot(Input& in, std::uint64_t id, std::size_t g) {
  return in.caches().memo[Input::Caches::Key{id, g}];
}

// The highest index at most g whose slot is not known to be empty, plus one (0: none).
std::size_t memoCandidate(Input& in, std::uint64_t id, std::size_t g) {
  auto& memo = in.caches().memo;
  // Follows the links of slots known to be empty, then points every slot passed straight at
  // the answer, so long runs of empty slots are crossed once.
  auto emptySlot = [&](std::size_t i) -> MemoSlot* {
    auto it = memo.find(Input::Caches::Key{id, i});
    return it == memo.end() || it->second.state != MemoSlot::Empty ? nullptr : &it->second;
  };
  std::size_t at = g + 1;
  while (at != 0) {
    MemoSlot* e = emptySlot(at - 1);
    if (!e) break;
    at = e->below;
  }
  for (std::size_t i = g + 1; i != at;) {
    MemoSlot* e = emptySlot(i - 1);
    i = e->below;
    e->below = at;
  }
  return at;
}

// p in parentheses, counted in a loop: p is tried after each of the opening ones, deepest
// first, and must be followed by as many closing ones. What p gives after each "(" is kept
// for the run (successes and failures alike), and positions known to give nothing are
// skipped.
struct ParensNode final : core::RawNode {
  core::RawParser p;
  bool mandatory;
  std::uint64_t id;
  const core::ValueOps& ops;
  ParensNode(core::RawParser a, bool m, const core::ValueOps& o)
      : p(std::move(a)), mandatory(m), id(freshId()), ops(o) {}

  void run(Input& in, std::size_t pos, int d, core::RawSink k) const override {
    const detail::OpenRun open = detail::openRun(in, pos);
    // Deepest first: p after the j-th "(" for j = n .. 1, closed by j ")".
    for (std::size_t g = open.first + open.n; g > open.first;) {
      g = memoCandidate(in, id, g - 1);
      if (g <= open.first) break;
      const std::size_t at = --g;  // the index of the "(" p runs after; next, the ones below
      MemoSlot& slot = memoSlot(in, id, at);
      if (slot.state == MemoSlot::Unknown) {
        slot.state = MemoSlot::Running;
        auto got = std::make_unique<core::Parses>(ops);
        try {
          p.run(in, open.after[at - open.first], 0,
                [&](void* x, std::size_t q) { got->push(x, q); });
        } catch (...) {
          slot.state = MemoSlot::Unknown;
          throw;
        }
        if (got->empty()) {
          slot.state = MemoSlot::Empty;
          slot.below = at;
          continue;
        }
        slot.values = std::move(got);
        slot.state = MemoSlot::Found;
      }
      // A slot still running is this parser inside itself at the same position: no parse.
      if (slot.state != MemoSlot::Found) continue;
      const core::Parses& parses = *slot.values;
      const std::size_t j = at - open.first + 1;
      for (std::size_t i = 0; i < parses.size(); ++i) {
        const std::size_t r = detail::closeParens(in, parses.pos(i), j);
        if (r == npos) continue;
        core::Temp t(ops);
        k(t.copyOf(parses.value(i)), r);
      }
    }
    if (!mandatory) p.run(in, pos, d, k);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// The combinators.

namespace core {

RawParser pure(const ValueOps& ops, const void* x) { return RawParser::make<PureNode>(ops, x); }
RawParser alt(RawParser p, RawParser q) {
  return RawParser::make<AltNode>(std::move(p), std::move(q));
}
RawParser orElse(RawParser p, RawParser q, const ValueOps& ops) {
  return RawParser::make<OrElseNode>(std::move(p), std::move(q), ops);
}
RawParser then(RawParser p, RawParser q) {
  return RawParser::make<ThenNode>(std::move(p), std::move(q));
}
RawParser before(RawParser p, RawParser q, const ValueOps& ops) {
  return RawParser::make<BeforeNode>(std::move(p), std::move(q), ops);
}
RawParser andThen(RawParser p, Ref<Step> f) {
  return RawParser::make<AndThenNode>(std::move(p), std::move(f));
}
RawParser sequence(std::vector<RawParser> ps, Ref<Build> b) {
  return RawParser::make<SequenceNode>(std::move(ps), std::move(b));
}
RawParser prec(int n, RawParser p) { return RawParser::make<PrecNode>(n, std::move(p)); }
RawParser step(RawParser p) { return RawParser::make<StepNode>(std::move(p)); }
RawParser reset(RawParser p) { return RawParser::make<ResetNode>(std::move(p)); }
RawParser repeat(RawParser p, bool hasSep, RawParser sep, std::size_t min, std::size_t max,
                 const VectorOps& ops) {
  return RawParser::make<RepeatNode>(std::move(p), hasSep, std::move(sep), min, max, ops);
}
RawParser parens(RawParser p, bool mandatory, const ValueOps& ops) {
  return RawParser::make<ParensNode>(std::move(p), mandatory, ops);
}
RawParser list(RawParser p, const VectorOps& ops) {
  return parens(RawParser::make<ListNode>(std::move(p), ops), false, ops.vector);
}

}  // namespace core
}  // namespace base::read
