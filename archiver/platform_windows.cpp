// The platform layer on Windows: kernel32 called directly (the archiver is a
// program of its own, not part of the toolkit), UTF-16 paths with the long-path
// prefix, the OEM code page for names without a Unicode form.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <string>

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

Result<File> File::CreateNew(const std::string& path) {
  HANDLE handle = CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return systemError("cannot create", path);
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

// Opens a folder as itself and holds it (reading shared only: nobody can
// rename, remove or turn it into a junction meanwhile); a reparse point, on
// the handle or, as Wine reports a Unix link, on the path, is refused.
Result<NativeHandle> openHeldFolder(const std::string& path, bool refuseLinks) {
  const std::wstring wide = toWide(path);
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (refuseLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE opened = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return systemError("cannot open the folder", path);
  NativeHandle handle(opened);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle.get(), &information)) return systemError("cannot open the folder", path);
  DWORD pathAttributes = GetFileAttributesW(wide.c_str());
  bool link = (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
              (pathAttributes != INVALID_FILE_ATTRIBUTES && (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (refuseLinks && link))
    return tessel::newError(quoted(shown(path)) + " exists and is not a plain folder (a file or a link)");
  return handle;
}

}  // namespace

Result<Folder> Folder::OpenRoot(const std::string& path) {
  auto handle = openHeldFolder(path, false);
  if (!handle) return handle.error();
  Folder folder;
  folder.handle_ = std::move(*handle);
  folder.path_ = path;
  return folder;
}

Result<Folder> Folder::OpenChild(std::string_view name) const {
  std::string path = JoinPath(path_, name);
  if (!CreateDirectoryW(toWide(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return systemError("cannot create the folder", path);
  auto handle = openHeldFolder(path, true);
  if (!handle) return handle.error();
  Folder folder;
  folder.handle_ = std::move(*handle);
  folder.path_ = std::move(path);
  return folder;
}

Result<File> Folder::CreateNewFile(std::string_view name) const {
  // CREATE_NEW never opens what is there, a link included; the held folder keeps its path ours.
  return File::CreateNew(JoinPath(path_, name));
}

Result<void> Folder::MoveReplacing(std::string_view from, std::string_view to) const {
  return archiver::MoveReplacing(JoinPath(path_, from), JoinPath(path_, to));
}

Result<void> Folder::RemoveFile(std::string_view name) const { return archiver::RemoveFile(JoinPath(path_, name)); }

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

Result<void> MakeDirectory(const std::string& path) {
  if (CreateDirectoryW(toWide(path).c_str(), nullptr)) return tessel::Ok();
  DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS) {
    if (QueryPath(path) == PathKind::Directory) return tessel::Ok();
    return tessel::newError(quoted(shown(path)) + " exists and is not a plain folder (a file or a link)");
  }
  return systemError("cannot create the folder", path, code);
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

Result<void> MoveReplacing(const std::string& from, const std::string& to) {
  if (!MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    return systemError("cannot rename the file to", to);
  return tessel::Ok();
}

Result<void> RemoveFile(const std::string& path) {
  if (!DeleteFileW(toWide(path).c_str())) return systemError("cannot delete", path);
  return tessel::Ok();
}

Result<void> SetDirectoryTime(const std::string& path, FileTime time) {
  HANDLE opened = CreateFileW(toWide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return systemError("cannot set the time of", path);
  NativeHandle handle(opened);
  FILETIME modified = toFileTime(time);
  if (!SetFileTime(handle.get(), nullptr, nullptr, &modified)) return systemError("cannot set the time of", path);
  return tessel::Ok();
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
