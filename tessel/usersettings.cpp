/*
 * Builds the per-user settings file path and ties a FileSettings store's lifetime to its
 * installation in the Application singleton. userSettingsFilePath checks both names, asks the
 * shell for the roaming application-data folder, and appends organization, product and
 * settings.txt. InstalledSettings installs its store on construction and uninstalls it in its
 * destructor and before a move-assignment. InstallUserSettings chains the two.
 */
#include "tessel/usersettings.h"

#include <algorithm>

#include "sysbind/ole32.h"
#include "sysbind/shell32.h"
#include "sysbind/text.h"
#include "tessel/application.h"
#include "tessel/error.h"
#include "tessel/settingsfilesystem_win32.h"

namespace tessel {

namespace {

// FOLDERID_RoamingAppData, spelled out so that no GUID library is needed.
constexpr GUID roamingAppDataFolder = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};

// A name that stays one folder step inside the application-data folder.
bool safeFolderName(std::string_view name) {
  if (name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Example: "a/b" fails on the slash and "C:" on the colon; an empty name passes.
    return c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20;
  });
}

}  // namespace

Result<std::filesystem::path> userSettingsFilePath(std::string_view organization, std::string_view product) {
  if (product.empty()) return newError("product name not set");
  if (!safeFolderName(organization) || !safeFolderName(product)) return newError("invalid settings folder name");
  PWSTR folder = nullptr;
  const HRESULT hr = sysbind::SHGetKnownFolderPath(roamingAppDataFolder, KF_FLAG_CREATE, nullptr, &folder);
  std::filesystem::path path;
  if (SUCCEEDED(hr)) path = folder;
  // The path is copied out first, and the shell's buffer is freed on both the success and the
  // failure path.
  sysbind::CoTaskMemFree(folder);
  if (FAILED(hr)) return errorFromHRESULT("SHGetKnownFolderPath", hr);
  // Example: organization "" with product "Prod" gives <application data>\Prod\settings.txt.
  if (!organization.empty()) path /= sysbind::ToUtf16(organization);
  return path / sysbind::ToUtf16(product) / L"settings.txt";
}

InstalledSettings::InstalledSettings(std::unique_ptr<FileSettings> store) : store_(std::move(store)) {
  // The Application holds a raw pointer to a store that store_ owns.
  Application::Instance().SetSettings(store_.get());
}

InstalledSettings& InstalledSettings::operator=(InstalledSettings&& other) noexcept {
  if (this != &other) {
    // A moved-from object has a null store_, so its uninstall and destructor do nothing.
    uninstall();
    store_ = std::move(other.store_);
  }
  return *this;
}

InstalledSettings::~InstalledSettings() { uninstall(); }

void InstalledSettings::uninstall() noexcept {
  if (store_) Application::Instance().UninstallSettings(store_.get());
}

Result<InstalledSettings> InstallUserSettings() {
  Application& app = Application::Instance();
  Result<std::filesystem::path> path = userSettingsFilePath(app.OrganizationName(), app.ProductName());
  if (!path) return path.error();
  // The store gets the default expiry, the system clock and the Win32 file operations.
  return InstalledSettings(std::make_unique<FileSettings>(std::move(*path), FileSettings::defaultExpiry,
                                                          std::chrono::system_clock::now,
                                                          std::make_shared<Win32SettingsFileSystem>()));
}

}  // namespace tessel
