// Our programs load no DLL planted beside them. Under Wine a system DLL set
// to prefer a native copy (WINEDLLOVERRIDES="version=n,b") is found beside
// the program by a plain LoadLibraryW, as on Windows a DLL that is not a
// known one would be; each program's restriction must stop that. The probe
// runs in a fresh folder with the probe library planted as version.dll.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder holding a copy of the probe program and the planted version.dll.
struct PlantedFolder {
  fs::path path = fs::temp_directory_path() / ("library-search-" + std::to_string(GetCurrentProcessId()));
  PlantedFolder() {
    fs::remove_all(path);
    fs::create_directories(path);
    fs::copy_file(fs::path(TESSEL_SEARCH_PROBE), path / "library_search_probe.exe");
    fs::copy_file(fs::path(TESSEL_PROBE_DLL), path / "version.dll");
  }
  ~PlantedFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Runs the probe with the restriction `which` and returns its exit code.
DWORD runProbe(const fs::path& program, const std::wstring& which) {
  std::wstring commandLine = L"\"" + program.wstring() + L"\" " + which;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return 1000 + GetLastError();
  WaitForSingleObject(started.hProcess, 60000);
  DWORD exitCode = 999;
  GetExitCodeProcess(started.hProcess, &exitCode);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return exitCode;
}

TEST(LibrarySearch, APlantedDllIsLoadedOnlyWithoutTheRestriction) {
  // ctest gives this test WINEDLLOVERRIDES with version=n,b (Wine reads it
  // from the environment the process started with, not from a change made
  // afterwards), and the probe inherits it.
  PlantedFolder planted;
  const fs::path probe = planted.path / "library_search_probe.exe";
  // Without a restriction the planted copy comes: the fixture shows the attack.
  EXPECT_EQ(runProbe(probe, L"none"), 10u) << "the planted version.dll was not loaded even without a restriction";
  struct Case {
    const wchar_t* program;
  } cases[] = {{L"downloader"}, {L"archiver"}};
  for (const Case& c : cases) {
    const DWORD exitCode = runProbe(probe, c.program);
    EXPECT_NE(exitCode, 10u) << "the planted version.dll was loaded after the restriction of the "
                             << fs::path(c.program).string();
    EXPECT_EQ(exitCode, 0u) << "the system's version.dll is still found";
  }
}

}  // namespace
