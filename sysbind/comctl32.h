// comctl32.dll: common-control initialisation, image lists, scaled icon loading.
#pragma once

#include "sysbind/library.h"

namespace sysbind {

extern Library comctl32;

// Common-control initialisation.
extern BoolExport<decltype(&::InitCommonControlsEx)> InitCommonControlsEx;

// Image lists.
extern Export<decltype(&::ImageList_Create)> ImageList_Create;
extern BoolExport<decltype(&::ImageList_Destroy)> ImageList_Destroy;
extern Export<decltype(&::ImageList_AddMasked)> ImageList_AddMasked;
extern Export<decltype(&::ImageList_ReplaceIcon)> ImageList_ReplaceIcon;
extern Export<decltype(&::ImageList_Add)> ImageList_Add;
extern BoolExport<decltype(&::ImageList_DrawEx)> ImageList_DrawEx;

// Scaled icon loading; where the system lacks it, it returns
// HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) and leaves the output handle
// untouched, so callers can tell the missing function from a missing icon.
using LoadIconWithScaleDownExport = OptionalExport<decltype(&::LoadIconWithScaleDown)>;
extern LoadIconWithScaleDownExport LoadIconWithScaleDown;
// The fallback of LoadIconWithScaleDown where the export is missing.
HRESULT LoadIconWithScaleDownFallback(HINSTANCE instance, PCWSTR name, int width, int height, HICON* icon);

}  // namespace sysbind
