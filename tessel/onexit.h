// Runs a function on every way out of a scope. Platform-neutral.
#pragma once

#include <utility>

namespace tessel {

template <typename F>
class onExit {
 public:
  explicit onExit(F f) : f_(std::move(f)) {}
  ~onExit() { f_(); }
  onExit(const onExit&) = delete;
  onExit& operator=(const onExit&) = delete;

 private:
  F f_;
};

}  // namespace tessel
