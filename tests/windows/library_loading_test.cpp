// Loading and resolution: libraries come from the system directory only, on
// first use, once per process; failures name what is missing and are not
// remembered. These tests inspect which libraries the process has loaded, so
// they run in a process of their own.
#include <atomic>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sysbind/kernel32.h"
#include "sysbind/library.h"
#include "sysbind/user32.h"
#include "sysbind/winhttp.h"

namespace sysbind {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The full path of a loaded module.
std::wstring modulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// The folder part of a path.
std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

// The message of the BindingError that `call` raises; fails the test if it raises none.
template <typename Call>
std::string bindingErrorOf(Call&& call) {
  try {
    call();
  } catch (const BindingError& error) {
    return error.what();
  }
  ADD_FAILURE() << "no BindingError raised";
  return {};
}

TEST(LibraryLoading, LoadsALibraryOnlyAtItsFirstCall) {
  // Nothing else in this process uses winhttp.dll.
  ASSERT_FALSE(winhttp.IsLoaded());
  ASSERT_EQ(::GetModuleHandleW(L"winhttp.dll"), nullptr);

  EXPECT_FALSE(WinHttpCloseHandle(nullptr));

  EXPECT_TRUE(winhttp.IsLoaded());
  EXPECT_NE(::GetModuleHandleW(L"winhttp.dll"), nullptr);
  EXPECT_EQ(winhttp.Module(), ::GetModuleHandleW(L"winhttp.dll"));
}

TEST(LibraryLoading, ConcurrentFirstCallsLoadTheLibraryOnceAndShareTheAddress) {
  // Nothing else in this process uses hid.dll.
  ASSERT_EQ(::GetModuleHandleW(L"hid.dll"), nullptr) << "something else loaded hid.dll";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    Library hid{L"hid.dll"};
    Export<void(WINAPI*)(GUID*)> getHidGuid{hid, "HidD_GetHidGuid"};

    // A spinning start line rather than std::latch, whose wait hangs now and
    // then under Wine with this runtime.
    std::atomic<int> ready{0};
    void* seen[2] = {};
    auto firstCall = [&](int thread) {
      ready.fetch_add(1);
      while (ready.load() < 2) std::this_thread::yield();
      seen[thread] = getHidGuid.Address();
    };
    std::thread first(firstCall, 0), second(firstCall, 1);
    first.join();
    second.join();

    HMODULE module = ::GetModuleHandleW(L"hid.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(hid.Module(), module);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], reinterpret_cast<void*>(::GetProcAddress(module, "HidD_GetHidGuid")));
    // Loaded once means one reference: a single FreeLibrary unloads it again.
    ::FreeLibrary(module);
    ASSERT_EQ(::GetModuleHandleW(L"hid.dll"), nullptr) << "the library was loaded more than once";
  }
}

// The system's own version, which no compatibility setting alters.
RTL_OSVERSIONINFOW systemVersion() {
  RTL_OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  using RtlGetVersion = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
  auto get = reinterpret_cast<RtlGetVersion>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  if (get) get(&version);
  return version;
}

TEST(LibraryLoading, UsesRestrictedSearchWhereTheSystemHasIt) {
  // Windows 8 (6.2) and later always have the restricted search, Vista (6.0)
  // never; Windows 7 has it with its loader update, which the search flag's
  // acceptance shows (without it the flag is an invalid parameter).
  const RTL_OSVERSIONINFOW version = systemVersion();
  ASSERT_NE(version.dwMajorVersion, 0u) << "RtlGetVersion gave no version";
  const DWORD v = version.dwMajorVersion * 100 + version.dwMinorVersion;
  SystemSearch expected = v >= 602 ? SystemSearch::RestrictedSearch : SystemSearch::FullPath;
  if (v == 601) {
    HMODULE module = ::LoadLibraryExW(L"version.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module) {
      expected = SystemSearch::RestrictedSearch;
      ::FreeLibrary(module);
    }
  }
  EXPECT_EQ(SupportedSystemSearch(), expected) << "system version " << version.dwMajorVersion << "."
                                               << version.dwMinorVersion;
}

TEST(LibraryLoading, LoadsKernel32ByItsBareNameUnderEitherRule) {
  for (SystemSearch search : {SystemSearch::RestrictedSearch, SystemSearch::FullPath}) {
    HMODULE module = LoadSystemLibrary(L"kernel32.dll", search);
    EXPECT_EQ(module, ::GetModuleHandleW(L"kernel32.dll"));
    if (module) ::FreeLibrary(module);
  }
}

// A copy of the probe library under a name unique to this process, beside
// the test program (which is also the current directory) and, once
// Install() ran, in the system directory. Both copies go away at the end.
class ProbeLibrary {
 public:
  ProbeLibrary() {
    std::wstring programFolder = folderOf(modulePath(nullptr));
    fileName_ = L"tessel_probe_" + std::to_wstring(::GetCurrentProcessId()) + L".dll";
    besideProgram_ = programFolder + L"\\" + fileName_;
    wchar_t systemFolder[MAX_PATH];
    UINT length = ::GetSystemDirectoryW(systemFolder, MAX_PATH);
    inSystemFolder_ = std::wstring(systemFolder, length) + L"\\" + fileName_;
    copied_ = ::CopyFileW((programFolder + L"\\tessel_probe.dll").c_str(), besideProgram_.c_str(), FALSE) &&
              ::SetCurrentDirectoryW(programFolder.c_str());
  }
  ~ProbeLibrary() {
    ::DeleteFileW(besideProgram_.c_str());
    ::DeleteFileW(inSystemFolder_.c_str());
  }
  ProbeLibrary(const ProbeLibrary&) = delete;
  ProbeLibrary& operator=(const ProbeLibrary&) = delete;

  bool Copied() const { return copied_; }
  // Puts a copy into the system directory; false when that is not writable.
  bool Install() { return ::CopyFileW(besideProgram_.c_str(), inSystemFolder_.c_str(), FALSE); }
  const wchar_t* FileName() const { return fileName_.c_str(); }
  const std::wstring& InSystemFolder() const { return inSystemFolder_; }

 private:
  std::wstring fileName_, besideProgram_, inSystemFolder_;
  bool copied_ = false;
};

TEST(LibraryLoading, LoadsFromTheSystemDirectoryOnlyAndRetriesAfterAFailure) {
  ProbeLibrary probe;
  ASSERT_TRUE(probe.Copied()) << "tessel_probe.dll is not beside the test program";
  std::string name(probe.FileName(), probe.FileName() + ::wcslen(probe.FileName()));

  // A copy beside the program or in the current directory does not count.
  for (SystemSearch search : {SystemSearch::RestrictedSearch, SystemSearch::FullPath})
    EXPECT_EQ(LoadSystemLibrary(probe.FileName(), search), nullptr);

  Library library{probe.FileName()};
  Export<int(WINAPI*)()> probeValue{library, "TesselProbeValue"};
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_THAT(bindingErrorOf([&] { probeValue(); }), StartsWith("cannot load library " + name + ": "));
  EXPECT_FALSE(library.IsLoaded());

  if (!probe.Install()) GTEST_SKIP() << "the system directory is not writable here";

  // The failure was not remembered: the next call loads the system copy.
  EXPECT_EQ(probeValue(), 4711);
  EXPECT_EQ(::_wcsicmp(modulePath(library.Module()).c_str(), probe.InSystemFolder().c_str()), 0);
  ::FreeLibrary(library.Module());

  // The full-path rule of older systems finds the same copy.
  HMODULE module = LoadSystemLibrary(probe.FileName(), SystemSearch::FullPath);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(::_wcsicmp(modulePath(module).c_str(), probe.InSystemFolder().c_str()), 0);
  ::FreeLibrary(module);
}

TEST(RequiredExports, AMissingExportNamesExportAndLibraryOnEveryCall) {
  Export<void(WINAPI*)()> missing{user32, "TesselNoSuchExport"};
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string message = bindingErrorOf([&] { missing(); });
    EXPECT_THAT(message, StartsWith("cannot find TesselNoSuchExport in user32.dll: "));
    EXPECT_GT(message.size(), std::string("cannot find TesselNoSuchExport in user32.dll: ").size())
        << "the system's error text is missing";
  }
  EXPECT_FALSE(missing.IsResolved());
}

TEST(RequiredExports, AMissingLibraryIsNamedWithTheSystemsText) {
  Library nowhere{L"tessel_no_such_library.dll"};
  Export<void(WINAPI*)()> function{nowhere, "Anything"};
  std::string message = bindingErrorOf([&] { function(); });
  EXPECT_THAT(message, StartsWith("cannot load library tessel_no_such_library.dll: "));
  EXPECT_THAT(message, ::testing::Not(HasSubstr("Anything")));
}

TEST(Resolution, TheFirstCallKeepsTheCallersLastError) {
  // GetLastError's own first call must not see the loader's error codes.
  Export<decltype(&::GetLastError)> getLastError{kernel32, "GetLastError"};
  ::SetLastError(1234);
  EXPECT_EQ(getLastError(), 1234u);

  // Nor does a fallback that runs because the lookup failed.
  OptionalExport<DWORD(WINAPI*)()> missing{user32, "TesselNoSuchExport", [] { return ::GetLastError(); }};
  ::SetLastError(4321);
  EXPECT_EQ(missing(), 4321u);
}

}  // namespace
}  // namespace sysbind
