// The user's settings store under Wine: its file in the application-data
// folder, names that would leave that folder, installing it (and dropping
// it, which uninstalls it), a damaged file read as empty, a file held by
// another program, and stores writing the same file at the same time.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <thread>
#include <vector>

#include "tessel/application.h"
#include "tessel/settingsfilesystem_win32.h"
#include "tessel/usersettings.h"
#include "tests/native/concurrent_puts.h"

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

TEST(UserSettings, ADroppedStoreIsNoLongerInstalled) {
  AppNames names("TesselTests", "UserSettingsDropTest");
  auto path = tessel::userSettingsFilePath("TesselTests", "UserSettingsDropTest");
  ASSERT_TRUE(path);
  {
    auto installed = tessel::InstallUserSettings();
    ASSERT_TRUE(installed) << installed.error().Message();
    ASSERT_NE(tessel::Application::Instance().Settings(), nullptr);
  }
  EXPECT_EQ(tessel::Application::Instance().Settings(), nullptr) << "the application kept the dropped store";

  // A store installed over another one stays when the other is dropped.
  auto first = tessel::InstallUserSettings();
  ASSERT_TRUE(first);
  {
    auto second = tessel::InstallUserSettings();
    ASSERT_TRUE(second);
    auto moved = std::move(*first);
    EXPECT_EQ(tessel::Application::Instance().Settings(), second->get());
    moved = std::move(*second);
    EXPECT_EQ(tessel::Application::Instance().Settings(), moved.get()) << "moving keeps it installed";
  }
  EXPECT_EQ(tessel::Application::Instance().Settings(), nullptr);
  fs::remove_all(path->parent_path().parent_path());
}

// The file opened the way a plain C or C++ reader opens it: shared for
// reading and writing, not for deletion, which keeps others from renaming over it.
HANDLE holdLikeAPlainReader(const fs::path& file) {
  return CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(UserSettings, AFileHeldForAMomentByAnotherProgramIsStillReplaced) {
  const fs::path folder = fs::temp_directory_path() / "tessel_held_settings";
  fs::remove_all(folder);
  const fs::path file = folder / "settings.txt";
  auto files = std::make_shared<tessel::Win32SettingsFileSystem>(std::chrono::milliseconds(3000));
  tessel::FileSettings settings(file, tessel::FileSettings::defaultExpiry, std::chrono::system_clock::now, files);
  ASSERT_TRUE(settings.PutExpiring("a", "1"));

  HANDLE held = holdLikeAPlainReader(file);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread release([held] {
    Sleep(300);
    CloseHandle(held);
  });
  auto put = settings.PutExpiring("b", "2");
  release.join();
  ASSERT_TRUE(put) << put.error().Message();
  EXPECT_EQ(tessel::FileSettings(file).Get("b"), "2");

  // Held for longer than the store waits: the put fails, names the file, and the file is as it was.
  auto impatient = std::make_shared<tessel::Win32SettingsFileSystem>(std::chrono::milliseconds(200));
  tessel::FileSettings other(file, tessel::FileSettings::defaultExpiry, std::chrono::system_clock::now, impatient);
  held = holdLikeAPlainReader(file);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto refused = other.PutExpiring("c", "3");
  CloseHandle(held);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().Message().find("settings.txt"), std::string::npos) << refused.error().Message();
  EXPECT_FALSE(tessel::FileSettings(file).Get("c"));
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    EXPECT_TRUE(entry.path().filename() == "settings.txt" || entry.path().filename() == "settings.txt.lock")
        << "a temporary file stayed: " << entry.path().string();
  fs::remove_all(folder);
}

TEST(UserSettings, StoresPuttingAtTheSameTimeLoseNoPut) {
  // Separate stores on one file, as two processes have: the lock file,
  // opened without sharing, keeps one's read-merge-replace from overwriting the other's put.
  const fs::path folder = fs::temp_directory_path() / "tessel_shared_settings";
  fs::remove_all(folder);
  const fs::path file = folder / "settings.txt";
  tessel::testing::expectConcurrentPutsKept(file, 3, 40, [&] {
    return std::make_unique<tessel::FileSettings>(file, tessel::FileSettings::defaultExpiry,
                                                  std::chrono::system_clock::now,
                                                  std::make_shared<tessel::Win32SettingsFileSystem>());
  });
  fs::remove_all(folder);
}

}  // namespace
