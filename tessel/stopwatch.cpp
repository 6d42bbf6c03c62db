/*
 * Keeps a running start time per subject and adds each Start-to-Stop duration to that subject's
 * count, minimum, maximum and total, all under one mutex. Start marks a subject as running; Stop
 * and Cancel clear the mark, but only Stop counts the sample. Report prints every subject in key
 * order, in microseconds.
 */
#include "tessel/stopwatch.h"

#include <cstdio>

namespace tessel {

stopwatch::Clock::time_point stopwatch::Start(const std::string& subject) {
  // The clock is read before taking the lock, so time spent waiting for the mutex is not timed.
  const Clock::time_point started = now();
  std::lock_guard lock(mutex);
  auto [it, inserted] = subject2item.try_emplace(subject);
  if (inserted) it->second.subject = subject;
  it->second.startedTime = started;
  return started;
}

std::chrono::nanoseconds stopwatch::Stop(const std::string& subject) {
  const Clock::time_point stopped = now();
  std::lock_guard lock(mutex);
  auto it = subject2item.find(subject);
  // The zero time point means not running: a Stop without a Start, or a second Stop, returns 0 and
  // counts nothing.
  if (it == subject2item.end() || it->second.startedTime == Clock::time_point{}) return {};
  stopwatchItem& item = it->second;
  const auto d = std::chrono::duration_cast<std::chrono::nanoseconds>(stopped - item.startedTime);
  const std::int64_t ns = d.count();
  ++item.count;
  // min starts at 0, so the first sample always sets it.
  if (ns < item.min || item.min == 0) item.min = ns;
  if (ns > item.max) item.max = ns;
  item.total += ns;
  item.startedTime = {};
  return d;
}

void stopwatch::Cancel(const std::string& subject) {
  std::lock_guard lock(mutex);
  if (auto it = subject2item.find(subject); it != subject2item.end()) it->second.startedTime = {};
}

std::optional<stopwatchStats> stopwatch::Stats(const std::string& subject) const {
  std::lock_guard lock(mutex);
  auto it = subject2item.find(subject);
  if (it == subject2item.end()) return std::nullopt;
  return static_cast<const stopwatchStats&>(it->second);
}

std::string stopwatch::Report() const {
  std::lock_guard lock(mutex);
  std::string text;
  for (const auto& [subject, item] : subject2item) {
    // A subject that was started but never stopped has count 0 and gets a mean of 0 instead of a
    // division by zero.
    const double mean = item.count ? static_cast<double>(item.total) / static_cast<double>(item.count) : 0.0;
    char line[160];
    // snprintf truncates a line longer than the buffer rather than overrunning it.
    std::snprintf(line, sizeof line, ": count %lld, min %.1f µs, max %.1f µs, mean %.1f µs, total %.1f µs\n",
                  static_cast<long long>(item.count), static_cast<double>(item.min) / 1e3,
                  static_cast<double>(item.max) / 1e3, mean / 1e3, static_cast<double>(item.total) / 1e3);
    text += subject + line;
  }
  return text;
}

}  // namespace tessel
