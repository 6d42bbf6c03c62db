#include "sysbind/comctl32.h"

namespace sysbind {
namespace {

// LoadIconWithScaleDown's fallback: loads nothing and leaves *icon as it was.
HRESULT loadNoScaledIcon(HINSTANCE, PCWSTR, int, int, HICON*) { return 0; }

}  // namespace

constinit Library comctl32{L"comctl32.dll"};

constinit BoolExport<decltype(&::InitCommonControlsEx)> InitCommonControlsEx{comctl32, "InitCommonControlsEx"};

constinit Export<decltype(&::ImageList_Create)> ImageList_Create{comctl32, "ImageList_Create"};
constinit BoolExport<decltype(&::ImageList_Destroy)> ImageList_Destroy{comctl32, "ImageList_Destroy"};
constinit Export<decltype(&::ImageList_AddMasked)> ImageList_AddMasked{comctl32, "ImageList_AddMasked"};
constinit Export<decltype(&::ImageList_ReplaceIcon)> ImageList_ReplaceIcon{comctl32, "ImageList_ReplaceIcon"};
constinit Export<decltype(&::ImageList_Add)> ImageList_Add{comctl32, "ImageList_Add"};
constinit BoolExport<decltype(&::ImageList_DrawEx)> ImageList_DrawEx{comctl32, "ImageList_DrawEx"};

constinit OptionalExport<decltype(&::LoadIconWithScaleDown)> LoadIconWithScaleDown{comctl32, "LoadIconWithScaleDown",
                                                                              &loadNoScaledIcon};

}  // namespace sysbind
