// Result<T>: a value or the Error that prevented it, in the manner of
// std::expected (which C++20 lacks). Result<void> carries only the error.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "tessel/error.h"

namespace tessel {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) { assert(std::get<1>(state_)); }

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & { assert(has_value()); return std::get<0>(state_); }
  const T& value() const& { assert(has_value()); return std::get<0>(state_); }
  T&& value() && { assert(has_value()); return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The error; empty when there is a value.
  Error error() const { return has_value() ? Error() : std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool has_value() const noexcept { return !error_; }
  explicit operator bool() const noexcept { return has_value(); }
  Error error() const { return error_; }

 private:
  Error error_;
};

// The success value of a Result<void>.
inline Result<void> Ok() { return {}; }

}  // namespace tessel
