// Value types for tests of the containers.
//
// testsupport::Key: a key whose hash the test chooses. It carries an id, compared by equality
// and ordering, a chosen hash h, and a tag that no comparison looks at (so two equal keys can
// still be told apart, to see which one a structure kept). hash(k) and
// hashWithSalt(defaultSalt, k) are exactly h; with any other salt s the result is
// h ^ s ^ defaultSalt, so keys with equal chosen hashes collide under every salt and keys with
// different chosen hashes never do. key(id, h, tag) makes one; key(id) hashes to its id.
// Every == records both operands, in call order, and every hash(k) is counted, in this
// thread's keyLog(); equalityIds() gives the logged (left id, right id) pairs.
//
// testsupport::Handle<T>: a shared, immutable T behind a pointer. Copies share the object;
// == and <=> compare the contents, while base::identical(a, b) is true only for the very same
// object (pointer equality). Hashing and deep evaluation go to the contents. obj(x) makes a
// Handle<int>.
//
// testsupport::Boom, boom() that throws it, and failing<T>(): a deferred value whose
// evaluation throws Boom.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Show.hpp"

namespace testsupport {

// x rendered at precedence d.
template <class T>
std::string showAt(int d, const T& x) {
  std::string out;
  base::showsPrec(d, x, out);
  return out;
}

struct Key {
  std::int64_t id = 0;
  std::uint64_t h = 0;
  int tag = 0;

  friend bool operator==(const Key& a, const Key& b);
  friend std::strong_ordering operator<=>(const Key& a, const Key& b) { return a.id <=> b.id; }
};

// What this thread's keys were asked since the last clear: every equality as (left, right),
// and the number of hash calls.
struct KeyLog {
  std::vector<std::pair<Key, Key>> equalities;
  int hashes = 0;
  void clear() {
    equalities.clear();
    hashes = 0;
  }
};
inline KeyLog& keyLog() {
  static thread_local KeyLog log;
  return log;
}

inline bool operator==(const Key& a, const Key& b) {
  keyLog().equalities.emplace_back(a, b);
  return a.id == b.id;
}
inline std::ostream& operator<<(std::ostream& os, const Key& k) {
  return os << "Key{" << k.id << ", h=" << k.h << ", tag=" << k.tag << "}";
}

inline Key key(std::int64_t id, std::uint64_t h, int tag = 0) { return Key{id, h, tag}; }
// A key whose hash is its id.
inline Key key(std::int64_t id) { return Key{id, static_cast<std::uint64_t>(id), 0}; }

// Identity of an equality operand: same id and tag.
inline bool sameKey(const Key& a, const Key& b) { return a.id == b.id && a.tag == b.tag; }

// The logged equalities as (left id, right id).
inline std::vector<std::pair<std::int64_t, std::int64_t>> equalityIds() {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (const auto& [a, b] : keyLog().equalities) out.emplace_back(a.id, b.id);
  return out;
}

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

inline Handle<int> obj(int x) { return Handle<int>(x); }

struct Boom : std::runtime_error {
  Boom() : std::runtime_error("boom") {}
};
// Throws Boom; typed int so that it can stand where a value is expected.
inline int boom() { throw Boom(); }
// A deferred T whose evaluation throws Boom.
template <class T = int>
base::Lazy<T> failing() {
  return base::Lazy<T>::defer([]() -> T { throw Boom(); });
}

}  // namespace testsupport

template <>
struct base::Hashable<testsupport::Key> {
  static std::int64_t hash(const testsupport::Key& k) noexcept {
    ++testsupport::keyLog().hashes;
    return static_cast<std::int64_t>(k.h);
  }
  static std::int64_t hashWithSalt(std::int64_t s, const testsupport::Key& k) noexcept {
    return static_cast<std::int64_t>(k.h) ^ (s ^ base::defaultSalt);
  }
};

template <>
struct base::Show<testsupport::Key> : base::ShowDefaults<testsupport::Key> {
  static void showsPrec(int d, const testsupport::Key& k, std::string& out) {
    base::showCon(d, out, "Key", k.id);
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
