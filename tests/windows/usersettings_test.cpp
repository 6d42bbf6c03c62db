// The user's settings store under Wine: its file in the application-data
// folder, names that would leave that folder, installing it, and a damaged
// file read as empty.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "tessel/application.h"
#include "tessel/usersettings.h"

namespace {

namespace fs = std::filesystem;

// The names the application files its settings under, restored afterwards.
struct AppNames {
  AppNames(std::string organization, std::string product) {
    auto& app = tessel::Application::Instance();
    app.SetOrganizationName(std::move(organization));
    app.SetProductName(std::move(product));
  }
  ~AppNames() {
    auto& app = tessel::Application::Instance();
    app.SetOrganizationName("");
    app.SetProductName("");
    app.SetSettings(nullptr);
  }
};

fs::path appDataFolder() {
  wchar_t folder[MAX_PATH] = {};
  EXPECT_GT(GetEnvironmentVariableW(L"APPDATA", folder, MAX_PATH), 0u);
  return folder;
}

TEST(UserSettings, TheFileLiesInTheApplicationDataFolderUnderTheNames) {
  auto path = tessel::userSettingsFilePath("젤파", "Downloader");
  ASSERT_TRUE(path) << path.error().Message();
  EXPECT_EQ(*path, appDataFolder() / L"젤파" / L"Downloader" / L"settings.txt");
  auto withoutOrganization = tessel::userSettingsFilePath("", "Downloader");
  ASSERT_TRUE(withoutOrganization);
  EXPECT_EQ(*withoutOrganization, appDataFolder() / L"Downloader" / L"settings.txt");
}

TEST(UserSettings, NamesThatWouldLeaveTheFolderAreRefused) {
  EXPECT_EQ(tessel::userSettingsFilePath("Org", "").error().Message(), "product name not set");
  for (const char* bad : {"..", ".", "a\\b", "a/b", "C:", "tab\there"}) {
    auto asProduct = tessel::userSettingsFilePath("Org", bad);
    ASSERT_FALSE(asProduct) << bad;
    EXPECT_EQ(asProduct.error().Message(), "invalid settings folder name") << bad;
    EXPECT_FALSE(tessel::userSettingsFilePath(bad, "Product")) << bad;
  }
}

TEST(UserSettings, InstallingReadsTheFileAndADamagedFileStartsEmpty) {
  AppNames names("TesselTests", "UserSettingsTest");
  auto path = tessel::userSettingsFilePath("TesselTests", "UserSettingsTest");
  ASSERT_TRUE(path);
  fs::remove_all(path->parent_path());
  {
    auto installed = tessel::InstallUserSettings();
    ASSERT_TRUE(installed) << installed.error().Message();
    EXPECT_EQ(tessel::Application::Instance().Settings(), installed->get());
    ASSERT_TRUE((*installed)->PutExpiring("QOR", "0 1 -1 -1 -1 -1 10 20 510 420"));
  }
  {
    auto installed = tessel::InstallUserSettings();
    ASSERT_TRUE(installed);
    EXPECT_FALSE((*installed)->LoadError());
    EXPECT_EQ((*installed)->Get("QOR"), "0 1 -1 -1 -1 -1 10 20 510 420");
  }
  std::ofstream(*path, std::ios::binary | std::ios::trunc) << "tessel settings 1\nQOR\t1";  // cut short
  {
    auto installed = tessel::InstallUserSettings();
    ASSERT_TRUE(installed);
    ASSERT_TRUE((*installed)->LoadError());
    EXPECT_FALSE((*installed)->Get("QOR"));
  }
  fs::remove_all(path->parent_path().parent_path());
}

}  // namespace
