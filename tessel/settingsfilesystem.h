// The file operations of a settings file store, behind an interface so that
// the store stays platform-neutral: the standard library's here (used on the
// host and by tests), the system's own on Windows (settingsfilesystem_win32.h),
// where files held by other programs need sharing flags and retries.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/result.h"

namespace tessel {

class SettingsFileSystem {
 public:
  virtual ~SettingsFileSystem() = default;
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

// The standard library's file operations.
class StandardSettingsFileSystem : public SettingsFileSystem {
 public:
  Result<std::optional<std::string>> Read(const std::filesystem::path& path) override;
  Result<std::filesystem::path> WriteTemporary(const std::filesystem::path& beside, std::string_view text) override;
  Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void Remove(const std::filesystem::path& path) override;
};

// A temporary name beside `file` that no other writer (thread or process) takes.
std::filesystem::path uniqueTemporaryName(const std::filesystem::path& file);

}  // namespace tessel
