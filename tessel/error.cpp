/*
 * Builds Error values around one shared immutable record, and sends every factory through optional
 * logging to standard error. The raising variants also throw a Fault when abortOnError is set.
 * makeError captures the stack when the error is created, while foreign errors carry only their
 * text. Message falls back through inner errors, and Text appends the stored stack for toolkit
 * errors.
 */
#include "tessel/error.h"

#include <cstdio>

#include "tessel/fault.h"
#include "tessel/stacktrace.h"

namespace tessel {

std::atomic<bool> errorLogging{false};
std::atomic<bool> abortOnError{false};

struct Error::Record {
  Error inner;
  std::string message;
  std::string stack;
  bool foreign = false;
};

bool Error::IsToolkitError() const noexcept { return record_ && !record_->foreign; }

namespace {
const std::string emptyText;
constexpr int factoryFrames = 2;  // makeError and the public factory that called it
}  // namespace

Error makeError(Error inner, std::string message) {
  auto record = std::make_shared<Error::Record>();
  record->inner = std::move(inner);
  record->message = std::move(message);
  record->stack = CaptureStackText(factoryFrames);
  return Error(std::move(record));
}

Error Error::Foreign(std::string text) {
  auto record = std::make_shared<Record>();
  record->message = std::move(text);
  record->foreign = true;
  return Error(std::move(record));
}

std::string Error::Message() const {
  if (!record_) return {};
  // A foreign error returns its own text even when it is empty, since it has no inner error to
  // fall back to.
  if (!record_->message.empty() || record_->foreign) return record_->message;
  const Error& inner = record_->inner;
  if (!inner) return {};
  // A toolkit inner error contributes only its message; a foreign inner error's text is its whole
  // content.
  return inner.IsToolkitError() ? inner.Message() : inner.Text();
}

std::string Error::Text() const {
  if (!record_) return {};
  if (record_->foreign) return record_->message;
  // Only this record's stack is appended; the stacks of inner errors are not included.
  return Message() + "\n\nStack:\n" + record_->stack;
}

Error Error::Inner() const { return record_ ? record_->inner : Error(); }

const std::string& Error::Stack() const { return record_ ? record_->stack : emptyText; }

Error processErrorNoPanic(Error err) {
  if (!errorLogging.load(std::memory_order_relaxed) || !err) return err;
  // A foreign error has no stored stack, so the stack at the point of reporting is appended
  // instead.
  std::string text = err.IsToolkitError() ? err.Text() : err.Text() + "\n\nStack:\n" + CaptureStackText(1);
  std::fprintf(stderr, "%s\n", text.c_str());
  return err;
}

Error newErrorNoPanic(std::string message) {
  return processErrorNoPanic(makeError(Error(), std::move(message)));
}

Error newError(std::string message) {
  Error err = processErrorNoPanic(makeError(Error(), std::move(message)));
  // The error is logged before the Fault is thrown, so with both switches on it is written out
  // even though the caller never receives it.
  if (abortOnError.load(std::memory_order_relaxed)) throw Fault(err);
  return err;
}

Error errorFromCode(std::string_view function, std::uint32_t code) {
  // Code 0 gives only the function name; for example, ("LoadCursor", 5) gives "LoadCursor: Error
  // 5".
  if (code == 0) return newError(std::string(function));
  return newError(std::string(function) + ": Error " + std::to_string(code));
}

Error errorFromHRESULT(std::string_view function, std::int32_t hr) {
  // Because hr is signed, a failure code with its top bit set prints as a negative number.
  return newError(std::string(function) + ": Error " + std::to_string(hr));
}

Error wrapErr(Error err) {
  // Toolkit errors pass through unchanged, so wrapping an error twice adds no second layer and
  // keeps the original stack.
  if (err.IsToolkitError()) return err;
  return makeError(std::move(err), std::string());
}

Error wrapErrorNoPanic(Error err) { return processErrorNoPanic(wrapErr(std::move(err))); }

Error wrapError(Error err) {
  Error wrapped = processErrorNoPanic(wrapErr(std::move(err)));
  if (abortOnError.load(std::memory_order_relaxed)) throw Fault(wrapped);
  return wrapped;
}

void FatalExit(const std::string& text) noexcept {
  std::fprintf(stderr, "tessel: fatal: %s\n", text.c_str());
  std::fflush(stderr);
  // The message is flushed first, because std::_Exit ends the process at once with status 2 and
  // runs no destructors or atexit handlers.
  std::_Exit(2);
}

}  // namespace tessel
