// The platform layer on Windows: kernel32 and ntdll called directly (the
// archiver is a program of its own, not part of the toolkit), UTF-16 paths with
// the long-path prefix, the OEM code page for names without a Unicode form.
// Below the output folder everything is opened relative to a held folder
// handle (NtCreateFile with RootDirectory), renamed and deleted through handles.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archiver/platform.h"

namespace archiver {

namespace {

std::wstring toWide(std::string_view text) {
  if (text.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The system's text for an error code, with the code.
std::string describe(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer) {
    text = WideToUtf8(std::wstring_view(buffer, length));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
  }
  if (buffer) LocalFree(buffer);
  if (text.empty()) text = "system error";
  return text + " (error " + std::to_string(code) + ")";
}

// Paths of this layer carry the \\?\ prefix; messages show them without it.
std::string shown(const std::string& path) {
  if (path.starts_with("\\\\?\\UNC\\")) return std::string("\\\\").append(path, 8);
  if (path.starts_with("\\\\?\\")) return path.substr(4);
  return path;
}

// 'text', built by appending (GCC 12 warns falsely about "'" + std::string).
std::string quoted(const std::string& text) {
  std::string result(1, '\'');
  result.append(text).push_back('\'');
  return result;
}

// A path in the form that works at any length: paths of this layer carry
// \\?\ already; others (the archive named on the command line) are made
// full and given it, so that an archive in a folder longer than MAX_PATH opens.
std::wstring longForm(const std::string& path) {
  std::wstring wide = toWide(path);
  if (wide.empty() || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return wide;
  full.resize(length);
  return full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

tessel::Error systemError(std::string_view what, const std::string& path, DWORD code = GetLastError()) {
  return tessel::newError(std::string(what) + " '" + shown(path) + "': " + describe(code));
}

FILETIME toFileTime(FileTime time) {
  ULARGE_INTEGER value;
  value.QuadPart = static_cast<ULONGLONG>(time.ticks);
  return FILETIME{value.LowPart, value.HighPart};
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool NativeHandleTraits::close(Handle handle) noexcept { return CloseHandle(handle) != 0; }

Result<File> File::OpenRead(const std::string& path) {
  HANDLE handle = CreateFileW(longForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return systemError("cannot open", path);
  File file;
  file.handle_ = NativeHandle(handle);
  file.path_ = path;
  return file;
}

bool File::IsOpen() const noexcept { return static_cast<bool>(handle_); }

Result<std::uint64_t> File::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_.get(), &size)) return systemError("cannot query", path_);
  return static_cast<std::uint64_t>(size.QuadPart);
}

Result<std::size_t> File::ReadAt(std::uint64_t offset, std::span<unsigned char> buffer) const {
  std::size_t done = 0;
  while (done < buffer.size()) {
    OVERLAPPED position{};
    std::uint64_t at = offset + done;
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(handle_.get(), buffer.data() + done, want, &read, &position)) {
      DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      return systemError("cannot read", path_, code);
    }
    if (read == 0) break;
    done += read;
  }
  return done;
}

Result<void> File::Write(std::span<const unsigned char> data) {
  while (!data.empty()) {
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle_.get(), data.data(), want, &written, nullptr)) return systemError("cannot write", path_);
    data = data.subspan(written);
  }
  return tessel::Ok();
}

Result<void> File::SetModificationTime(FileTime time) {
  FILETIME modified = toFileTime(time);
  if (!SetFileTime(handle_.get(), nullptr, nullptr, &modified)) return systemError("cannot set the time of", path_);
  return tessel::Ok();
}

Result<void> File::Close() {
  if (!handle_) return tessel::Ok();
  if (!NativeHandleTraits::close(handle_.release())) return systemError("cannot write", path_);
  return tessel::Ok();
}

namespace {

// The NTSTATUS values this file tells apart.
constexpr NTSTATUS statusNotFound = static_cast<NTSTATUS>(0xC0000034);      // STATUS_OBJECT_NAME_NOT_FOUND
constexpr NTSTATUS statusPathNotFound = static_cast<NTSTATUS>(0xC000003A);  // STATUS_OBJECT_PATH_NOT_FOUND
constexpr NTSTATUS statusNotADirectory = static_cast<NTSTATUS>(0xC0000103);
constexpr NTSTATUS statusIsADirectory = static_cast<NTSTATUS>(0xC00000BA);  // STATUS_FILE_IS_A_DIRECTORY

}  // namespace

namespace {

bool failed(NTSTATUS status) { return status < 0; }

tessel::Error ntError(std::string_view what, const std::string& path, NTSTATUS status) {
  return systemError(what, path, RtlNtStatusToDosError(status));
}

// OBJECT_ATTRIBUTES naming name relative to the held folder root; name must outlive it.
struct RelativeName {
  UNICODE_STRING text{};
  OBJECT_ATTRIBUTES attributes{};
  RelativeName(HANDLE root, std::wstring& name) {
    text.Buffer = name.data();
    text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
  }
};

// NtCreateFile of name relative to root; never a path string resolved from a drive.
NTSTATUS createRelative(HANDLE root, std::string_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                        ULONG options, NativeHandle& opened) {
  std::wstring wide = toWide(name);
  RelativeName relative(root, wide);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  NTSTATUS status = NtCreateFile(&handle, access, &relative.attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                                 disposition, options, nullptr, 0);
  if (!failed(status)) opened = NativeHandle(handle);
  return status;
}

// The final path of an open handle (\\?\C:\... or \\?\UNC\...), links resolved; empty when unknown.
std::wstring finalPath(HANDLE handle) {
  std::wstring path(32768, L'\0');  // the longest path there is
  for (;;) {
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

bool samePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Whether the handle opened as name in root is something other than that name itself: a reparse
// point (a link or junction), or an object whose final path lies elsewhere (Wine opens what a Unix
// link names even with FILE_OPEN_REPARSE_POINT, and reports no reparse point on the handle).
bool isNotItself(HANDLE handle, HANDLE root, std::string_view name) {
  FILE_BASIC_INFO information{};
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &information, sizeof information) &&
      (information.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return true;
  // Wine answers no final path beyond MAX_PATH characters; Windows always does, and there the
  // attributes of a handle opened with FILE_OPEN_REPARSE_POINT already told.
  std::wstring expected = finalPath(root);
  std::wstring actual = finalPath(handle);
  if (expected.empty() || actual.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += toWide(name);
  return !samePath(actual, expected);
}

// Sets or clears the handle's delete disposition (the file goes when its last handle closes).
bool setDeleteDisposition(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Renames the open file to name in folder, replacing a file there (a link itself, never followed).
// NtSetInformationFile, which SetFileInformationByHandle(FileRenameInfo) calls on Windows: Wine's
// SetFileInformationByHandle makes the name a full path first, which with RootDirectory is refused.
NTSTATUS renameInto(HANDLE file, HANDLE folder, std::string_view name) {
  std::wstring wide = toWide(name);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + wide.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<ULONG>(wide.size() * sizeof(wchar_t));
  std::copy(wide.begin(), wide.end(), rename->FileName);
  IO_STATUS_BLOCK io{};
  return NtSetInformationFile(file, &io, rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
}

// Access to a held folder: list it, make and find things in it, set its time.
constexpr ACCESS_MASK heldFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
// Without delete sharing: nobody renames or removes a held folder.
constexpr ULONG heldFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Opens (and with FILE_OPEN_IF creates) the folder name in parent as itself;
// a file, link, junction or other reparse point of that name is refused.
Result<NativeHandle> openChildFolder(HANDLE parent, std::string_view name, ULONG disposition, const std::string& path) {
  NativeHandle handle;
  NTSTATUS status = createRelative(
      parent, name, heldFolderAccess, heldFolderSharing, disposition,
      FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT, handle);
  if (status == statusNotADirectory || (!failed(status) && isNotItself(handle.get(), parent, name)))
    return tessel::newError(quoted(shown(path)) + " exists and is not a plain folder (a file or a link)");
  if (failed(status))
    return ntError(disposition == FILE_OPEN ? "cannot open the folder" : "cannot create the folder", path, status);
  return handle;
}

}  // namespace

Result<Folder> Folder::OpenRoot(const std::string& path) {
  // Opened once by its path: everything below it goes through this handle.
  HANDLE opened = CreateFileW(toWide(path).c_str(), heldFolderAccess & ~FILE_WRITE_ATTRIBUTES, heldFolderSharing,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return systemError("cannot open the folder", path);
  NativeHandle handle(opened);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle.get(), &information)) return systemError("cannot open the folder", path);
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return tessel::newError(quoted(shown(path)) + " is not a folder");
  // The caller hands the folder's final path: any other means a link or junction on the way,
  // which someone could re-point between the check and the use.
  const std::wstring resolved = finalPath(handle.get());
  const std::wstring given = toWide(path);
  // Wine answers no final path beyond MAX_PATH characters: the check is left to Windows there.
  if (!resolved.empty() && !samePath(resolved, given))
    return tessel::newError("the output folder " + quoted(shown(path)) + " is reached through a link or junction (" +
                            quoted(shown(WideToUtf8(resolved))) + "); give the folder's final path");
  Folder folder;
  folder.handle_ = std::move(handle);
  folder.path_ = path;
  return folder;
}

Result<Folder> Folder::OpenChild(std::string_view name) const {
  Folder folder;
  folder.path_ = JoinPath(path_, name);
  auto handle = openChildFolder(handle_.get(), name, FILE_OPEN_IF, folder.path_);
  if (!handle) return handle.error();
  folder.handle_ = std::move(*handle);
  return folder;
}

Result<Folder> Folder::OpenExistingChild(std::string_view name) const {
  Folder folder;
  folder.path_ = JoinPath(path_, name);
  auto handle = openChildFolder(handle_.get(), name, FILE_OPEN, folder.path_);
  if (!handle) return handle.error();
  folder.handle_ = std::move(*handle);
  return folder;
}

Result<File> Folder::CreateTemporary(std::string_view name) const {
  File file;
  file.path_ = JoinPath(path_, name);
  // FILE_CREATE never opens what is there, a link included.
  NTSTATUS status = createRelative(handle_.get(), name, GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE | SYNCHRONIZE, 0,
                                   FILE_CREATE,
                                   FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_SEQUENTIAL_ONLY |
                                       FILE_OPEN_REPARSE_POINT,
                                   file.handle_);
  if (failed(status)) return ntError("cannot create", file.path_, status);
  // Deleted by the system when the handle closes, also when the process is ended.
  if (!setDeleteDisposition(file.handle_.get(), true)) {
    tessel::Error error = systemError("cannot create", file.path_);
    (void)file.Close();
    (void)RemovePlainFile(name);
    return error;
  }
  return file;
}

Result<void> Folder::CommitTemporary(File& file, std::string_view name, std::string_view to) const {
  (void)name;  // renamed through its handle, not by name
  const std::string target = JoinPath(path_, to);
  // A file marked for deletion cannot be renamed: kept only from this moment on.
  if (!setDeleteDisposition(file.handle_.get(), false)) {
    tessel::Error error = systemError("cannot rename the file to", target);
    (void)file.Close();
    return error;
  }
  if (NTSTATUS status = renameInto(file.handle_.get(), handle_.get(), to); failed(status)) {
    setDeleteDisposition(file.handle_.get(), true);
    (void)file.Close();
    return ntError("cannot rename the file to", target, status);
  }
  if (auto closed = file.Close(); !closed) {
    (void)RemovePlainFile(to);
    return closed;
  }
  return tessel::Ok();
}

void Folder::DiscardTemporary(File& file, std::string_view name) const {
  (void)name;  // its delete disposition removes it
  setDeleteDisposition(file.handle_.get(), true);
  (void)file.Close();
}

Result<bool> Folder::RemovePlainFile(std::string_view name) const {
  const std::string path = JoinPath(path_, name);
  NativeHandle handle;
  NTSTATUS status = createRelative(handle_.get(), name, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT,
                                   handle);
  if (status == statusIsADirectory || (!failed(status) && isNotItself(handle.get(), handle_.get(), name)))
    return false;
  if (failed(status)) return ntError("cannot delete", path, status);
  if (!setDeleteDisposition(handle.get(), true)) return systemError("cannot delete", path);
  return true;
}

PathKind Folder::Query(std::string_view name) const {
  // Opened as itself, relative to this folder, only to read its attributes.
  NativeHandle handle;
  NTSTATUS status = createRelative(handle_.get(), name, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                                   FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT,
                                   handle);
  if (status == statusNotFound || status == statusPathNotFound) return PathKind::Missing;
  if (failed(status) || isNotItself(handle.get(), handle_.get(), name)) return PathKind::Other;
  FILE_BASIC_INFO information{};
  if (!GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &information, sizeof information))
    return PathKind::Other;
  return (information.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::File;
}

Result<std::vector<FolderEntry>> Folder::List() const {
  std::vector<FolderEntry> entries;
  std::vector<unsigned char> buffer(64 * 1024);
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(handle_.get(), kind, buffer.data(), static_cast<DWORD>(buffer.size()))) {
      if (GetLastError() == ERROR_NO_MORE_FILES) return entries;
      return systemError("cannot list the folder", path_);
    }
    kind = FileIdBothDirectoryInfo;
    for (std::size_t at = 0;;) {
      const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
      std::string name = WideToUtf8(std::wstring_view(record->FileName, record->FileNameLength / sizeof(wchar_t)));
      if (name != "." && name != "..") {
        DWORD attributes = record->FileAttributes;
        PathKind entryKind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? PathKind::Other
                             : (attributes & FILE_ATTRIBUTE_DIRECTORY)   ? PathKind::Directory
                                                                         : PathKind::File;
        entries.push_back(FolderEntry{std::move(name), entryKind});
      }
      if (record->NextEntryOffset == 0) break;
      at += record->NextEntryOffset;
    }
  }
}

Result<void> Folder::SetModificationTime(FileTime time) const {
  FILETIME modified = toFileTime(time);
  if (!SetFileTime(handle_.get(), nullptr, nullptr, &modified)) return systemError("cannot set the time of", path_);
  return tessel::Ok();
}

Result<std::uint64_t> Folder::FreeSpace() const {
  IO_STATUS_BLOCK io{};
  FILE_FS_FULL_SIZE_INFORMATION full{};
  NTSTATUS status = NtQueryVolumeInformationFile(handle_.get(), &io, &full, sizeof full, FileFsFullSizeInformation);
  if (!failed(status))
    return static_cast<std::uint64_t>(full.CallerAvailableAllocationUnits.QuadPart) * full.SectorsPerAllocationUnit *
           full.BytesPerSector;
  FILE_FS_SIZE_INFORMATION size{};
  status = NtQueryVolumeInformationFile(handle_.get(), &io, &size, sizeof size, FileFsSizeInformation);
  if (failed(status)) return ntError("cannot query the free space of", path_, status);
  return static_cast<std::uint64_t>(size.AvailableAllocationUnits.QuadPart) * size.SectorsPerAllocationUnit *
         size.BytesPerSector;
}

PathKind QueryPath(const std::string& path) {
  DWORD attributes = GetFileAttributesW(longForm(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? PathKind::Missing : PathKind::Other;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Other;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Directory;
  return PathKind::File;
}

Result<void> MakeDirectoryTree(const std::string& path) {
  DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return tessel::Ok();
    return tessel::newError(quoted(shown(path)) + " exists and is not a folder");
  }
  // The root of the path (\\?\C:\ or \\?\UNC\server\share) is never created.
  std::size_t separator = path.find_last_of('\\');
  std::size_t rootEnd = path.starts_with("\\\\?\\UNC\\") ? path.find('\\', path.find('\\', 8) + 1) : 7;
  if (separator != std::string::npos && separator > rootEnd)
    if (auto parent = MakeDirectoryTree(path.substr(0, separator)); !parent) return parent;
  if (CreateDirectoryW(toWide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return tessel::Ok();
  return systemError("cannot create the folder", path);
}

std::string JoinPath(const std::string& path, std::string_view component) {
  std::string joined = path;
  if (!joined.empty() && joined.back() != '\\') joined += '\\';
  joined += component;
  return joined;
}

Result<std::string> AbsoluteFolderPath(const std::string& path) {
  if (path.empty()) return tessel::newError("the output folder is empty");
  std::wstring wide = toWide(path);
  if (wide.starts_with(L"\\\\?\\")) return path;
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return systemError("cannot resolve the folder", path);
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return systemError("cannot resolve the folder", path);
  full.resize(length);
  // Keep the root's separator ("C:\"); drop any other trailing one.
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  std::wstring prefixed = full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
  return WideToUtf8(prefixed);
}

Result<std::string> OemToUtf8(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return std::string();
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  int size = static_cast<int>(bytes.size());
  int length = MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, text, size, nullptr, 0);
  if (length == 0) return tessel::newError("not valid in the OEM code page");
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, text, size, wide.data(), length);
  return WideToUtf8(wide);
}

Result<FileTime> LocalTimeToFileTime(const CivilTime& local) {
  SYSTEMTIME localTime{};
  localTime.wYear = static_cast<WORD>(local.year);
  localTime.wMonth = static_cast<WORD>(local.month);
  localTime.wDay = static_cast<WORD>(local.day);
  localTime.wHour = static_cast<WORD>(local.hour);
  localTime.wMinute = static_cast<WORD>(local.minute);
  localTime.wSecond = static_cast<WORD>(local.second);
  SYSTEMTIME utc;
  FILETIME fileTime;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &localTime, &utc) || !SystemTimeToFileTime(&utc, &fileTime))
    return tessel::newError("the time cannot be represented");
  ULARGE_INTEGER value;
  value.LowPart = fileTime.dwLowDateTime;
  value.HighPart = fileTime.dwHighDateTime;
  return FileTime{static_cast<std::int64_t>(value.QuadPart)};
}

namespace {
// A console shows UTF-16 through WriteConsoleW; a pipe or file gets UTF-8.
void writeLine(DWORD which, std::string_view text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  std::string line(text);
  line += "\r\n";
  DWORD mode;
  DWORD written;
  if (GetConsoleMode(handle, &mode)) {
    std::wstring wide = toWide(line);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}
}  // namespace

void WriteErrorLine(std::string_view text) { writeLine(STD_ERROR_HANDLE, text); }
void WriteOutputLine(std::string_view text) { writeLine(STD_OUTPUT_HANDLE, text); }

std::uint32_t ProcessId() { return GetCurrentProcessId(); }

void RestrictLibrarySearch() {
  // Looked up rather than imported: Windows 7 without KB2533623 lacks it, and
  // an import it lacks would stop the archiver from starting at all.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto restrict = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (restrict) restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace archiver
