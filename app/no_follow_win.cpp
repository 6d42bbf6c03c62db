#include "app/no_follow_win.h"

#include <cwctype>

#include "sysbind/text.h"
#include "tessel/lasterror.h"

namespace app {

namespace {

// Why an opened handle may not be used: it is a link, a reparse point or a file with more than one name.
tessel::Result<void> refuseLink(HANDLE opened, const std::wstring& longPath, const std::string& shown) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!sysbind::GetFileInformationByHandle(opened, &information)) return tessel::lastError("GetFileInformationByHandle");
  const DWORD pathAttributes = sysbind::GetFileAttributes(longPath.c_str());
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      (pathAttributes != INVALID_FILE_ATTRIBUTES && (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT)))
    return tessel::newError("refused: " + shown +
                            " is a symbolic link, junction or other reparse point; nothing is written through it");
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && information.nNumberOfLinks > 1)
    return tessel::newError("refused: " + shown + " has " + std::to_string(information.nNumberOfLinks) +
                            " names (a hard link); nothing is written through it");
  return tessel::Ok();
}

// The path the system resolved for an opened handle ("\\?\C:\..."); empty when it cannot say.
std::wstring finalPath(HANDLE opened) {
  std::wstring path(32768, L'\0');  // the longest path there is (Wine does not answer the size needed)
  const DWORD length =
      sysbind::GetFinalPathNameByHandle(opened, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
  if (length == 0 || length >= path.size()) return {};
  return path.substr(0, length);
}

bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (towlower(a[i]) != towlower(b[i])) return false;
  return true;
}

// Whether the opened file is the entry of that name in its folder, not what
// a link of that name leads to: its resolved path must be its folder's
// resolved path and its own name. (Wine opens a link to a file as its target
// even with FILE_FLAG_OPEN_REPARSE_POINT and shows no reparse attribute.)
tessel::Result<void> refuseRedirect(HANDLE opened, const std::wstring& longPath, const std::string& shown) {
  const std::size_t separator = longPath.find_last_of(L'\\');
  File parent(sysbind::CreateFile(longPath.substr(0, separator).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!parent) return tessel::lastError("CreateFile");
  const std::wstring folder = finalPath(parent.get());
  const std::wstring file = finalPath(opened);
  // Wine cannot name paths longer than MAX_PATH here; Windows can, and has refused a link by its attributes already.
  if (folder.empty() || file.empty()) return tessel::Ok();
  if (!sameIgnoringCase(file, folder + L"\\" + longPath.substr(separator + 1)))
    return tessel::newError("refused: " + shown + " leads to " + sysbind::ToUtf8(file) +
                            " (a link); nothing is written through it");
  return tessel::Ok();
}

}  // namespace

std::wstring LongPath(const std::string& path) {
  const std::wstring wide = sysbind::ToUtf16(path);
  if (wide.starts_with(L"\\\\?\\") || wide.empty()) return wide;
  const DWORD size = sysbind::GetFullPathName(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = sysbind::GetFullPathName(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  if (full.starts_with(L"\\\\.\\")) return wide;  // a device stays as it is
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

tessel::Result<File> OpenFolderNoFollow(const std::string& path) {
  const std::wstring longPath = LongPath(path);
  File folder(sysbind::CreateFile(longPath.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder) return tessel::lastError("CreateFile");
  if (tessel::Result<void> plain = refuseLink(folder.get(), longPath, "the folder " + path); !plain) return plain.error();
  // Backup semantics open files too.
  BY_HANDLE_FILE_INFORMATION information{};
  if (!sysbind::GetFileInformationByHandle(folder.get(), &information)) return tessel::lastError("GetFileInformationByHandle");
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return tessel::newError(path + " is not a folder");
  return folder;
}

tessel::Result<File> OpenFileNoFollow(const std::string& path, DWORD access, DWORD sharing) {
  const std::wstring longPath = LongPath(path);
  const std::string shown = "the file " + path;
  // An existing entry is opened as itself; only a missing one is created, with
  // CREATE_NEW, which fails rather than create what a dangling link names.
  sharing &= ~DWORD{FILE_SHARE_DELETE};
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  File file(sysbind::CreateFile(longPath.c_str(), access, sharing, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!file && sysbind::GetLastError() == ERROR_FILE_NOT_FOUND)
    file.reset(sysbind::CreateFile(longPath.c_str(), access, sharing, nullptr, CREATE_NEW, flags, nullptr));
  if (!file) return tessel::lastError("CreateFile");
  if (tessel::Result<void> plain = refuseLink(file.get(), longPath, shown); !plain) return plain.error();
  if (tessel::Result<void> here = refuseRedirect(file.get(), longPath, shown); !here) return here.error();
  return file;
}

tessel::Result<void> DeleteFileNoFollow(const std::string& path) {
  const std::wstring longPath = LongPath(path);
  const std::string shown = "the file " + path;
  // Opened as the entry itself, with the hold's sharing: nobody writes,
  // renames or deletes it between the checks and the deletion.
  File file(sysbind::CreateFile(longPath.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return tessel::lastError("CreateFile");
  if (tessel::Result<void> plain = refuseLink(file.get(), longPath, shown); !plain) return plain.error();
  if (tessel::Result<void> here = refuseRedirect(file.get(), longPath, shown); !here) return here.error();
  // Through the handle, never by the path, which may lead elsewhere by now.
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!sysbind::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition))
    return tessel::lastError("SetFileInformationByHandle");
  return tessel::Ok();
}

}  // namespace app
