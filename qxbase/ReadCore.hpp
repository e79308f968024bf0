// The untyped core of the reader (Read.hpp). A core parser hands each of its parses to a sink
// as a pointer to the value and the position after it, without knowing the value's type: the
// combinators that carry the logic (choice, precedence, sequences, repetition, parentheses,
// lists) are compiled once, in ReadCore.cpp, and handle values through a small table per
// type (ValueOps: size, alignment, move, copy, destroy). The typed parsers of Read.hpp are
// thin wrappers around core parsers, so a reader for a new type instantiates that table and
// one small step per function it applies, not a copy of the machinery.
//
// A value handed to a sink lives for the duration of the call; the sink may move from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/RefCount.hpp"

namespace base::read {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// A non-owning reference to a callable, used for continuations.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef> && std::is_invocable_v<F&, A...>)
  FnRef(F&& f)
  noexcept  // NOLINT: implicit on purpose
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

// The text being read and the caches of one run (see parens). Positions are byte offsets.
class Input {
 public:
  explicit Input(std::string_view text) noexcept;
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  std::string_view text() const noexcept { return text_; }
  std::size_t size() const noexcept { return text_.size(); }

  struct Caches;
  Caches& caches();
  Caches* cachesIfAny() const noexcept { return caches_.get(); }

 private:
  std::string_view text_;
  std::unique_ptr<Caches> caches_;
};

namespace detail {
// The reader steps taken on this thread (parser runs and lexeme scans): a measure of
// reading work that does not depend on the machine, for checking that it grows linearly.
// One counter, defined in libqxbase (ReadCore.cpp): the parser runs compiled into a caller's
// code count on the library's own. Every parser run counts one, so libqxbase reaches it
// through a TLS descriptor, where a call to __tls_get_addr took about a tenth of the time of
// reading a number (docs/base.md, "Thread-local state").
constinit extern thread_local std::uint64_t readSteps;

// The opening parentheses that follow pos: after[0..n) are the positions after the 1st to
// n-th "(" lexeme, and first is the index of the 1st among all "(" of the text. n is capped
// by the number of ")" characters after pos, as each needs its own closing one.
struct OpenRun {
  const std::size_t* after = nullptr;
  std::size_t n = 0;
  std::size_t first = 0;
};
OpenRun openRun(Input& in, std::size_t pos);
// The position after n ")" lexemes at pos, or npos.
std::size_t closeParens(Input& in, std::size_t pos, std::size_t n);
}  // namespace detail

namespace core {

// How the core handles the values of one type: in place, at addresses it provides.
struct ValueOps {
  std::size_t size;
  std::size_t align;
  void (*move)(void* to, void* from);        // move-constructs at `to`
  void (*copy)(void* to, const void* from);  // copy-constructs at `to` (null: not copyable)
  void (*destroy)(void* at) noexcept;
};

template <class T>
struct OpsOf {
  static void move(void* to, void* from) { ::new (to) T(std::move(*static_cast<T*>(from))); }
  static void copy(void* to, const void* from) { ::new (to) T(*static_cast<const T*>(from)); }
  static void destroy(void* at) noexcept { static_cast<T*>(at)->~T(); }
  static constexpr auto copier() {
    if constexpr (std::is_copy_constructible_v<T>)
      return &copy;
    else
      return static_cast<void (*)(void*, const void*)>(nullptr);
  }
  static constexpr ValueOps ops{sizeof(T), alignof(T), &move, copier(), &destroy};
};
template <class T>
inline constexpr const ValueOps& opsOf = OpsOf<T>::ops;
// The operations of a type whose values a combinator keeps and hands on as copies (pure,
// before, parens, the repetitions and lists): such a type must be copyable.
template <class T>
constexpr const ValueOps& copiedOps() noexcept {
  static_assert(std::is_copy_constructible_v<T>,
                "this reader copies its values: T must be copyable");
  return opsOf<T>;
}

// How the core builds a std::vector of one element type: the vector's own operations, an
// empty vector made at an address, and an element moved onto a vector's end.
struct VectorOps {
  const ValueOps& vector;
  const ValueOps& element;
  void (*makeEmpty)(void* at);
  void (*pushBack)(void* vector, void* element);
};

template <class T>
struct VectorOpsOf {
  static_assert(std::is_copy_constructible_v<T>,
                "a repetition copies its partial results: T must be copyable");
  static void makeEmpty(void* at) { ::new (at) std::vector<T>(); }
  static void pushBack(void* v, void* x) {
    static_cast<std::vector<T>*>(v)->push_back(std::move(*static_cast<T*>(x)));
  }
  static constexpr VectorOps ops{opsOf<std::vector<T>>, opsOf<T>, &makeEmpty, &pushBack};
};
template <class T>
inline constexpr const VectorOps& vectorOpsOf = VectorOpsOf<T>::ops;

// Receives one parse: a pointer to the value and the position after it. Non-owning.
class RawSink {
 public:
  using Call = void (*)(void* obj, void* value, std::size_t pos);
  RawSink(void* obj, Call call) noexcept : obj_(obj), call_(call) {}
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, RawSink> &&
             std::is_invocable_v<F&, void*, std::size_t>)
  RawSink(F&& f)
  noexcept  // NOLINT: implicit on purpose
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, void* x, std::size_t q) {
          (*static_cast<std::remove_reference_t<F>*>(o))(x, q);
        }) {}
  void operator()(void* value, std::size_t pos) const { call_(obj_, value, pos); }

 private:
  void* obj_;
  Call call_;
};

struct RawNode : RefCounted {
  virtual ~RawNode() = default;
  virtual void run(Input& in, std::size_t pos, int prec, RawSink k) const = 0;
};

// A shared, immutable parser run at a precedence; the empty one never succeeds.
class RawParser {
 public:
  RawParser() noexcept = default;
  explicit RawParser(Ref<RawNode> n) noexcept : node_(std::move(n)) {}
  template <class N, class... A>
  static RawParser make(A&&... a) {
    return RawParser(Ref<RawNode>::adopt(new N(std::forward<A>(a)...)));
  }

  void run(Input& in, std::size_t pos, int prec, RawSink k) const {
    ++detail::readSteps;
    if (node_) node_->run(in, pos, prec, k);
  }

 private:
  Ref<RawNode> node_;
};

// A typed step applied to each parse of a parser (see andThen): maps, filters, binds.
struct Step : RefCounted {
  virtual ~Step() = default;
  virtual void apply(Input& in, int prec, void* value, std::size_t pos, RawSink k) const = 0;
};

// Builds one value from the values of a sequence (see sequence): values[i] is the value of
// the i-th parser; the last may be moved from, the others only copied, as later parses of
// the sequence reuse them.
struct Build : RefCounted {
  virtual ~Build() = default;
  virtual void build(void* const* values, std::size_t pos, RawSink k) const = 0;
};

// x at the position, consuming nothing (x is copied for each run).
RawParser pure(const ValueOps& ops, const void* x);
// The parses of p and of q.
RawParser alt(RawParser p, RawParser q);
// The parses of p when it has any, otherwise those of q.
RawParser orElse(RawParser p, RawParser q, const ValueOps& ops);
// p, then q; the values of q.
RawParser then(RawParser p, RawParser q);
// p, then q; the values of p (ops are those of p's values).
RawParser before(RawParser p, RawParser q, const ValueOps& ops);
// Each parse of p handed to f.
RawParser andThen(RawParser p, Ref<Step> f);
// ps in turn; each combination of their parses built by b.
RawParser sequence(std::vector<RawParser> ps, Ref<Build> b);
// p run at precedence n when the current one is at most n; nothing otherwise.
RawParser prec(int n, RawParser p);
// p run at one more than the current precedence.
RawParser step(RawParser p);
// p run at precedence 0.
RawParser reset(RawParser p);
// From min to max repetitions of p (max npos: no bound), separated by sep when hasSep; the
// vector of their values.
RawParser repeat(RawParser p, bool hasSep, RawParser sep, std::size_t min, std::size_t max,
                 const VectorOps& ops);
// p in any number of parentheses (at least one when mandatory); see read::parens.
RawParser parens(RawParser p, bool mandatory, const ValueOps& ops);
// "[a,b,c]" of elements read by p, in optional parentheses; see read::list.
RawParser list(RawParser p, const VectorOps& ops);

}  // namespace core
}  // namespace base::read
