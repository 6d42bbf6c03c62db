// The process-wide application object. Platform-neutral so far: it carries
// the Panicking event and the recovery step the window procedure runs after
// every message; the message loop adds to it.
#pragma once

#include <exception>
#include <shared_mutex>

#include "tessel/event.h"
#include "tessel/settings.h"

namespace tessel {

class Application {
 public:
  // The one application object; it exists from start-up to the end of the process.
  static Application& Instance();

  // Faults raised while a message is handled are published here as error
  // values, once anything was ever attached; otherwise they end the process.
  ErrorEvent& Panicking() noexcept { return panickingPublisher_.Event(); }

  // The recovery step for a fault caught while a message was handled: with no
  // Panicking slot ever made it ends the process with the fault's text;
  // otherwise it publishes the fault as an error value and returns.
  void RecoverFault(std::exception_ptr fault);

  // The settings store for window state, or null (this program installs none).
  // The store is not owned; it must outlive its installation. Any thread.
  tessel::Settings* Settings() const;
  void SetSettings(tessel::Settings* settings);

 private:
  Application() = default;
  ErrorEventPublisher panickingPublisher_;
  mutable std::shared_mutex mutex_;  // guards settings_
  tessel::Settings* settings_ = nullptr;
};

// Runs `handle` and applies the recovery step to any fault it raises; returns
// `fallback` after a recovered fault.
template <typename Result, typename Handle>
Result GuardFaults(Handle&& handle, Result fallback) noexcept {
  try {
    return handle();
  } catch (...) {
    Application::Instance().RecoverFault(std::current_exception());
    return fallback;
  }
}

}  // namespace tessel
