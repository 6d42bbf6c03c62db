// gdiplus.dll: start-up and decoding image files into GDI bitmaps.
//
// The SDK declares the flat API inside its C++ class library, so the few
// types and signatures used here are declared in this file instead, with the
// layout of the system's headers.
#pragma once

#include <cstdint>
#include <string_view>

#include "sysbind/library.h"

namespace sysbind {

// The result of every GDI+ call (Status in the SDK).
enum class GpStatus : std::int32_t {
  Ok = 0,
  GenericError,
  InvalidParameter,
  OutOfMemory,
  ObjectBusy,
  InsufficientBuffer,
  NotImplemented,
  Win32Error,
  WrongState,
  Aborted,
  FileNotFound,
  ValueOverflow,
  AccessDenied,
  UnknownImageFormat,
  FontFamilyNotFound,
  FontStyleNotFound,
  NotTrueTypeFont,
  UnsupportedGdiplusVersion,
  GdiplusNotInitialized,
  PropertyNotFound,
  PropertyNotSupported,
  ProfileNotFound,
};

// The enumerator's name ("Ok" ... "ProfileNotFound"), or "Unknown Status Value".
std::string_view GpStatusName(GpStatus status) noexcept;

// GdiplusStartup's input and output.
struct GdiplusStartupInput {
  UINT32 GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};

// Opaque GDI+ objects; a bitmap is an image.
struct GpImage {};
struct GpBitmap : GpImage {};

// 0xAARRGGBB.
using ARGB = DWORD;

extern Library gdiplus;

// Start-up and shut-down of the library for the process.
extern Export<GpStatus(WINAPI*)(ULONG_PTR* token, const GdiplusStartupInput* input,
                                GdiplusStartupOutput* output)> GdiplusStartup;
extern Export<void(WINAPI*)(ULONG_PTR token)> GdiplusShutdown;

// Image files to GDI bitmaps.
extern Export<GpStatus(WINAPI*)(const WCHAR* fileName, GpBitmap** bitmap)> GdipCreateBitmapFromFile;
extern Export<GpStatus(WINAPI*)(GpBitmap* bitmap, HBITMAP* result, ARGB background)> GdipCreateHBITMAPFromBitmap;
extern Export<GpStatus(WINAPI*)(GpImage* image)> GdipDisposeImage;

}  // namespace sysbind
