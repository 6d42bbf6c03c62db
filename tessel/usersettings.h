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

// Opens the store for the application's names and installs it in the
// application. The caller keeps it for as long as it is installed (the
// application does not own it). A damaged file is read as empty: LoadError says so.
Result<std::unique_ptr<FileSettings>> InstallUserSettings();

}  // namespace tessel
