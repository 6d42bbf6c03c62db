// The process-wide application object: the Panicking event and the recovery
// step the window procedure runs after every message, the settings store and
// the program's names, and the way to the calling thread's active form.
// Platform-neutral except ActiveForm, which the Windows part defines.
#pragma once

#include <exception>
#include <shared_mutex>
#include <string>

#include "tessel/event.h"
#include "tessel/settings.h"

namespace tessel {

class Form;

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
  // Clears the store only while it is this one (a later installation stays).
  void UninstallSettings(const tessel::Settings* settings);

  // Names a settings store would file the program's state under; empty unless set. Any thread.
  std::string OrganizationName() const;
  void SetOrganizationName(std::string name);
  std::string ProductName() const;
  void SetProductName(std::string name);

  // Whether the program is on its way out, and with which code: nothing sets
  // them (the downloader ends the process from its closing handler). Any thread.
  bool Exiting() const;
  int ExitCode() const;

  // The active form of the calling thread's window group, or null (Windows only: windowgroup.cpp).
  tessel::Form* ActiveForm() const;

 private:
  Application() = default;
  mutable std::shared_mutex mutex_;  // guards every field below but the publisher
  std::string organizationName_;
  std::string productName_;
  tessel::Settings* settings_ = nullptr;
  bool exiting_ = false;
  int exitCode_ = 0;
  ErrorEventPublisher panickingPublisher_;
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
