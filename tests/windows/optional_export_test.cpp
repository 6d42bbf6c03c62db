// Optional exports: the system's function where it exists, the fallback where not.
#include <gtest/gtest.h>

#include "sysbind/gdi32.h"
#include "sysbind/user32.h"

namespace sysbind {
namespace {

int fallbackCalls = 0;

// A fallback that counts its calls and marks its result.
int countingFallback(int value) {
  ++fallbackCalls;
  return -value;
}

TEST(OptionalExports, AMissingExportOrLibraryRunsTheFallbackOnEveryCall) {
  Library nowhere{L"tessel_no_such_library.dll"};
  struct Case {
    const char* what;
    Library& library;
  } cases[] = {{"missing export", user32}, {"missing library", nowhere}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OptionalExport<int(WINAPI*)(int)> missing{c.library, "TesselNoSuchExport", &countingFallback};
    fallbackCalls = 0;
    EXPECT_FALSE(missing.IsPresent());
    EXPECT_EQ(missing(3), -3);
    EXPECT_EQ(missing(5), -5);
    EXPECT_EQ(fallbackCalls, 2);
  }
}

TEST(OptionalExports, APresentExportIsCalledInsteadOfTheFallback) {
  OptionalExport<decltype(&::GetSystemMetricsForDpi)> forDpi{user32, "GetSystemMetricsForDpi",
                                                             [](int, UINT) { return -1; }};
  ASSERT_TRUE(forDpi.IsPresent());
  EXPECT_EQ(forDpi(SM_CXVSCROLL, 96), GetSystemMetrics(SM_CXVSCROLL));
}

TEST(OptionalExports, BoolResultsOfPresentExportsAndFallbacksAreBooleans) {
  OptionalBoolExport<decltype(&::IsWindow)> isWindow{user32, "IsWindow", [](HWND) { return true; }};
  OptionalBoolExport<decltype(&::IsWindow)> missing{user32, "TesselNoSuchExport", [](HWND) { return true; }};
  EXPECT_FALSE(isWindow(nullptr));
  EXPECT_TRUE(missing(nullptr));
}

// A hidden top-level window of a system class, destroyed at the end.
class PlainWindow {
 public:
  PlainWindow()
      : window_(CreateWindowEx(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr)) {}
  ~PlainWindow() {
    if (window_) DestroyWindow(window_);
  }
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;
  HWND Get() const { return window_; }

 private:
  HWND window_;
};

TEST(GetDpiForWindowFallback, IsTheWindowDeviceContextsLogPixelsY) {
  PlainWindow window;
  ASSERT_NE(window.Get(), nullptr);

  OptionalExport<decltype(&::GetDpiForWindow)> withoutGetDpiForWindow{user32, "TesselNoGetDpiForWindow",
                                                                      &DpiFromDeviceContext};
  EXPECT_EQ(withoutGetDpiForWindow(window.Get()), 96u);  // 100 % scaling
  EXPECT_EQ(withoutGetDpiForWindow(window.Get()), GetDpiForWindow(window.Get()));
}

TEST(GetDpiForWindowFallback, ReleasesTheDeviceContext) {
  // A released common device context goes back to the system's cache, and
  // the next GetDC of the window gets that same one again; a context the
  // fallback kept would make the next GetDC hand out another.
  PlainWindow window;
  ASSERT_NE(window.Get(), nullptr);
  HDC before = GetDC(window.Get());
  ReleaseDC(window.Get(), before);
  for (int call = 0; call < 3; ++call) DpiFromDeviceContext(window.Get());
  HDC after = GetDC(window.Get());
  ReleaseDC(window.Get(), after);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace sysbind
