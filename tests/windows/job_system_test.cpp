// The download job's system operations on Windows: files, child processes
// and HTTPS downloads from a loopback server (started by the test runner;
// scripts/https-server.py).
#include "app/job_system_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string pattern(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i % 256);
  return bytes;
}

// A fresh folder under the temporary folder, removed afterwards.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / fs::path(u8"작업-" + std::u8string(reinterpret_cast<const char8_t*>(std::to_string(GetCurrentProcessId()).c_str())));
  ScratchFolder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string utf8(const fs::path& p) const { return reinterpret_cast<const char*>(p.u8string().c_str()); }
  std::string operator/(const char* name) const { return utf8(path / fs::path(reinterpret_cast<const char8_t*>(name))); }
};

// ---- Files ----

TEST(JobSystemFiles, ExistenceIsDeniedOnlyForMissingPaths) {
  ScratchFolder scratch;
  WindowsJobSystem system;
  std::ofstream(scratch.path / "there").put('x');
  EXPECT_TRUE(system.isExistFile(scratch / "there"));
  EXPECT_TRUE(system.isExistFile(scratch.utf8(scratch.path)));
  EXPECT_FALSE(system.isExistFile(scratch / "missing"));
  EXPECT_FALSE(system.isExistFile(scratch / "missing\\below")) << "a missing folder on the way";
}

TEST(JobSystemFiles, AnEmbeddedFileIsWrittenOnlyWhenMissing) {
  ScratchFolder scratch;
  WindowsJobSystem system;
  const unsigned char image[] = {'M', 'Z', 1, 2, 3};
  ASSERT_TRUE(system.ExtractEmbedFile(scratch.utf8(scratch.path), "7za.exe", image));
  EXPECT_EQ(readFile(scratch.path / "7za.exe"), std::string("MZ\1\2\3", 5));

  const unsigned char other[] = {'X'};
  ASSERT_TRUE(system.ExtractEmbedFile(scratch.utf8(scratch.path), "7za.exe", other));
  EXPECT_EQ(readFile(scratch.path / "7za.exe"), std::string("MZ\1\2\3", 5)) << "an existing file is kept";

  tessel::Result<void> nowhere = system.ExtractEmbedFile(scratch / "no\\such\\folder", "7za.exe", image);
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().Message().rfind("CreateFile", 0), 0u) << nowhere.error().Message();
}

TEST(JobSystemFiles, FoldersAndDeletion) {
  ScratchFolder scratch;
  WindowsJobSystem system;
  const std::string folder = scratch / "P(0.55)_64비트";
  ASSERT_TRUE(system.CreateFolder(folder));
  EXPECT_TRUE(fs::is_directory(fs::path(reinterpret_cast<const char8_t*>(folder.c_str()))));
  EXPECT_FALSE(system.CreateFolder(folder)) << "already there";
  std::ofstream(scratch.path / "gone").put('x');
  ASSERT_TRUE(system.RemoveFile(scratch / "gone"));
  EXPECT_FALSE(system.RemoveFile(scratch / "gone"));
}

// ---- Child processes ----

TEST(JobSystemProcesses, EveryArgumentArrivesWhole) {
  ScratchFolder scratch;
  const std::string out = scratch / "args.txt";
  const std::vector<std::string> arguments = {
      out, "x", "-y", "-oD:\\My Games\\P(0.55)_64비트", "C:\\dir with space\\", "say \"hi\"", "", "a\\\"b", "탭\t끝",
  };
  tessel::Result<unsigned long> exitCode = StartHidden(TESSEL_ARGV_ECHO, arguments, true);
  ASSERT_TRUE(exitCode) << exitCode.error().Message();
  EXPECT_EQ(*exitCode, arguments.size() - 1);
  std::string expected;
  for (std::size_t i = 1; i < arguments.size(); ++i) expected += arguments[i] + "\n";
  EXPECT_EQ(readFile(scratch.path / "args.txt"), expected);
}

TEST(JobSystemProcesses, AProgramThatCannotStartIsAnError) {
  tessel::Result<unsigned long> missing = StartHidden("C:\\no\\such\\program.exe", {}, true);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Message().rfind("CreateProcess", 0), 0u);
}

// ---- Downloads over HTTPS ----

struct Ports {
  int trusted = 0;
  int untrusted = 0;
};

Ports serverPorts() {
  Ports ports;
  std::ifstream in(TESSEL_HTTPS_STATE "\\ports");
  in >> ports.trusted >> ports.untrusted;
  return ports;
}

std::string url(int port, const std::string& path) { return "https://localhost:" + std::to_string(port) + path; }

struct DownloadTest : ::testing::Test {
  Ports ports = serverPorts();
  ScratchFolder scratch;
  fs::path partPath = scratch.path / "part.zip";
  std::string part = scratch.utf8(partPath);

  void SetUp() override { ASSERT_NE(ports.trusted, 0) << "the HTTPS test server is not running"; }
};

TEST_F(DownloadTest, TheBodyIsStoredWhole) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300000}, std::size_t{3 << 20}}) {
    ASSERT_TRUE(DownloadFile(part, url(ports.trusted, "/bytes/" + std::to_string(size)))) << size;
    EXPECT_EQ(readFile(partPath), pattern(size)) << size;
  }
}

TEST_F(DownloadTest, RedirectsAreFollowedAndErrorPagesStored) {
  ASSERT_TRUE(DownloadFile(part, url(ports.trusted, "/redirect/1000")));
  EXPECT_EQ(readFile(partPath), pattern(1000));
  ASSERT_TRUE(DownloadFile(part, url(ports.trusted, "/missing"))) << "the status is not examined";
  EXPECT_EQ(readFile(partPath), "not here") << "and an existing part is truncated first";
}

TEST_F(DownloadTest, TheUserAgentIsSent) {
  // A request of its own, found in the server's log by its path: earlier requests logged their agents too.
  const std::string path = "/bytes/1?user-agent-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(DownloadFile(part, url(ports.trusted, path)));
  const std::string agents = "\n" + readFile(TESSEL_HTTPS_STATE "\\files\\agents");
  EXPECT_NE(agents.find("\n" + path + "\tMozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                        "Chrome/92.0.4515.159 Safari/537.36\n"),
            std::string::npos)
      << agents;
}

TEST_F(DownloadTest, FailuresLeaveAnEmptyPart) {
  struct Case {
    const char* name;
    std::string address;
    const char* failingCall;
  } cases[] = {
      {"untrusted certificate", url(ports.untrusted, "/bytes/10"), "WinHttpSendRequest"},
      {"nobody listening", "https://localhost:1/bytes/10", "WinHttpSendRequest"},
      {"not an address", "no address", "WinHttpCrackUrl"},
      {"another scheme", "ftp://localhost/x", "WinHttpCrackUrl"},
  };
  for (const Case& c : cases) {
    std::ofstream(scratch.path / "part.zip") << "old content";
    tessel::Result<void> result = DownloadFile(part, c.address);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().Message().rfind(c.failingCall, 0), 0u) << c.name << ": " << result.error().Message();
    EXPECT_TRUE(fs::exists(scratch.path / "part.zip")) << c.name;
    EXPECT_EQ(fs::file_size(scratch.path / "part.zip"), 0u) << c.name;
  }
  EXPECT_FALSE(DownloadFile(scratch / "no\\such\\folder\\part.zip", url(ports.trusted, "/bytes/1")));
}

}  // namespace
}  // namespace app
