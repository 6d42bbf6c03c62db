/*
 * Binds uxtheme's theme exports. DrawThemeTextEx is optional; where uxtheme lacks it, the local
 * drawNoThemeText, whose parameters match it, stands in.
 */
#include "sysbind/uxtheme.h"

namespace sysbind {
namespace {

// DrawThemeTextEx's fallback: draws nothing.
HRESULT drawNoThemeText(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPRECT, const DTTOPTS*) { return 0; }

}  // namespace

constinit Library uxtheme{L"uxtheme.dll"};

constinit BoolExport<decltype(&::IsAppThemed)> IsAppThemed{uxtheme, "IsAppThemed"};
constinit Export<decltype(&::OpenThemeData)> OpenThemeData{uxtheme, "OpenThemeData"};
constinit Export<decltype(&::CloseThemeData)> CloseThemeData{uxtheme, "CloseThemeData"};

// The fallback's 0 is S_OK, so a caller checking the HRESULT sees success with nothing drawn.
constinit OptionalExport<decltype(&::DrawThemeTextEx)> DrawThemeTextEx{uxtheme, "DrawThemeTextEx", &drawNoThemeText};

}  // namespace sysbind
