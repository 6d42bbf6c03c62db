// The toolkit's error value and the factories through which every failure
// becomes one. Platform-neutral; the Windows-only lastError lives in
// lasterror.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tessel {

// An error value: a message, an optional inner error and the stack text of the
// thread that made it. Copies share one immutable record, so "the same value"
// (SameAs) can be told apart from an equal one. A default-constructed Error is
// "no error".
//
// An error that did not come from the toolkit (a C++ library exception, say) is
// a foreign error: it has only a text. Toolkit errors may wrap it as inner.
class Error {
 public:
  Error() = default;

  // A foreign error with the given text.
  static Error Foreign(std::string text);

  explicit operator bool() const noexcept { return record_ != nullptr; }
  bool IsToolkitError() const noexcept;
  bool SameAs(const Error& other) const noexcept { return record_ == other.record_; }

  // The message; when empty, the inner error's message (or a foreign inner's text).
  std::string Message() const;
  // The full text: the message, a blank line, "Stack:" and the stack. A foreign
  // error's full text is its own text.
  std::string Text() const;
  Error Inner() const;
  const std::string& Stack() const;

 private:
  struct Record;  // inner error, message, stack, foreign flag
  explicit Error(std::shared_ptr<const Record> record) : record_(std::move(record)) {}
  friend Error makeError(Error inner, std::string message);

  std::shared_ptr<const Record> record_;
};

// Process-wide switches; both stay off in this program.
// errorLogging: every error made by the factories is written to standard error.
// abortOnError: newError and wrapError raise a Fault instead of returning.
extern std::atomic<bool> errorLogging;
extern std::atomic<bool> abortOnError;

// A new error with the current stack; reported, and raised when abortOnError is on.
Error newError(std::string message);
// A new error with the current stack; reported, never raised.
Error newErrorNoPanic(std::string message);
// The error for a failed system function with the given last-error code:
// "name" when code is 0, else "name: Error <code>" (unsigned).
Error errorFromCode(std::string_view function, std::uint32_t code);
// The error for a failed COM call: "name: Error <hr>" (signed, so failures print negative).
Error errorFromHRESULT(std::string_view function, std::int32_t hr);
// A toolkit error unchanged; anything else wrapped with an empty message and the current stack.
Error wrapErr(Error err);
// wrapErr, then reported.
Error wrapErrorNoPanic(Error err);
// wrapErr, then reported, and raised when abortOnError is on.
Error wrapError(Error err);
// Writes the error to standard error when errorLogging is on; returns it unchanged.
Error processErrorNoPanic(Error err);

}  // namespace tessel
