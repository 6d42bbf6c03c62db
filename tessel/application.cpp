/*
 * Implements the application object as a static made on first use, its fault recovery, and its
 * mutex-guarded properties. Getters take a shared lock and setters an exclusive one on the one
 * mutex; the Panicking publisher stays outside it.
 */
#include "tessel/application.h"

#include <mutex>

#include "tessel/fault.h"

namespace tessel {

namespace {

// The printed text of any raised value.
std::string faultText(std::exception_ptr fault) {
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown fault";
  }
}

// The raised value as an error value: a carried error is wrapped, anything else
// becomes a new error with its printed text.
Error faultAsError(std::exception_ptr fault) {
  try {
    // A Fault that carries an error keeps that error inside the new one; a Fault without one gives
    // only its message.
    std::rethrow_exception(fault);
  } catch (const Fault& f) {
    if (f.CarriedError()) return wrapErrorNoPanic(f.CarriedError());
    return newErrorNoPanic(f.what());
  } catch (...) {
    return newErrorNoPanic(faultText(fault));
  }
}

}  // namespace

Application& Application::Instance() {
  static Application application;
  return application;
}

void Application::RecoverFault(std::exception_ptr fault) {
  if (!fault) return;
  // With no slot ever made there is nobody to publish to, so the process ends before any error
  // value is built.
  if (Panicking().SlotCount() == 0) FatalExit(faultText(fault));
  Error error = faultAsError(fault);
  try {
    // A slot that raises here would escape the noexcept GuardFaults, so the process ends with that
    // fault's text instead.
    panickingPublisher_.Publish(error);
  } catch (...) {
    FatalExit("a Panicking handler raised: " + faultText(std::current_exception()));
  }
}

tessel::Settings* Application::Settings() const {
  std::shared_lock lock(mutex_);
  return settings_;
}

void Application::SetSettings(tessel::Settings* settings) {
  std::unique_lock lock(mutex_);
  settings_ = settings;
}

void Application::UninstallSettings(const tessel::Settings* settings) {
  std::unique_lock lock(mutex_);
  // The comparison runs under the exclusive lock, so a store another thread installed meanwhile is
  // not cleared.
  if (settings_ == settings) settings_ = nullptr;
}

std::string Application::OrganizationName() const {
  std::shared_lock lock(mutex_);
  return organizationName_;
}

void Application::SetOrganizationName(std::string name) {
  std::unique_lock lock(mutex_);
  organizationName_ = std::move(name);
}

std::string Application::ProductName() const {
  std::shared_lock lock(mutex_);
  return productName_;
}

void Application::SetProductName(std::string name) {
  std::unique_lock lock(mutex_);
  productName_ = std::move(name);
}

bool Application::Exiting() const {
  std::shared_lock lock(mutex_);
  return exiting_;
}

int Application::ExitCode() const {
  std::shared_lock lock(mutex_);
  return exitCode_;
}

}  // namespace tessel
