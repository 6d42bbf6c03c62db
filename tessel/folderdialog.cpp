#include "tessel/folderdialog.h"

#include <algorithm>

#include "sysbind/ole32.h"
#include "sysbind/shell32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "sysbind/undef_macros.h"
#include "tessel/fault.h"
#include "tessel/form.h"
#include "tessel/windowgroup.h"

namespace tessel {

namespace {

// OleInitialize for one dialog, undone on every way out.
class OleSession {
 public:
  OleSession() : result(sysbind::OleInitialize(nullptr)) {}
  ~OleSession() {
    if (ok()) sysbind::OleUninitialize();
  }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  bool ok() const noexcept { return result == S_OK || result == S_FALSE; }
  const HRESULT result;
};

// A shell item list freed with CoTaskMemFree.
struct ItemList {
  PIDLIST_ABSOLUTE items = nullptr;
  ~ItemList() {
    if (items) sysbind::CoTaskMemFree(items);
  }
};

}  // namespace

Result<std::string> pathFromPIDL(PCIDLIST_ABSOLUTE items) {
  wchar_t buffer[MAX_PATH] = {};
  if (!sysbind::SHGetPathFromIDList(items, buffer)) return newError("SHGetPathFromIDList failed");
  return sysbind::ToUtf8(std::wstring_view(buffer, std::find(buffer, buffer + MAX_PATH, L'\0') - buffer));
}

int CALLBACK browseFolderCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM) {
  if (message == BFFM_SELCHANGED) {
    const bool hasPath = pathFromPIDL(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam)).has_value();
    (void)sysbind::SendMessage(dialog, BFFM_ENABLEOK, 0, hasPath ? 1 : 0);
  }
  return 0;
}

Result<bool> FileDialog::ShowBrowseFolder(Form* owner) {
  // The system would cut such a text short without a word.
  if (Title.find('\0') != std::string::npos || InitialFolder.find('\0') != std::string::npos)
    Panic("folder dialog texts cannot contain zero characters");

  // The new dialog style needs OLE. A thread with windows keeps it initialised
  // in its window group, so that the dialog's own session below nests in it.
  initializeOleForCallingThread();
  OleSession ole;
  if (!ole.ok()) return newError("OleInitialize Error: " + std::to_string(static_cast<long>(ole.result)));

  // The root: the initial folder when the shell can parse it, else the default.
  wchar_t initial[MAX_PATH] = {};
  const std::wstring wideInitial = sysbind::ToUtf16(InitialFolder);
  std::copy_n(wideInitial.c_str(), std::min<std::size_t>(wideInitial.size() + 1, MAX_PATH), initial);
  initial[MAX_PATH - 1] = L'\0';  // a longer folder is cut rather than left unterminated
  ItemList root;
  if (FAILED(sysbind::SHParseDisplayName(initial, nullptr, &root.items, 0, nullptr))) root.items = nullptr;

  const std::wstring wideTitle = sysbind::ToUtf16(Title);
  BROWSEINFOW info{};
  info.hwndOwner = owner ? owner->Handle() : nullptr;
  info.pidlRoot = root.items;
  info.lpszTitle = wideTitle.c_str();
  info.ulFlags = BIF_NEWDIALOGSTYLE;
  info.lpfn = browseFolderCallback;

  ItemList chosen{sysbind::SHBrowseForFolder(&info)};
  if (!chosen.items) return false;
  Result<std::string> path = pathFromPIDL(chosen.items);
  FolderPath = path ? *path : std::string();
  if (!path) return path.error();
  return !FolderPath.empty();
}

}  // namespace tessel
