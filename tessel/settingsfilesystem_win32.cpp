#include "tessel/settingsfilesystem_win32.h"

#include <algorithm>
#include <string>
#include <thread>

#include "sysbind/kernel32.h"
#include "tessel/uniquehandle.h"

namespace tessel {

namespace {

struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Handle h) noexcept { (void)sysbind::CloseHandle(h); }
};
using FileHandle = UniqueHandle<FileHandleTraits>;

constexpr std::chrono::milliseconds retryPause(50);
constexpr std::chrono::milliseconds lockRetryPause(5);

// Whether a failure means that another program holds the file for now.
bool heldByAnother(DWORD code) noexcept { return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION; }

// Runs the call until it succeeds, fails for another reason, or the patience is spent.
template <typename Call>
bool retryWhileHeld(std::chrono::milliseconds patience, Call call) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (call()) return true;
    if (!heldByAnother(sysbind::GetLastError()) || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(retryPause);
  }
}

// The failure of the last file call, with the system's code.
Error fileError(std::string_view what, const std::filesystem::path& path) {
  const DWORD code = sysbind::GetLastError();
  return newError(std::string(what) + " " + path.string() + ": Error " + std::to_string(code));
}

// The lock: an open handle of the lock file that shares nothing.
class HandleLock : public SettingsFileLock {
 public:
  explicit HandleLock(FileHandle handle) : handle_(std::move(handle)) {}

 private:
  FileHandle handle_;
};

// Whether the opened lock file, or the entry at its path, is a link or other reparse point.
bool isLink(HANDLE opened, const std::filesystem::path& path) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!sysbind::GetFileInformationByHandle(opened, &information)) return true;
  // Wine opens a Unix link as its target; the path's own attributes show it.
  const DWORD pathAttributes = sysbind::GetFileAttributes(path.c_str());
  return (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
         (pathAttributes != INVALID_FILE_ATTRIBUTES && (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

Result<std::unique_ptr<SettingsFileLock>> Win32SettingsFileSystem::Lock(const std::filesystem::path& file) {
  const std::filesystem::path lockPath = settingsLockPath(file);
  const auto refused = [&] { return newError("cannot lock " + lockPath.string() + ": it is a link or other reparse point"); };
  // Not even opened through a link (which could make its target).
  if (const DWORD attributes = sysbind::GetFileAttributes(lockPath.c_str());
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return refused();
  FileHandle lock;
  // Only a sharing violation means another writer holds it.
  const auto deadline = std::chrono::steady_clock::now() + lockPatience_;
  for (;;) {
    lock.reset(sysbind::CreateFile(lockPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (lock) break;
    if (sysbind::GetLastError() != ERROR_SHARING_VIOLATION) return fileError("cannot lock", lockPath);
    if (std::chrono::steady_clock::now() >= deadline)
      return newError("cannot lock " + lockPath.string() + ": another writer holds it");
    std::this_thread::sleep_for(lockRetryPause);
  }
  if (isLink(lock.get(), lockPath)) return refused();
  return std::unique_ptr<SettingsFileLock>(std::make_unique<HandleLock>(std::move(lock)));
}

Result<std::optional<std::string>> Win32SettingsFileSystem::Read(const std::filesystem::path& path) {
  FileHandle file;
  const bool opened = retryWhileHeld(patience_, [&] {
    file.reset(sysbind::CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
  });
  if (!opened) {
    const DWORD code = sysbind::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::optional<std::string>();
    return fileError("cannot read", path);
  }
  LARGE_INTEGER size{};
  if (!sysbind::GetFileSizeEx(file.get(), &size)) return fileError("cannot read", path);
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD read = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    if (!sysbind::ReadFile(file.get(), text.data() + done, chunk, &read, nullptr)) return fileError("cannot read", path);
    if (read == 0) break;  // shortened meanwhile: what was read is judged by the parser
    done += read;
  }
  text.resize(done);
  return std::optional<std::string>(std::move(text));
}

Result<std::filesystem::path> Win32SettingsFileSystem::WriteTemporary(const std::filesystem::path& beside,
                                                                      std::string_view text) {
  const std::filesystem::path temporary = uniqueTemporaryName(beside);
  FileHandle file(sysbind::CreateFile(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
  if (!file) return fileError("cannot write", temporary);
  std::size_t done = 0;
  bool written = true;
  while (written && done < text.size()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    written = sysbind::WriteFile(file.get(), text.data() + done, chunk, &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  // Handed to the disk and closed, each checked: the rename must not publish a file the system did not take.
  written = written && sysbind::FlushFileBuffers(file.get());
  if (written) written = sysbind::CloseHandle(file.release());
  if (!written) {
    Error error = fileError("cannot write", temporary);
    file.reset();
    Remove(temporary);
    return error;
  }
  return temporary;
}

Result<void> Win32SettingsFileSystem::Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (retryWhileHeld(patience_, [&] {
        return static_cast<bool>(
            sysbind::MoveFileEx(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
      }))
    return Ok();
  return fileError("cannot replace", to);
}

void Win32SettingsFileSystem::Remove(const std::filesystem::path& path) { (void)sysbind::DeleteFile(path.c_str()); }

}  // namespace tessel
