// Enumerating a window's native descendants, and the state storage of
// persistable descendants that goes by it.
#include "sysbind/user32.h"
#include "tessel/application.h"
#include "tessel/container.h"
#include "tessel/windowbase.h"
#include "tessel/windowregistry.h"

namespace tessel {

namespace {

// EnumChildWindows' callback: the visitor travels in the parameter, so
// enumerations need no shared slot and may nest.
BOOL CALLBACK visitDescendantHandle(HWND hwnd, LPARAM param) {
  auto& visit = *reinterpret_cast<const std::function<bool(HWND)>*>(param);
  return visit(hwnd) ? TRUE : FALSE;
}

Error noSettingsError() { return newError("App().Settings() must not be nil"); }

}  // namespace

void WindowBase::forEachDescendantRaw(const std::function<bool(HWND)>& f) const {
  (void)sysbind::EnumChildWindows(Handle(), visitDescendantHandle, reinterpret_cast<LPARAM>(&f));
}

void WindowBase::ForEachDescendant(const std::function<bool(WindowBase&)>& f) const {
  forEachDescendantRaw([&](HWND hwnd) {
    WindowBase* window = windowRegistry::Find(hwnd);
    return window ? f(*window) : true;
  });
}

std::string WindowBase::path() const {
  WindowBase* parent = windowRegistry::Find(sysbind::GetAncestor(Handle(), GA_PARENT));
  if (!parent) return name_;
  return parent->path() + "/" + name_;
}

Result<std::string> WindowBase::ReadState() const {
  Settings* settings = Application::Instance().Settings();
  if (!settings) return noSettingsError();
  return settings->Get(path()).value_or(std::string());
}

Result<void> WindowBase::WriteState(const std::string& state) {
  Settings* settings = Application::Instance().Settings();
  if (!settings) return noSettingsError();
  // An unnamed window on the way makes the path unusable: nothing is written.
  const std::string key = path();
  if (key.empty() || key.front() == '/' || key.back() == '/' || key.find("//") != std::string::npos) return Ok();
  return settings->PutExpiring(key, state);
}

namespace {

// Saves or restores every persistable descendant; the first error, or the
// first container (which handles its own children), ends the walk.
Result<void> forEachPersistableDescendant(const WindowBase& window, Result<void> (Persistable::*operation)()) {
  Result<void> result;
  window.ForEachDescendant([&](WindowBase& descendant) {
    if (auto* persistable = dynamic_cast<Persistable*>(&descendant); persistable && persistable->Persistent()) {
      result = (persistable->*operation)();
      if (!result) return false;
    }
    return dynamic_cast<Container*>(&descendant) == nullptr;
  });
  return result;
}

}  // namespace

Result<void> WindowBase::SaveState() { return forEachPersistableDescendant(*this, &Persistable::SaveState); }

Result<void> WindowBase::RestoreState() { return forEachPersistableDescendant(*this, &Persistable::RestoreState); }

}  // namespace tessel
