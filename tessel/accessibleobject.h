// What screen readers learn of a toolkit window: its client object is the
// system's standard one (CreateStdAccessibleObject) with the name or the role
// replaced, handed out on WM_GETOBJECT; and the name given through the
// system's dynamic annotation where it offers that.
//
// Threads: the window's thread. The object handed out may be called from
// other processes through the system's marshalling, always on that thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sysbind/win32.h"
#include "tessel/result.h"

namespace tessel {

// What a window's client object says instead of the standard answer.
struct AccessibleOverride {
  // The name, asked anew on every question; empty: the standard name.
  std::function<std::string()> name;
  // A role (ROLE_SYSTEM_...) reported with no name at all; 0: the standard role and name.
  LONG role = 0;
};

// The WM_GETOBJECT answer for OBJID_CLIENT: the standard client object
// wrapped with the override. 0 (the system answers) for other objects, or
// when the standard object cannot be made.
LRESULT answerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam, AccessibleOverride override);

// Names the window's client object through IAccPropServices::SetHwndPropStr.
// A system or thread without the service, or without its setters (E_NOTIMPL,
// as on Wine), counts as done; another failing HRESULT is the error.
Result<void> annotateAccessibleName(HWND hwnd, std::string_view name);
// Clears that name (IAccPropServices::ClearHwndProps); the same systems count as done.
Result<void> clearAccessibleName(HWND hwnd);

}  // namespace tessel
