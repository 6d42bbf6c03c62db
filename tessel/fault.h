// Programming errors and fatal errors: raised as a Fault, which the window
// procedure's guard can hand to the Panicking event; anywhere else it ends the
// process with its text.
#pragma once

#include <exception>
#include <string>

#include "tessel/error.h"

namespace tessel {

class Fault : public std::exception {
 public:
  // A fault with a fixed text, such as "window class already registered".
  explicit Fault(std::string text) : text_(std::move(text)) {}
  // A fault carrying an error value (abortOnError, the wrap operations).
  explicit Fault(Error error) : error_(std::move(error)), text_(error_.Text()) {}

  const char* what() const noexcept override { return text_.c_str(); }
  // The carried error value; empty for a fault made from a text.
  const Error& CarriedError() const noexcept { return error_; }

 private:
  Error error_;
  std::string text_;
};

// Raises a Fault with the given text.
[[noreturn]] inline void Panic(std::string text) { throw Fault(std::move(text)); }

// Ends the process at once after writing "tessel: fatal: <text>" to standard error.
[[noreturn]] void FatalExit(const std::string& text) noexcept;

}  // namespace tessel
