// The settings file's operations through the system's own file functions.
// Reading shares the file for deletion, so that it never keeps another
// process from renaming its new file over it; a rename that meets a file held
// by another program (an older reader, a virus scanner, a backup) is tried
// again for a while before it fails. The lock between writers is the lock
// file opened without sharing (and without following a link).
#pragma once

#include <chrono>

#include "tessel/settingsfilesystem.h"

namespace tessel {

class Win32SettingsFileSystem : public SettingsFileSystem {
 public:
  // How long a rename or a read is retried while another program holds a
  // file, and how long the lock is waited for while another writer holds it.
  explicit Win32SettingsFileSystem(std::chrono::milliseconds patience = std::chrono::milliseconds(2000),
                                   std::chrono::milliseconds lockPatience = settingsLockPatience)
      : patience_(patience), lockPatience_(lockPatience) {}

  Result<std::unique_ptr<SettingsFileLock>> Lock(const std::filesystem::path& file) override;
  Result<std::optional<std::string>> Read(const std::filesystem::path& path) override;
  Result<std::filesystem::path> WriteTemporary(const std::filesystem::path& beside, std::string_view text) override;
  Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void Remove(const std::filesystem::path& path) override;

 private:
  std::chrono::milliseconds patience_;
  std::chrono::milliseconds lockPatience_;
};

}  // namespace tessel
