// A test fixture that makes the system refuse to create windows of one class
// on this thread (a CBT hook vetoing HCBT_CREATEWND), to drive creation failures.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

class CreationVeto {
 public:
  explicit CreationVeto(std::wstring className) {
    vetoedClass() = std::move(className);
    hook_ = SetWindowsHookExW(WH_CBT, &CreationVeto::hookProc, nullptr, GetCurrentThreadId());
  }
  ~CreationVeto() {
    if (hook_) UnhookWindowsHookEx(hook_);
    vetoedClass().clear();
  }
  CreationVeto(const CreationVeto&) = delete;
  CreationVeto& operator=(const CreationVeto&) = delete;

  bool installed() const { return hook_ != nullptr; }

 private:
  static std::wstring& vetoedClass() {
    static std::wstring name;
    return name;
  }
  // The class itself, or its versioned name under common controls 6 ("6.0...!Button").
  static bool matches(const wchar_t* name) {
    const std::wstring& vetoed = vetoedClass();
    if (_wcsicmp(name, vetoed.c_str()) == 0) return true;
    const wchar_t* bang = wcsrchr(name, L'!');
    return bang && _wcsicmp(bang + 1, vetoed.c_str()) == 0;
  }
  static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
      const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
      const LPCWSTR name = create->lpcs->lpszClass;
      if (!IS_INTRESOURCE(name) && matches(name)) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_ = nullptr;
};

}  // namespace testing_support
