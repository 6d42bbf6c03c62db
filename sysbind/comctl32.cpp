/*
 * Binds comctl32.dll: one Library object names the DLL, and each Export, BoolExport or
 * OptionalExport below is tied to it and to an export name. LoadIconWithScaleDown also carries a
 * fallback for systems that lack it.
 */
#include "sysbind/comctl32.h"

namespace sysbind {

// Loads nothing, leaves *icon as it was and says that the function is missing.
HRESULT LoadIconWithScaleDownFallback(HINSTANCE, PCWSTR, int, int, HICON*) {
  return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
}

// constinit makes this constant-initialised, so static objects in other files can use these
// bindings during their own start-up without an ordering problem.
constinit Library comctl32{L"comctl32.dll"};

constinit BoolExport<decltype(&::InitCommonControlsEx)> InitCommonControlsEx{comctl32, "InitCommonControlsEx"};

constinit Export<decltype(&::ImageList_Create)> ImageList_Create{comctl32, "ImageList_Create"};
constinit BoolExport<decltype(&::ImageList_Destroy)> ImageList_Destroy{comctl32, "ImageList_Destroy"};
constinit Export<decltype(&::ImageList_AddMasked)> ImageList_AddMasked{comctl32, "ImageList_AddMasked"};
constinit Export<decltype(&::ImageList_ReplaceIcon)> ImageList_ReplaceIcon{comctl32, "ImageList_ReplaceIcon"};
constinit Export<decltype(&::ImageList_Add)> ImageList_Add{comctl32, "ImageList_Add"};
constinit BoolExport<decltype(&::ImageList_DrawEx)> ImageList_DrawEx{comctl32, "ImageList_DrawEx"};

// The fallback's parameters match LoadIconWithScaleDown's, so the optional export can call it in
// its place.
constinit LoadIconWithScaleDownExport LoadIconWithScaleDown{comctl32, "LoadIconWithScaleDown",
                                                          &LoadIconWithScaleDownFallback};

}  // namespace sysbind
