/*
 * Opens entries by name inside an already held folder handle, using NtCreateFile with
 * RootDirectory, and then checks what was opened. OpenRelative opens with FILE_OPEN_REPARSE_POINT
 * so that a link is opened as itself, and passes the handle to refuseLink. refuseLink rejects
 * reparse points and files with more than one name. It also rejects any entry whose final path
 * from FinalPathOf differs, ignoring case, from the folder's final path followed by a backslash
 * and the name. DeleteWhenClosed sets the delete disposition on a handle that is already open.
 */
#include "app/relative_files_win.h"

#include <cwctype>

#include "sysbind/ntdll.h"
#include "sysbind/text.h"
#include "tessel/lasterror.h"

namespace app {

namespace {

// The sizes are compared first, so the loop only runs over strings of equal length, comparing one
// UTF-16 unit at a time through towlower.
bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (towlower(a[i]) != towlower(b[i])) return false;
  return true;
}

// Why an opened entry may not be used: a reparse point, a hard link, or not
// the entry of that name in the held folder.
tessel::Result<void> refuseLink(HANDLE folder, HANDLE opened, const std::string& name) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!sysbind::GetFileInformationByHandle(opened, &information)) return tessel::lastError("GetFileInformationByHandle");
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return tessel::newError("refused: " + name +
                            " is a symbolic link, junction or other reparse point; nothing is done through it");
  // The link count is checked only for files; a folder's count is not looked at.
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && information.nNumberOfLinks > 1)
    return tessel::newError("refused: " + name + " has " + std::to_string(information.nNumberOfLinks) +
                            " names (a hard link); nothing is done through it");
  tessel::Result<std::string> folderPath = FinalPathOf(folder);
  if (!folderPath) return folderPath.error();
  tessel::Result<std::string> entryPath = FinalPathOf(opened);
  if (!entryPath) return entryPath.error();
  // For a folder whose final path is "\\?\C:\dl" and the name "a.txt", expected is
  // "\\?\C:\dl\a.txt". An entry that resolves anywhere else gives another final path and is
  // refused below.
  const std::wstring expected = sysbind::ToUtf16(*folderPath) + L"\\" + sysbind::ToUtf16(name);
  if (!sameIgnoringCase(sysbind::ToUtf16(*entryPath), expected))
    return tessel::newError("refused: " + name + " leads to " + *entryPath +
                            " (a symbolic link, junction or other reparse point); nothing is done through it");
  return tessel::Ok();
}

}  // namespace

tessel::Result<std::string> FinalPathOf(HANDLE opened) {
  std::wstring path(32768, L'\0');  // the longest path there is (Wine does not answer the size needed)
  const DWORD length = sysbind::GetFinalPathNameByHandle(opened, path.data(), static_cast<DWORD>(path.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0) return tessel::lastError("GetFinalPathNameByHandle");
  // A return equal to or above the buffer size is the size the call needs rather than a length
  // written, so the buffer does not hold the whole path.
  if (length >= path.size()) return tessel::newError("GetFinalPathNameByHandle: the path is too long");
  path.resize(length);
  return sysbind::ToUtf8(path);
}

tessel::Result<File> OpenRelative(HANDLE folder, const std::string& name, const RelativeOpen& how, DWORD* code) {
  DWORD ignored = 0;
  // With no pointer given, the code goes into a local, so *code can be written without checking
  // again.
  if (!code) code = &ignored;
  *code = 0;
  std::wstring wide = sysbind::ToUtf16(name);
  // UNICODE_STRING lengths are in bytes and need no terminating null, so the size is the count of
  // wide characters times sizeof(wchar_t).
  UNICODE_STRING objectName{static_cast<USHORT>(wide.size() * sizeof(wchar_t)),
                            static_cast<USHORT>(wide.size() * sizeof(wchar_t)), wide.data()};
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.RootDirectory = folder;
  attributes.ObjectName = &objectName;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  attributes.SecurityDescriptor = const_cast<void*>(how.security);
  // FILE_SYNCHRONOUS_IO_NONALERT needs the SYNCHRONIZE access added below. The directory or
  // non-directory option makes the call fail when the entry is of the other kind.
  const ULONG options = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
                        (how.folder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE);
  HANDLE opened = nullptr;
  IO_STATUS_BLOCK status{};
  const NTSTATUS result = sysbind::NtCreateFile(&opened, how.access | SYNCHRONIZE, &attributes, &status, nullptr,
                                                FILE_ATTRIBUTE_NORMAL, how.sharing, how.disposition, options, nullptr, 0);
  // A negative NTSTATUS is an error. It is turned into a Win32 code and set as the last error, so
  // that lastError reports it like any other system call.
  if (result < 0) {
    *code = sysbind::RtlNtStatusToDosError(result);
    sysbind::SetLastError(*code);
    return tessel::lastError("NtCreateFile");
  }
  // The handle is owned from here on, so when the entry is refused below, the handle is closed as
  // entry goes out of scope.
  File entry(opened);
  if (tessel::Result<void> plain = refuseLink(folder, entry.get(), name); !plain) return plain.error();
  return entry;
}

tessel::Result<void> DeleteWhenClosed(HANDLE opened) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!sysbind::SetFileInformationByHandle(opened, FileDispositionInfo, &disposition, sizeof disposition))
    return tessel::lastError("SetFileInformationByHandle");
  return tessel::Ok();
}

}  // namespace app
