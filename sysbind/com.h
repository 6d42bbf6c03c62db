// COM interface bindings: the methods this program calls on system COM
// objects. The interfaces themselves (IClassFactory, IOleInPlaceObject,
// IOleInPlaceActiveObject, IWebBrowser2, IAccPropServices, ITaskbarList3)
// come from the system's headers, whose method tables match the system's objects.
#pragma once

#include <concepts>
#include <span>

#include "sysbind/win32.h"

#include <exdisp.h>
#include <oleacc.h>
#include <shobjidl.h>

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

// The taskbar's list object (CLSID_TaskbarList), spelled out so that no
// import library of GUIDs is needed.
inline constexpr CLSID clsidTaskbarList = {0x56FDF344, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};

// IClassFactory::CreateInstance.
inline HRESULT CreateInstance(IClassFactory* factory, IUnknown* outer, REFIID iid, void** object) {
  return factory->CreateInstance(outer, iid, object);
}

// ITaskbarList3::SetOverlayIcon; a null icon removes the overlay.
inline HRESULT SetOverlayIcon(ITaskbarList3* list, HWND window, HICON icon, LPCWSTR description) {
  return list->SetOverlayIcon(window, icon, description);
}

// ITaskbarList3::SetProgressValue.
inline HRESULT SetProgressValue(ITaskbarList3* list, HWND window, ULONGLONG completed, ULONGLONG total) {
  return list->SetProgressValue(window, completed, total);
}

// ITaskbarList3::SetProgressState.
inline HRESULT SetProgressState(ITaskbarList3* list, HWND window, TBPFLAG flags) {
  return list->SetProgressState(window, flags);
}

}  // namespace sysbind
