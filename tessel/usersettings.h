// The settings store a program of this toolkit can install: a file in the
// user's application-data folder, under the application's organization and
// product names (Application::SetOrganizationName, SetProductName).
//
// Threads: the user-interface thread, before windows are shown.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "tessel/result.h"
#include "tessel/settingsfile.h"

namespace tessel {

// <application data>\<organization>\<product>\settings.txt (the organization
// step is left out when empty). Errors: "product name not set", "invalid
// settings folder name" for a name that is "." or ".." or holds a path
// separator, a colon or a control character, and "SHGetKnownFolderPath".
Result<std::filesystem::path> userSettingsFilePath(std::string_view organization, std::string_view product);

// A store installed in the application for as long as this object holds it:
// dropping it uninstalls it (unless another store was installed since), so
// the application never holds a store that is gone. Move-only.
class InstalledSettings {
 public:
  explicit InstalledSettings(std::unique_ptr<FileSettings> store);
  InstalledSettings(InstalledSettings&& other) noexcept = default;
  InstalledSettings& operator=(InstalledSettings&& other) noexcept;
  InstalledSettings(const InstalledSettings&) = delete;
  InstalledSettings& operator=(const InstalledSettings&) = delete;
  ~InstalledSettings();

  FileSettings* get() const noexcept { return store_.get(); }
  FileSettings* operator->() const noexcept { return store_.get(); }
  FileSettings& operator*() const noexcept { return *store_; }

 private:
  // Takes the store out of the application if it is still the installed one.
  void uninstall() noexcept;
  std::unique_ptr<FileSettings> store_;
};

// Opens the store for the application's names, with the system's file
// operations, and installs it in the application until the result is
// dropped. A damaged file is read as empty: LoadError says so.
[[nodiscard]] Result<InstalledSettings> InstallUserSettings();

}  // namespace tessel
