// COM interface bindings: the methods this program calls on system COM
// objects. The interfaces themselves (IClassFactory, IOleInPlaceObject,
// IOleInPlaceActiveObject, IWebBrowser2, IAccPropServices) come from the
// system's headers, whose method tables match the system's objects.
#pragma once

#include <concepts>
#include <span>

#include "sysbind/win32.h"

#include <exdisp.h>
#include <oleacc.h>

namespace sysbind {

// IUnknown::Release (method-table slot 2) of any interface, for example
// IClassFactory, IOleInPlaceObject, IWebBrowser2 or IOleInPlaceActiveObject.
// Returns the object's remaining reference count.
template <typename Interface>
  requires std::derived_from<Interface, IUnknown>
ULONG Release(Interface* object) {
  return object->Release();
}

// IAccPropServices::ClearHwndProps: the list goes as pointer and count, a
// null pointer and 0 when it is empty.
inline HRESULT ClearHwndProps(IAccPropServices* services, HWND window, DWORD objectId, DWORD childId,
                              std::span<const MSAAPROPID> properties) {
  return services->ClearHwndProps(window, objectId, childId, properties.empty() ? nullptr : properties.data(),
                                  static_cast<int>(properties.size()));
}

}  // namespace sysbind
