// Value types for tests of the containers.
//
// testsupport::TestKey: a key whose hash the test chooses. It carries an id, compared by
// equality and ordering, a hash value, and a tag that no comparison looks at (so two equal keys
// can still be told apart, to see which one a structure kept). hash(k) and
// hashWithSalt(defaultSalt, k) are exactly k.hashValue; with any other salt s the result is
// k.hashValue ^ s ^ defaultSalt, so keys with equal chosen hashes collide under every salt and
// keys with different chosen hashes never do. Every == records (left id, right id), in call
// order, in a process-wide log: equalityLog() reads it, clearEqualityLog() empties it.
//
// testsupport::Handle<T>: a shared, immutable T behind a pointer. Copies share the object;
// == and <=> compare the contents, while base::identical(a, b) is true only for the very same
// object (pointer equality). Hashing and deep evaluation go to the contents.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/Hash.hpp"
#include "base/Identical.hpp"
#include "base/NFData.hpp"

namespace testsupport {

namespace detail {
struct EqualityLog {
  std::mutex lock;
  std::vector<std::pair<int, int>> calls;
};
inline EqualityLog& equalityLogState() {
  static EqualityLog log;
  return log;
}
}  // namespace detail

// The (left id, right id) of every TestKey equality test since the last clear, in order.
inline std::vector<std::pair<int, int>> equalityLog() {
  auto& log = detail::equalityLogState();
  std::lock_guard<std::mutex> g(log.lock);
  return log.calls;
}
inline void clearEqualityLog() {
  auto& log = detail::equalityLogState();
  std::lock_guard<std::mutex> g(log.lock);
  log.calls.clear();
}

struct TestKey {
  int id = 0;
  std::int64_t hashValue = 0;
  int tag = 0;

  TestKey() = default;
  TestKey(int id_, std::int64_t hash_, int tag_ = 0) : id(id_), hashValue(hash_), tag(tag_) {}

  friend bool operator==(const TestKey& a, const TestKey& b) {
    auto& log = detail::equalityLogState();
    {
      std::lock_guard<std::mutex> g(log.lock);
      log.calls.emplace_back(a.id, b.id);
    }
    return a.id == b.id;
  }
  friend std::strong_ordering operator<=>(const TestKey& a, const TestKey& b) {
    return a.id <=> b.id;
  }
};

template <class T>
class Handle {
 public:
  explicit Handle(T value) : p_(std::make_shared<const T>(std::move(value))) {}

  const T& operator*() const noexcept { return *p_; }
  const T* operator->() const noexcept { return p_.get(); }
  const T* get() const noexcept { return p_.get(); }

  friend bool operator==(const Handle& a, const Handle& b) { return *a.p_ == *b.p_; }
  friend auto operator<=>(const Handle& a, const Handle& b) { return *a.p_ <=> *b.p_; }

 private:
  std::shared_ptr<const T> p_;
};

}  // namespace testsupport

template <>
struct base::Hashable<testsupport::TestKey> {
  static std::int64_t hash(const testsupport::TestKey& k) noexcept { return k.hashValue; }
  static std::int64_t hashWithSalt(std::int64_t s, const testsupport::TestKey& k) noexcept {
    return k.hashValue ^ (s ^ base::defaultSalt);
  }
};

template <class T>
struct base::Hashable<testsupport::Handle<T>> {
  static std::int64_t hashWithSalt(std::int64_t s, const testsupport::Handle<T>& h) {
    return base::hashWithSalt(s, *h);
  }
};

template <class T>
struct base::Identical<testsupport::Handle<T>> {
  static bool identical(const testsupport::Handle<T>& a, const testsupport::Handle<T>& b) noexcept {
    return a.get() == b.get();
  }
};

template <class T>
struct base::NFData<testsupport::Handle<T>> {
  static void rnf(const testsupport::Handle<T>& h) { base::rnf(*h); }
};
