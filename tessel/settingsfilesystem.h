// The file operations of a settings file store, behind an interface so that
// the store stays platform-neutral: the standard library's here (used on the
// host and by tests), the system's own on Windows (settingsfilesystem_win32.h),
// where files held by other programs need sharing flags and retries.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/result.h"

namespace tessel {

// A settings file locked against every other writer, in this process or
// another, until this object is destroyed.
class SettingsFileLock {
 public:
  virtual ~SettingsFileLock() = default;
};

// How long a writer waits for the lock of a file another writer holds.
inline constexpr std::chrono::milliseconds settingsLockPatience(5000);

class SettingsFileSystem {
 public:
  virtual ~SettingsFileSystem() = default;
  // Locks `file` for one read-merge-replace: through the lock file beside it
  // (its name and ".lock"; made when missing, left in place afterwards, never
  // opened through a link). Waits a bounded time while another writer holds
  // it; an error when the lock cannot be had.
  virtual Result<std::unique_ptr<SettingsFileLock>> Lock(const std::filesystem::path& file) = 0;
  // The file's bytes; nothing when it does not exist. An error when it exists
  // but cannot be read.
  virtual Result<std::optional<std::string>> Read(const std::filesystem::path& path) = 0;
  // Writes the text to a new file beside `beside`, under a name no other
  // writer uses, hands it to the disk and closes it; returns its path. On
  // failure nothing is left behind.
  virtual Result<std::filesystem::path> WriteTemporary(const std::filesystem::path& beside, std::string_view text) = 0;
  // Renames `from` to `to`, replacing `to`.
  virtual Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Deletes a file; a failure is not reported (a leftover temporary file harms nothing).
  virtual void Remove(const std::filesystem::path& path) = 0;
};

// The standard library's file operations; the lock is an flock on the lock
// file opened with O_NOFOLLOW (on Windows a lock file opened without sharing).
class StandardSettingsFileSystem : public SettingsFileSystem {
 public:
  explicit StandardSettingsFileSystem(std::chrono::milliseconds patience = settingsLockPatience)
      : patience_(patience) {}

  Result<std::unique_ptr<SettingsFileLock>> Lock(const std::filesystem::path& file) override;
  Result<std::optional<std::string>> Read(const std::filesystem::path& path) override;
  Result<std::filesystem::path> WriteTemporary(const std::filesystem::path& beside, std::string_view text) override;
  Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void Remove(const std::filesystem::path& path) override;

 private:
  std::chrono::milliseconds patience_;
};

// The lock file's path for a settings file: its name and ".lock".
std::filesystem::path settingsLockPath(const std::filesystem::path& file);

// A temporary name beside `file` that no other writer (thread or process) takes.
std::filesystem::path uniqueTemporaryName(const std::filesystem::path& file);

}  // namespace tessel
