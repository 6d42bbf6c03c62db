#include "tessel/icon.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "sysbind/buffertext.h"
#include "sysbind/comctl32.h"
#include "sysbind/gdi32.h"
#include "sysbind/kernel32.h"
#include "sysbind/shell32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/bitmap.h"
#include "tessel/devicedpi.h"
#include "tessel/dpi.h"
#include "tessel/lasterror.h"

namespace tessel {
namespace {

// The absolute form of a path, as the system makes it (empty on failure).
// Asked of the system directly: the library's filesystem::absolute would carry
// its whole stream and locale machinery into the program.
std::wstring absolutePath(const std::wstring& path) {
  return sysbind::TextFromBuffer(
      [&](wchar_t* buffer, DWORD size) { return sysbind::GetFullPathName(path.c_str(), size, buffer, nullptr); });
}

// The drawing handles an icon keeps besides those it hands out.
constexpr std::size_t drawingHandleLimit = 4;

// The DPI a drawing handle is made for: the wanted one rounded up to a
// quarter-octave step of 96 dpi (…, 72, 84, 96, 120, 144, 168, 192, 240, …).
// Near widths share one handle, the usual DPIs are steps themselves, and a
// handle is at most a quarter larger than drawn, which DrawIconEx scales down.
int steppedDPI(int wanted) {
  if (wanted <= 1) return 1;
  std::int64_t octave = 96;  // ends as the smallest 96 × 2^k (k may be negative) at or above wanted
  while (octave < wanted) octave *= 2;
  while (octave > 1 && octave / 2 >= wanted) octave /= 2;
  const std::int64_t step = std::max<std::int64_t>(1, octave / 8);
  return static_cast<int>((wanted + step - 1) / step * step);
}

}  // namespace

// An icon of that source whose 96-dpi handle exists already; a size with a 0
// member means the small-icon size.
Result<std::shared_ptr<Icon>> newIcon(std::string filePath, int index, bool hasIndex, ResourceName res, Size size,
                                      bool isStock) {
  auto icon = std::shared_ptr<Icon>(new Icon());
  icon->isStock_ = isStock;
  icon->filePath_ = std::move(filePath);
  icon->index_ = index;
  icon->hasIndex_ = hasIndex;
  icon->res_ = std::move(res);
  icon->size96dpi_ = size.Width == 0 || size.Height == 0 ? defaultIconSize() : size;
  if (auto handle = icon->handleForDPIWithError(96); !handle) return handle.error();
  return icon;
}

Size defaultIconSize() {
  return {sysbind::GetSystemMetricsForDpi(SM_CXSMICON, 96), sysbind::GetSystemMetricsForDpi(SM_CYSMICON, 96)};
}

Result<std::shared_ptr<Icon>> NewIconFromResourceId(std::uint16_t id) {
  return newIcon({}, 0, false, ResourceName::FromId(id), {}, false);
}

Result<std::shared_ptr<Icon>> NewIconFromResourceWithSize(const std::string& name, Size size) {
  return newIcon({}, 0, false, ResourceName::FromName(name), size, false);
}

Result<std::shared_ptr<Icon>> NewIconFromFileWithSize(const std::string& path, Size size) {
  return newIcon(path, 0, false, {}, size, false);
}

Result<std::shared_ptr<Icon>> NewIconExtractedFromFileWithSize(const std::string& path, int index, int size) {
  return newIcon(path, index, true, {}, {size, size}, false);
}

Result<std::shared_ptr<Icon>> NewStockIcon(LPCWSTR id) {
  if (!IS_INTRESOURCE(id)) return newError("a stock icon is named by its identifier");
  return newIcon({}, 0, false, ResourceName::FromId(static_cast<std::uint16_t>(reinterpret_cast<ULONG_PTR>(id))), {},
                 true);
}

Result<std::shared_ptr<Icon>> IconApplication() { return NewStockIcon(IDI_APPLICATION); }
Result<std::shared_ptr<Icon>> IconError() { return NewStockIcon(IDI_ERROR); }
Result<std::shared_ptr<Icon>> IconInformation() { return NewStockIcon(IDI_INFORMATION); }
Result<std::shared_ptr<Icon>> IconQuestion() { return NewStockIcon(IDI_QUESTION); }
Result<std::shared_ptr<Icon>> IconShield() { return NewStockIcon(IDI_SHIELD); }
Result<std::shared_ptr<Icon>> IconWarning() { return NewStockIcon(IDI_WARNING); }
Result<std::shared_ptr<Icon>> IconWinLogo() { return NewStockIcon(IDI_WINLOGO); }

Result<HICON> Icon::handleForDPIWithError(int dpi) {
  if (auto found = dpi2hIcon_.find(dpi); found != dpi2hIcon_.end()) return found->second;
  auto handle = loadHandle(dpi);
  if (!handle) return handle;
  dpi2hIcon_.emplace(dpi, *handle);
  return handle;
}

Result<HICON> Icon::loadHandle(int dpi) {
  // The source: a file by its absolute path, a resource of the program, or a
  // stock icon of the system (no module).
  std::wstring path;
  HMODULE module = nullptr;
  if (!filePath_.empty()) {
    path = absolutePath(sysbind::ToUtf16(filePath_));
    if (path.empty()) {
      return newError("cannot make an absolute path of '" + filePath_ + "': GetFullPathName: Error " +
                      std::to_string(sysbind::GetLastError()));
    }
  } else if (res_.Empty()) {
    return newError("the icon has no source to load it for " + std::to_string(dpi) + " dpi from");
  } else if (!isStock_) {
    module = sysbind::GetModuleHandle(nullptr);
    if (!module) return lastError("GetModuleHandle");
  }
  LPCWSTR name = filePath_.empty() ? res_.Get() : path.c_str();

  tessel::Size pixels = SizeFrom96DPI(size96dpi_.Width == 0 || size96dpi_.Height == 0 ? defaultIconSize() : size96dpi_, dpi);
  HICON handle = nullptr;
  if (hasIndex_) {
    // The small icon's size goes in the high 16 bits.
    UINT sizes = static_cast<UINT>(pixels.Width & 0xFFFF) << 16;
    sysbind::SHDefExtractIcon(name, index_, 0, nullptr, &handle, sizes);
    if (!handle) return newError("SHDefExtractIcon");
  } else {
    auto loaded = loadIconWithScaleDown(sysbind::LoadIconWithScaleDown, module, name, pixels);
    if (!loaded) return loaded.error();
    handle = *loaded;
  }
  return handle;
}

Result<HICON> Icon::drawingHandle(int dpi) {
  if (auto found = dpi2hIcon_.find(dpi); found != dpi2hIcon_.end()) return found->second;
  auto kept = std::find_if(drawingHandles_.begin(), drawingHandles_.end(),
                           [dpi](const auto& entry) { return entry.first == dpi; });
  if (kept != drawingHandles_.end()) {
    std::rotate(drawingHandles_.begin(), kept, kept + 1);
    return drawingHandles_.front().second;
  }
  auto made = loadHandle(dpi);
  if (!made) return made;
  drawingHandles_.insert(drawingHandles_.begin(), {dpi, *made});
  if (drawingHandles_.size() > drawingHandleLimit) {
    sysbind::DestroyIcon(drawingHandles_.back().second);
    drawingHandles_.pop_back();
  }
  return made;
}

Result<HICON> loadIconWithScaleDown(sysbind::LoadIconWithScaleDownExport& load, HMODULE module, LPCWSTR name,
                                    Size pixels) {
  HICON handle = nullptr;
  const HRESULT hr = load(module, name, static_cast<int>(pixels.Width), static_cast<int>(pixels.Height), &handle);
  if (handle) return handle;
  const DWORD code = sysbind::GetLastError();  // before anything else can change it
  if (!load.IsPresent())
    return errorFromHRESULT(std::string(load.ExportName()) + " is missing from " + sysbind::ToUtf8(load.Owner().FileName()),
                            hr);
  return errorFromCode("LoadIconWithScaleDown", code);
}

void Icon::Dispose() {
  if (isStock_) return;
  destroyHandles();
}

void Icon::destroyHandles() noexcept {
  for (auto& [dpi, handle] : dpi2hIcon_) sysbind::DestroyIcon(handle);
  dpi2hIcon_.clear();
  for (auto& [dpi, handle] : drawingHandles_) sysbind::DestroyIcon(handle);
  drawingHandles_.clear();
}

Result<void> Icon::draw(HDC hdc, Point point) {
  tessel::Size size = SizeFrom96DPI(size96dpi_, dpiForHDC(hdc));
  return drawStretched(hdc, {point.X, point.Y, size.Width, size.Height});
}

Result<void> Icon::drawStretched(HDC hdc, Rectangle bounds) {
  int wanted = size96dpi_.Width > 0 ? static_cast<int>(bounds.Width * 96 / size96dpi_.Width) : 96;
  auto made = dpi2hIcon_.contains(wanted) ? handleForDPIWithError(wanted) : drawingHandle(steppedDPI(wanted));
  HICON handle = made ? *made : nullptr;
  if (!handle) {
    // Fall back to the smallest held DPI above the wanted one, else the largest.
    std::map<int, HICON> held = dpi2hIcon_;
    held.insert(drawingHandles_.begin(), drawingHandles_.end());
    for (auto& [dpi, stored] : held) {
      handle = stored;
      if (dpi > wanted) break;
    }
    if (!handle) return made.error();
  }
  if (!sysbind::DrawIconEx(hdc, static_cast<int>(bounds.X), static_cast<int>(bounds.Y), handle,
                           static_cast<int>(bounds.Width), static_cast<int>(bounds.Height), 0, nullptr, DI_NORMAL))
    return lastError("DrawIconEx");
  return Ok();
}

Result<HICON> createAlphaCursorOrIconFromBitmap(Bitmap& bitmap, Point hotspot, bool isIcon) {
  Size size = bitmap.sizePixels();
  HBITMAP mask = sysbind::CreateBitmap(static_cast<int>(size.Width), static_cast<int>(size.Height), 1, 1, nullptr);
  if (!mask) return newError("CreateBitmap failed");
  ICONINFO info{};
  info.fIcon = isIcon ? TRUE : FALSE;
  info.xHotspot = static_cast<DWORD>(hotspot.X);
  info.yHotspot = static_cast<DWORD>(hotspot.Y);
  info.hbmMask = mask;
  info.hbmColor = bitmap.handle();
  HICON handle = sysbind::CreateIconIndirect(&info);  // copies both bitmaps
  sysbind::DeleteObject(mask);
  return handle;
}

Result<std::shared_ptr<Icon>> newIconFromImageForDPI(Image& image, int dpi) {
  tessel::Size size = image.Size();
  auto bitmap = NewBitmapFromImageWithSize(image, SizeFrom96DPI(size, dpi));
  if (!bitmap) return bitmap.error();
  auto handle = createAlphaCursorOrIconFromBitmap(**bitmap, {0, 0}, true);
  if (!handle) return handle.error();
  if (!*handle) return lastError("CreateIconIndirect");
  auto icon = std::shared_ptr<Icon>(new Icon());
  icon->dpi2hIcon_.emplace(dpi, *handle);
  icon->size96dpi_ = size;
  return icon;
}

}  // namespace tessel
