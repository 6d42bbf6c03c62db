#include "sysbind/gdiplus.h"

#include <array>

namespace sysbind {

constinit Library gdiplus{L"gdiplus.dll"};

constinit Export<GpStatus(WINAPI*)(ULONG_PTR*, const GdiplusStartupInput*, GdiplusStartupOutput*)> GdiplusStartup{
    gdiplus, "GdiplusStartup"};
constinit Export<void(WINAPI*)(ULONG_PTR)> GdiplusShutdown{gdiplus, "GdiplusShutdown"};

constinit Export<GpStatus(WINAPI*)(const WCHAR*, GpBitmap**)> GdipCreateBitmapFromFile{gdiplus,
                                                                                      "GdipCreateBitmapFromFile"};
constinit Export<GpStatus(WINAPI*)(GpBitmap*, HBITMAP*, ARGB)> GdipCreateHBITMAPFromBitmap{
    gdiplus, "GdipCreateHBITMAPFromBitmap"};
constinit Export<GpStatus(WINAPI*)(GpImage*)> GdipDisposeImage{gdiplus, "GdipDisposeImage"};

std::string_view GpStatusName(GpStatus status) noexcept {
  static constexpr std::array<std::string_view, 22> names = {
      "Ok",
      "GenericError",
      "InvalidParameter",
      "OutOfMemory",
      "ObjectBusy",
      "InsufficientBuffer",
      "NotImplemented",
      "Win32Error",
      "WrongState",
      "Aborted",
      "FileNotFound",
      "ValueOverflow",
      "AccessDenied",
      "UnknownImageFormat",
      "FontFamilyNotFound",
      "FontStyleNotFound",
      "NotTrueTypeFont",
      "UnsupportedGdiplusVersion",
      "GdiplusNotInitialized",
      "PropertyNotFound",
      "PropertyNotSupported",
      "ProfileNotFound",
  };
  auto index = static_cast<std::int32_t>(status);
  if (index < 0 || index >= static_cast<std::int32_t>(names.size())) return "Unknown Status Value";
  return names[static_cast<std::size_t>(index)];
}

}  // namespace sysbind
