// The process-wide map from native window handle to the bound toolkit
// object. An object is entered when it is bound (initWindowWithCfg) and
// removed when its native window is destroyed or the object disposed of, so
// every pointer in it refers to a live, bound object. The registry owns nothing.
//
// Threads: the user-interface thread only (no lock).
#pragma once

#include <functional>

#include "sysbind/win32.h"

namespace tessel {

class WindowBase;

namespace windowRegistry {

// The object bound to hwnd, or null.
WindowBase* Find(HWND hwnd) noexcept;
void Add(HWND hwnd, WindowBase* window);
void Remove(HWND hwnd) noexcept;
// Calls visit for every bound object, in no particular order; visit must not
// change the registry.
void ForEach(const std::function<void(WindowBase&)>& visit);
// Whether hwnd is registered.
inline bool Contains(HWND hwnd) noexcept { return Find(hwnd) != nullptr; }

}  // namespace windowRegistry

}  // namespace tessel
