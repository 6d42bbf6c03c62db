/*
 * Makes the system's taskbar-list object through its class factory and wraps it in a
 * ProgressIndicator, which passes overlay icon, progress value and progress state to the system
 * for one window. The overlay and the state are stored only after the system accepts them.
 * Completed and total are stored first and then sent together, so each setter shows the new number
 * with the other's stored one.
 */
#include "tessel/progressindicator.h"

#include "sysbind/ole32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/icon.h"

namespace tessel {

namespace {

// Every kind of server: in-process, handler, local and remote.
constexpr DWORD anyServer = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
static_assert(anyServer == 0x17);

// Releases a class object on every way out.
struct ClassObjectRelease {
  void operator()(IClassFactory* factory) const { sysbind::Release(factory); }
};

}  // namespace

Result<std::unique_ptr<ProgressIndicator>> newTaskbarList3(HWND hwnd) {
  IClassFactory* rawFactory = nullptr;
  HRESULT hr = sysbind::CoGetClassObject(sysbind::clsidTaskbarList, anyServer, nullptr, __uuidof(IClassFactory),
                                         reinterpret_cast<void**>(&rawFactory));
  if (FAILED(hr)) return errorFromHRESULT("CoGetClassObject", hr);
  // From here on, every return releases the factory, success included; the list keeps its own
  // reference.
  std::unique_ptr<IClassFactory, ClassObjectRelease> factory(rawFactory);

  ITaskbarList3* list = nullptr;
  hr = sysbind::CreateInstance(factory.get(), nullptr, __uuidof(ITaskbarList3), reinterpret_cast<void**>(&list));
  if (FAILED(hr)) return errorFromHRESULT("IClassFactory.CreateInstance", hr);
  // The object is used as it comes: HrInit is not called.
  return std::make_unique<ProgressIndicator>(hwnd, list);
}

ProgressIndicator::~ProgressIndicator() { sysbind::Release(taskbarList3_); }

// If the icon has no handle for the window's DPI, the button shows no overlay, but the icon is
// still stored, so reapplyOverlayIcon tries it again later.
Result<void> ProgressIndicator::SetOverlayIcon(std::shared_ptr<Icon> icon, std::string_view description) {
  // An icon without a handle for the window's DPI shows as none.
  HICON handle = nullptr;
  if (icon)
    if (Result<HICON> made = icon->handleForDPIWithError(static_cast<int>(sysbind::GetDpiForWindow(hwnd_))); made)
      handle = *made;
  // The system takes a NUL-terminated text: one with a NUL inside goes empty.
  const std::wstring text =
      description.find('\0') == std::string_view::npos ? sysbind::ToUtf16(description) : std::wstring();

  // On failure the method returns before the stored icon and description change.
  if (HRESULT hr = sysbind::SetOverlayIcon(taskbarList3_, hwnd_, handle, text.c_str()); FAILED(hr))
    return errorFromHRESULT("ITaskbarList3.SetOverlayIcon", hr);
  overlayIcon_ = std::move(icon);
  overlayIconDescription_ = std::string(description);
  return Ok();
}

Result<void> ProgressIndicator::reapplyOverlayIcon() {
  // The copy keeps the view passed on from pointing into the member that SetOverlayIcon assigns at
  // its end.
  const std::string description = overlayIconDescription_;
  return SetOverlayIcon(overlayIcon_, description);
}

Result<void> ProgressIndicator::SetCompleted(std::uint32_t completed) {
  // Kept even when the call fails. With a total of 10, SetCompleted(3) shows 3 of 10.
  completed_ = completed;
  return showProgressValue();
}

Result<void> ProgressIndicator::SetTotal(std::uint32_t total) {
  total_ = total;
  return showProgressValue();
}

Result<void> ProgressIndicator::showProgressValue() {
  if (HRESULT hr = sysbind::SetProgressValue(taskbarList3_, hwnd_, completed_, total_); FAILED(hr))
    return errorFromHRESULT("ITaskbarList3.SetProgressValue", hr);
  return Ok();
}

Result<void> ProgressIndicator::SetState(PIState state) {
  if (HRESULT hr = sysbind::SetProgressState(taskbarList3_, hwnd_, static_cast<TBPFLAG>(state)); FAILED(hr))
    return errorFromHRESULT("ITaskbarList3.SetProgressState", hr);
  // Stored only after the system took it, so State() reports what was last accepted.
  state_ = state;
  return Ok();
}

}  // namespace tessel
