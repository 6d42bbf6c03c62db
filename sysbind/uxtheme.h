// uxtheme.dll: visual-style themes and themed text.
#pragma once

#include "sysbind/library.h"

namespace sysbind {

extern Library uxtheme;

// Theme handles.
extern BoolExport<decltype(&::IsAppThemed)> IsAppThemed;
extern Export<decltype(&::OpenThemeData)> OpenThemeData;
extern Export<decltype(&::CloseThemeData)> CloseThemeData;

// Themed text; where the system lacks it, it returns 0 and draws nothing.
extern OptionalExport<decltype(&::DrawThemeTextEx)> DrawThemeTextEx;

}  // namespace sysbind
