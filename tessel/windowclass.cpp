#include "tessel/windowclass.h"

#include <set>

#include "sysbind/kernel32.h"
#include "sysbind/user32.h"
#include "tessel/fault.h"
#include "tessel/window.h"

namespace tessel {

namespace {

// The icon group the classes ask the program for first.
constexpr WORD classIconResource = 7;

// Names of the classes registered by the toolkit. User-interface thread only.
std::set<std::wstring>& registeredClasses() {
  static std::set<std::wstring> classes;
  return classes;
}

// Names of the declared classes that no window has needed yet. User-interface thread only.
std::set<std::wstring>& declaredClasses() {
  static std::set<std::wstring> classes;
  return classes;
}

bool isKnownClass(const std::wstring& className) {
  return registeredClasses().contains(className) || declaredClasses().contains(className);
}

}  // namespace

void MustRegisterWindowClassWithWndProcPtrAndStyle(const std::wstring& className, WNDPROC wndProc, UINT style) {
  if (isKnownClass(className)) Panic("window class already registered");

  HINSTANCE module = sysbind::GetModuleHandle(nullptr);
  if (!module) Panic("GetModuleHandle");

  // The program's own class icon if it has one, else the system's application icon.
  HICON icon = sysbind::LoadIcon(module, MAKEINTRESOURCEW(classIconResource));
  if (!icon) icon = sysbind::LoadIcon(nullptr, IDI_APPLICATION);
  if (!icon) Panic("LoadIcon");

  HCURSOR cursor = sysbind::LoadCursor(nullptr, IDC_ARROW);
  if (!cursor) Panic("LoadCursor");

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = wndProc;
  windowClass.hInstance = module;
  windowClass.hIcon = icon;
  windowClass.hCursor = cursor;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = className.c_str();
  if (sysbind::RegisterClassEx(&windowClass) == 0) Panic("RegisterClassEx");

  registeredClasses().insert(className);
}

void MustRegisterWindowClass(const std::wstring& className) {
  MustRegisterWindowClassWithWndProcPtrAndStyle(className, defaultWndProc, 0);
}

void MustDeclareWindowClass(const std::wstring& className) {
  if (isKnownClass(className)) Panic("window class already registered");
  declaredClasses().insert(className);
}

void registerDeclaredWindowClass(const std::wstring& className) {
  // Taken off the declared set first, so that the registration's own check passes once.
  if (declaredClasses().erase(className) == 0) return;
  MustRegisterWindowClass(className);
}

bool isRegisteredWindowClass(const std::wstring& className) { return registeredClasses().contains(className); }

}  // namespace tessel
