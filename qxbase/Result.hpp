// base::Result<T>: a value, or a failure with its message. Decoders and parsers that explain
// why they fail return one.
//
//   base::Result<int> r = 5;                          // a value
//   base::Result<int> f = base::Failure{"no parse"};  // a failure
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"

namespace base {

struct Failure {
  std::string message;
  bool operator==(const Failure&) const = default;
};

template <class T>
class Result {
 public:
  using value_type = T;

  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  Result(Failure f) : v_(std::in_place_index<1>, std::move(f)) {}    // NOLINT: implicit
  static Result failure(std::string message) { return Result(Failure{std::move(message)}); }

  bool ok() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  // The value; a failure is a broken contract whose text is the failure message.
  const T& value() const& {
    if (!ok()) base::raise(std::get<1>(v_).message);
    return std::get<0>(v_);
  }
  T&& value() && {
    if (!ok()) base::raise(std::get<1>(v_).message);
    return std::get<0>(std::move(v_));
  }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }
  T valueOr(T other) const& { return ok() ? std::get<0>(v_) : std::move(other); }

  // The failure message; empty for a value.
  const std::string& error() const noexcept {
    static const base::NoDestroy<std::string> none;
    return ok() ? *none : std::get<1>(v_).message;
  }

  friend bool operator==(const Result&, const Result&) = default;

 private:
  std::variant<T, Failure> v_;
};

}  // namespace base
