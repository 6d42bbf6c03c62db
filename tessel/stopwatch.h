// Timing statistics per named subject, for instrumenting layout passes and
// their application. Thread-safe: pass tasks and the UI thread share one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tessel {

// Durations in nanoseconds.
struct stopwatchStats {
  std::int64_t count = 0;
  std::int64_t min = 0;
  std::int64_t max = 0;
  std::int64_t total = 0;
};

struct stopwatchItem : stopwatchStats {
  std::string subject;
  std::chrono::steady_clock::time_point startedTime{};  // the zero time: not running
};

class stopwatch {
 public:
  using Clock = std::chrono::steady_clock;

  // A stopwatch reading the steady clock, or the given clock (for tests).
  explicit stopwatch(std::function<Clock::time_point()> now = &Clock::now) : now(std::move(now)) {}

  // Starts (or restarts) timing the subject; returns the start time.
  Clock::time_point Start(const std::string& subject);
  // Stops timing the subject and adds the duration to its statistics;
  // returns it, or 0 when the subject was not running.
  std::chrono::nanoseconds Stop(const std::string& subject);
  // Stops timing the subject without counting it.
  void Cancel(const std::string& subject);
  // The statistics of a subject that was ever started.
  std::optional<stopwatchStats> Stats(const std::string& subject) const;
  // One line per subject: "subject: count N, min M µs, max X µs, mean A µs, total T µs".
  std::string Report() const;

 private:
  const std::function<Clock::time_point()> now;
  mutable std::mutex mutex;
  std::map<std::string, stopwatchItem> subject2item;  // under mutex
};

}  // namespace tessel
