// The download job's system operations on Windows: files, child processes
// and HTTPS downloads from a loopback server (started by the test runner;
// scripts/https-server.py).
#include "app/admin_only_security_win.h"
#include "app/failure_log_win.h"
#include "app/job_system_win.h"
#include "app/no_follow_win.h"
#include "app/window_job_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <tuple>
#include <sstream>

namespace app {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes through its stream buffer. A path that cannot be opened gives
// an empty string, not an error, so a comparison with "" also passes when the file is missing.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Byte i is i modulo 256, so pattern(3) is 00 01 02 and byte 256 wraps back to 00. The download
// tests compare stored bodies against this.
std::string pattern(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i % 256);
  return bytes;
}

// A fresh folder under the temporary folder, removed afterwards.
struct ScratchFolder {
  // The name carries the process number, so two test processes running at once get separate
  // folders. The Korean prefix makes every path below it non-ASCII, which exercises the UTF-8
  // conversions.
  fs::path path = fs::temp_directory_path() / fs::path(u8"작업-" + std::u8string(reinterpret_cast<const char8_t*>(std::to_string(GetCurrentProcessId()).c_str())));
  ScratchFolder() {
    // A folder left by an earlier run with the same process number is cleared first. This form
    // throws on failure, unlike the one in the destructor.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchFolder() {
    // The error_code form keeps the destructor from throwing when something inside is still open
    // or held.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  // Gives the UTF-8 std::string form the job system takes. The char8_t buffer is reinterpreted,
  // not re-encoded.
  std::string utf8(const fs::path& p) const { return reinterpret_cast<const char*>(p.u8string().c_str()); }
  // Joins a UTF-8 name under the folder and returns UTF-8 again, so scratch / "args.txt" can be
  // passed straight to the code under test.
  std::string operator/(const char* name) const { return utf8(path / fs::path(reinterpret_cast<const char8_t*>(name))); }
};

// ---- Files ----

TEST(JobSystemFiles, TheTemporaryFolderExists) {
  // TempFolder answers UTF-8, so it is reinterpreted as char8_t before becoming a path. A plain
  // char string would be read in the ANSI code page instead.
  tessel::Result<std::string> temp = WindowsJobSystem().TempFolder();
  ASSERT_TRUE(temp);
  EXPECT_TRUE(fs::is_directory(fs::path(reinterpret_cast<const char8_t*>(temp->c_str()))));
}

// A descriptor's DACL: whether it is protected, and the SIDs it allows with
// their masks and inheritance (an ACE of any other kind is reported as a failure).
struct Dacl {
  // Taken from the SE_DACL_PROTECTED bit of the descriptor's control word.
  bool protectedFromParent = false;
  std::vector<std::tuple<WELL_KNOWN_SID_TYPE, ACCESS_MASK, BYTE>> allowed;  // WinNullSid: a SID that is neither
};
// Walks every ACE of the DACL in order. Problems are recorded as test expectations rather than
// returned, so a bad descriptor still yields a partial Dacl, and an absent DACL gives an empty
// list.
Dacl daclOf(std::vector<unsigned char> buffer) {
  Dacl dacl;
  EXPECT_TRUE(IsValidSecurityDescriptor(buffer.data()));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  // The call requires a revision output, but it is not checked.
  GetSecurityDescriptorControl(buffer.data(), &control, &revision);
  dacl.protectedFromParent = control & SE_DACL_PROTECTED;
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  EXPECT_TRUE(GetSecurityDescriptorDacl(buffer.data(), &present, &acl, &defaulted));
  // A null DACL returns the same empty result as an absent one, so the caller's comparison fails
  // on either.
  if (!present || !acl) return dacl;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* ace = nullptr;
    // An ACE that cannot be read is skipped silently.
    if (!GetAce(acl, i, &ace)) continue;
    // Each ACE is read as an allowed ACE; the header check below reports one of another type.
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    PSID sid = &allowed->SidStart;
    // Any SID other than the two checked stays WinNullSid, so an entry for any other user or group
    // shows up under that value.
    WELL_KNOWN_SID_TYPE type = WinNullSid;
    if (IsWellKnownSid(sid, WinLocalSystemSid)) type = WinLocalSystemSid;
    if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) type = WinBuiltinAdministratorsSid;
    // The header's flags are kept in each tuple, so inheritance bits are compared along with the
    // mask.
    dacl.allowed.emplace_back(type, allowed->Mask, allowed->Header.AceFlags);
  }
  return dacl;
}

TEST(JobSystemFiles, AnEmbeddedFileIsWrittenNewInAFolderOnlyAdministratorsCanChange) {
  ScratchFolder scratch;
  WindowsJobSystem system;
  // A tiny image starting with MZ; only its bytes matter, since this file is never run.
  const unsigned char image[] = {'M', 'Z', 1, 2, 3};
  std::wstring path;
  std::wstring moved;
  {
    // The folder passed is the parent: the file is written into a new folder made inside it.
    tessel::Result<std::shared_ptr<HeldFile>> held = system.ExtractEmbedFile(scratch.utf8(scratch.path), "7za.exe", image);
    ASSERT_TRUE(held) << held.error().Message();
    // Path() is UTF-8, reinterpreted to char8_t so non-ASCII characters survive the conversion to
    // a path.
    const fs::path written(reinterpret_cast<const char8_t*>((*held)->Path().c_str()));
    path = written.wstring();
    // The rename target lies in the same new folder, so a refused rename can only come from the
    // hold.
    moved = (written.parent_path() / "moved.exe").wstring();
    EXPECT_EQ(written.filename(), "7za.exe");
    EXPECT_EQ(written.parent_path().parent_path(), scratch.path);
    // rfind(prefix, 0) == 0 is the starts-with check used throughout. Here it requires the new
    // folder's name to begin with "downloader-".
    EXPECT_EQ(written.parent_path().filename().string().rfind("downloader-", 0), 0u) << written;
    EXPECT_EQ(readFile(written), std::string("MZ\1\2\3", 5));

    // (The folder and the file are made with AdministratorsOnlyDescriptor,
    // checked below: Wine keeps no descriptor on this file system and answers
    // one made from the Unix permission bits, so it cannot be read back here.)

    // While held: readable, but nobody can write, delete or rename it; the
    // system refuses each for the hold's sharing, and the file stays as it is.
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    // GetLastError is read straight after the failing call, before any other call can change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "deleting";
    EXPECT_FALSE(MoveFileW(path.c_str(), moved.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "renaming";
    EXPECT_FALSE(fs::exists(moved));
    // This open offers every kind of sharing, so its refusal comes from the hold's sharing mode
    // and not from its own.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    // The handle is closed only if the open unexpectedly worked, so a failed expectation does not
    // leak it.
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_EQ(readFile(written), std::string("MZ\1\2\3", 5));

    // Its bytes are checked whole: a prefix, a longer or another image is not it.
    const unsigned char prefix[] = {'M', 'Z', 1, 2};
    const unsigned char longer[] = {'M', 'Z', 1, 2, 3, 4};
    const unsigned char other[] = {'M', 'Z', 1, 2, 4};
    struct Case {
      std::span<const unsigned char> bytes;
      bool same;
    } cases[] = {{image, true}, {prefix, false}, {longer, false}, {other, false}, {image, true}};
    for (const Case& c : cases) {
      // A failed read comes back as an error, separate from false, which means the bytes differ.
      tessel::Result<bool> same = (*held)->HoldsExactly(c.bytes);
      ASSERT_TRUE(same) << same.error().Message();
      EXPECT_EQ(*same, c.same) << c.bytes.size();
    }
  }
  // The hold ends with its owner: the same rename and deletion now work.
  EXPECT_TRUE(MoveFileW(path.c_str(), moved.c_str())) << GetLastError();
  // The delete uses moved because the rename just took the file there.
  EXPECT_TRUE(DeleteFileW(moved.c_str())) << GetLastError();
}

TEST(JobSystemFiles, TheArchiversDescriptorAllowsOnlySystemAndAdministrators) {
  // Everything to SYSTEM and Administrators, handed down to what is made
  // inside, nothing to anybody else, nothing inherited from the parent.
  const Dacl dacl = daclOf(AdministratorsOnlyDescriptor());
  // Protected means none of the parent's inheritable ACEs flow into what is made with this
  // descriptor.
  EXPECT_TRUE(dacl.protectedFromParent);
  // Both inherit flags without INHERIT_ONLY, so each entry applies to the object itself and to the
  // files and folders inside it.
  constexpr BYTE inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  // The vector comparison also fixes the order: SYSTEM first, then Administrators, and no third
  // entry.
  EXPECT_EQ(dacl.allowed, (std::vector<std::tuple<WELL_KNOWN_SID_TYPE, ACCESS_MASK, BYTE>>{
                              {WinLocalSystemSid, FILE_ALL_ACCESS, inherited},
                              {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS, inherited}}));
}

TEST(JobSystemFiles, AnEmbeddedFileLeavesWhatIsThereAlone) {
  ScratchFolder scratch;
  WindowsJobSystem system;
  // A file already sits at the name the extraction would use.
  std::ofstream(scratch.path / "7za.exe") << "someone else's program";
  const unsigned char image[] = {'M', 'Z'};
  tessel::Result<std::shared_ptr<HeldFile>> ours = system.ExtractEmbedFile(scratch.utf8(scratch.path), "7za.exe", image);
  ASSERT_TRUE(ours) << ours.error().Message();
  // The new copy goes into its own new folder instead of overwriting the existing file.
  EXPECT_NE((*ours)->Path(), scratch / "7za.exe");
  EXPECT_EQ(readFile(scratch.path / "7za.exe"), "someone else's program");
  // Remove deletes only the held copy; the other file is read again afterwards to show it.
  ASSERT_TRUE((*ours)->Remove());
  EXPECT_EQ(readFile(scratch.path / "7za.exe"), "someone else's program");

  // The message must start with the failing call's name, here CreateFile, for a folder that does
  // not exist.
  tessel::Result<std::shared_ptr<HeldFile>> nowhere = system.ExtractEmbedFile(scratch / "no\\such\\folder", "7za.exe", image);
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().Message().rfind("CreateFile", 0), 0u) << nowhere.error().Message();
}

TEST(JobSystemFiles, AHeldProgramRunsByItsFinalPathAndGoesThroughTheHold) {
  ScratchFolder scratch;
  WindowsJobSystem system;
  // The argument-echo program, whose bytes become the held program. Judging by the checks below,
  // it writes each argument after the first to the file named by the first, one per line, and
  // exits with their count.
  const std::string image = readFile(fs::path(TESSEL_ARGV_ECHO));
  ASSERT_FALSE(image.empty());
  tessel::Result<std::shared_ptr<HeldFile>> held = system.ExtractEmbedFile(
      scratch.utf8(scratch.path), "7za.exe",
      std::span(reinterpret_cast<const unsigned char*>(image.data()), image.size()));
  ASSERT_TRUE(held) << held.error().Message();
  const fs::path written(reinterpret_cast<const char8_t*>((*held)->Path().c_str()));

  // The final path names the held file literally (\\?\, taken as it stands).
  tessel::Result<std::string> finalPath = (*held)->FinalPath();
  ASSERT_TRUE(finalPath) << finalPath.error().Message();
  ASSERT_EQ(finalPath->rfind("\\\\?\\", 0), 0u) << *finalPath;
  EXPECT_EQ(::_stricmp(finalPath->substr(4).c_str(), (*held)->Path().c_str()), 0) << *finalPath;

  // The program is run once by its final path and once by its ordinary path, and both runs must
  // work while the hold stays open.
  for (const std::string& program : {*finalPath, (*held)->Path()}) {
    fs::remove(scratch.path / "args.txt");
    // errorTail starts non-empty, so an untouched value would fail the check for "".
    std::string errorTail = "stale";
    tessel::Result<unsigned long> exitCode =
        system.execCommandRun(program, {scratch / "args.txt", "x", "-y"}, errorTail);
    ASSERT_TRUE(exitCode) << program << ": " << exitCode.error().Message();
    // Two arguments follow the file name, "x" and "-y", hence exit code 2.
    EXPECT_EQ(*exitCode, 2u) << program;
    EXPECT_EQ(errorTail, "") << program << ": it wrote nothing to its error stream";
    EXPECT_EQ(readFile(scratch.path / "args.txt"), "x\n-y\n") << program;
  }

  // Deleted through the hold, which it ends, and its folder with it.
  ASSERT_TRUE((*held)->Remove());
  // reset drops the last shared owner after Remove; then both the file and its folder must be
  // gone.
  held->reset();
  EXPECT_FALSE(fs::exists(written));
  EXPECT_FALSE(fs::exists(written.parent_path()));
}

TEST(JobSystemFiles, TheOutputFolderIsMadeAndHeldAsItself) {
  ScratchFolder scratch;
  WindowsJobSystem system;
  // The name has parentheses, a dot and Korean letters, so it tests characters beyond plain ASCII
  // letters.
  const std::string name = "P(0.55)_64비트";
  for (int run = 0; run < 2; ++run) {  // made, then found
    tessel::Result<std::shared_ptr<HeldFolder>> held = system.HoldFolder(scratch.utf8(scratch.path), name);
    ASSERT_TRUE(held) << run << ": " << held.error().Message();
    EXPECT_EQ(::_stricmp((*held)->FinalPath().c_str(), ("\\\\?\\" + (scratch / name.c_str())).c_str()), 0)
        << (*held)->FinalPath();
  }
  std::ofstream(scratch.path / "file").put('x');
  // An existing file under the name is refused, and so is a parent folder that does not exist.
  EXPECT_FALSE(system.HoldFolder(scratch.utf8(scratch.path), "file")) << "a file is not a folder";
  EXPECT_FALSE(system.HoldFolder(scratch / "missing", "out"));
}

// ---- The failure log ----

TEST(FailureLog, LinesAreAppendedWithTheLocalTime) {
  tessel::Result<std::string> path = FailureLogPath();
  ASSERT_TRUE(path) << path.error().Message();
  // The path must end in the fixed per-user folder names and failures.log.
  EXPECT_NE(path->find("\\누리소프트\\젤파 다운로더\\failures.log"), std::string::npos) << *path;
  // The process number marks this run's lines, since the log is appended to rather than replaced.
  const std::string mark = "job_system_test " + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(AppendFailureLog("a.zip | h | first " + mark));
  ASSERT_TRUE(AppendFailureLog("a.zip | h | second " + mark));
  const std::string text = readFile(fs::path(reinterpret_cast<const char8_t*>(path->c_str())));
  // Each line is a local "YYYY-MM-DD HH:MM:SS | " stamp, then the text, then CRLF. The trailing $
  // requires the two lines to be the last ones in the file, in this order.
  const std::regex line("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\| a\\.zip \\| h \\| first " + mark +
                        "\r\n\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\| a\\.zip \\| h \\| second " + mark + "\r\n$");
  EXPECT_TRUE(std::regex_search(text, line)) << text;
}

TEST(FailureLog, ErrorCodesGetTheSystemsWords) {
  // Only an "Error N" code gets the system's text added in parentheses. Texts without one come
  // back unchanged, even when they hold other numbers such as 404.
  const std::string described = WithSystemText("CreateFile: Error 5");
  EXPECT_EQ(described.rfind("CreateFile: Error 5 (", 0), 0u) << described;
  EXPECT_EQ(described.back(), ')') << described;
  EXPECT_EQ(WithSystemText("HTTP status 404: https://h/a"), "HTTP status 404: https://h/a");
  EXPECT_EQ(WithSystemText("the body ended after 1 of 2 bytes"), "the body ended after 1 of 2 bytes");
}

// ---- The window's view ----

TEST(WindowJobView, WidgetsTheBuilderDidNotMakeAreLeftOut) {
  // Made from a temporary: the view keeps its own copy of the pointers.
  WindowJobView view{DownloaderWidgets{}};
  bool ran = false;
  // With no window, queued work is not run inline.
  view.Queue([&] { ran = true; });
  EXPECT_FALSE(ran) << "no window to run it on";
  // With every widget missing, getters give empty or false values and setters do nothing; the rest
  // of the test passes if no call crashes.
  EXPECT_EQ(view.SaveFolder(), "");
  EXPECT_FALSE(view.OpenFolderChecked());
  view.SetStatus("x");
  view.DisableButtons();
  view.EnableButtons();
  view.ShowProgress({ProgressShown::State::Normal, 10});
  view.CloseWindow();
}

// ---- Child processes ----

TEST(JobSystemProcesses, EveryArgumentArrivesWhole) {
  ScratchFolder scratch;
  const std::string out = scratch / "args.txt";
  // Each argument hits a quoting rule: spaces, a trailing backslash, embedded quotes, an empty
  // string, a backslash before a quote, and a tab.
  const std::vector<std::string> arguments = {
      out, "x", "-y", "-oD:\\My Games\\P(0.55)_64비트", "C:\\dir with space\\", "say \"hi\"", "", "a\\\"b", "탭\t끝",
  };
  tessel::Result<unsigned long> exitCode = StartHidden(TESSEL_ARGV_ECHO, arguments, true);
  ASSERT_TRUE(exitCode) << exitCode.error().Message();
  // The echo program exits with the number of arguments after the file name, 8 here.
  EXPECT_EQ(*exitCode, arguments.size() - 1);
  std::string expected;
  // The expected output is each argument from the second on, followed by a newline, byte for byte.
  for (std::size_t i = 1; i < arguments.size(); ++i) expected += arguments[i] + "\n";
  EXPECT_EQ(readFile(scratch.path / "args.txt"), expected);
}

TEST(JobSystemProcesses, TheLastLinesOfTheErrorStreamAreKept) {
  wchar_t system32[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system32, MAX_PATH), 0u);
  // cmd.exe is named by its full path in the system folder, not found by a search.
  const std::string cmd = (fs::path(system32) / "cmd.exe").string();
  std::string errorTail;
  tessel::Result<unsigned long> exitCode = StartHidden(
      cmd, {"/c", "echo one>&2& echo two>&2& echo three>&2& echo four>&2& echo not an error& exit 3"}, true,
      Quoting::WhenNeeded, &errorTail);
  ASSERT_TRUE(exitCode) << exitCode.error().Message();
  EXPECT_EQ(*exitCode, 3u);
  EXPECT_EQ(errorTail, "two / three / four");
}

TEST(JobSystemProcesses, AChildRunsInItsJobAndInheritsTheErrorPipeOnly) {
  ScratchFolder scratch;
  // An inheritable handle of this process that the child must not get.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  // Its handle value is passed to the child as decimal text, so the child can test whether that
  // handle is open in it.
  HANDLE event = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  std::string errorTail;
  tessel::Result<unsigned long> exitCode =
      StartHidden(TESSEL_CHILD_PROBE, {scratch / "report.txt", std::to_string(reinterpret_cast<UINT_PTR>(event))}, true,
                  Quoting::WhenNeeded, &errorTail);
  // The event is closed before any assertion, so a failed check does not leak it.
  CloseHandle(event);
  ASSERT_TRUE(exitCode) << exitCode.error().Message();
  EXPECT_EQ(*exitCode, 0u);
  // The probe program must report that it runs inside a job object and that the event's handle did
  // not reach it.
  EXPECT_EQ(readFile(scratch.path / "report.txt"), "in a job: yes\nthe other handle: not inherited\n");
}

TEST(JobSystemProcesses, AProgramThatCannotStartIsAnError) {
  // With an empty argument list, the failure comes from creating the process, and the message
  // starts with CreateProcess.
  tessel::Result<unsigned long> missing = StartHidden("C:\\no\\such\\program.exe", {}, true);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Message().rfind("CreateProcess", 0), 0u);
}

// ---- Downloads over HTTPS ----

struct Ports {
  // The server whose certificate this machine accepts.
  int trusted = 0;
  // A server whose certificate is not accepted.
  int untrusted = 0;
  int silent = 0;  // accepts, never answers
  int proxy = 0;   // the loopback CONNECT proxy, the only way to parts.test
  int oldTls = 0;  // the trusted certificate, but TLS 1.1 at most
};

// Reads five whitespace-separated numbers in field order. A missing or short file leaves the
// remaining fields at zero, which SetUp reports for the trusted port.
Ports serverPorts() {
  Ports ports;
  std::ifstream in(TESSEL_HTTPS_STATE "\\ports");
  in >> ports.trusted >> ports.untrusted >> ports.silent >> ports.proxy >> ports.oldTls;
  return ports;
}

std::string url(int port, const std::string& path) { return "https://localhost:" + std::to_string(port) + path; }

struct DownloadTest : ::testing::Test {
  // Members initialise in declaration order: ports, scratch, then partPath from scratch.path, then
  // part from partPath. Reordering them would read a member not yet made.
  Ports ports = serverPorts();
  ScratchFolder scratch;
  fs::path partPath = scratch.path / "part.zip";
  std::string part = scratch.utf8(partPath);

  // An assertion in SetUp stops the test before its body when no trusted port was read.
  void SetUp() override { ASSERT_NE(ports.trusted, 0) << "the HTTPS test server is not running"; }
};

TEST_F(DownloadTest, TheBodyIsStoredWholeWithItsProgress) {
  // Sizes cover an empty body, one byte, a mid-size body and 3 << 20 = 3145728 bytes.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300000}, std::size_t{3 << 20}}) {
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> reports;
    ASSERT_TRUE(DownloadFile(part, url(ports.trusted, "/bytes/" + std::to_string(size)), {},
                             [&](std::uint64_t received, std::optional<std::uint64_t> length) {
                               reports.emplace_back(received, length);
                             }))
        << size;
    EXPECT_EQ(readFile(partPath), pattern(size)) << size;
    ASSERT_FALSE(reports.empty()) << size;
    // The first report has 0 received. The last has the full size with a known length, and the
    // pairs never go down.
    EXPECT_EQ(reports.front().first, 0u) << size;
    EXPECT_EQ(reports.back(), (std::pair<std::uint64_t, std::optional<std::uint64_t>>(size, size))) << size;
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << size;
  }
}

TEST_F(DownloadTest, RedirectsAreFollowed) {
  // Only the final body after the redirect is stored, 1000 bytes of the pattern.
  ASSERT_TRUE(DownloadFile(part, url(ports.trusted, "/redirect/1000")));
  EXPECT_EQ(readFile(partPath), pattern(1000));
}

TEST_F(DownloadTest, OnlyASuccessAnswerIsStored) {
  struct Case {
    const char* path;
    const char* error;  // how the message starts
  } cases[] = {
      {"/missing", "HTTP status 404"},
      {"/status/404", "HTTP status 404"},
      {"/status/500", "HTTP status 500"},
      {"/status/403", "HTTP status 403"},
      {"/status/301", "WinHttpReceiveResponse"},  // a redirect to nowhere
      {"/status/100", "WinHttpReceiveResponse"},  // no final answer at all
  };
  for (const Case& c : cases) {
    // Old content is written first, so the check below shows the part was emptied even though the
    // request failed.
    std::ofstream(partPath) << "old content";
    tessel::Result<void> result = DownloadFile(part, url(ports.trusted, c.path));
    ASSERT_FALSE(result) << c.path;
    EXPECT_EQ(result.error().Message().rfind(c.error, 0), 0u) << c.path << ": " << result.error().Message();
    // The error body must not end up in the part.
    EXPECT_EQ(readFile(partPath), "") << c.path << ": the error page is not the part";
  }
  // 203 is not 200 but still in the 2xx range, so the body sent with it is stored.
  ASSERT_TRUE(DownloadFile(part, url(ports.trusted, "/status/203"))) << "any 2xx is a success";
  EXPECT_EQ(readFile(partPath), "<html>error page 203</html>");
}

TEST_F(DownloadTest, TheUserAgentIsSent) {
  // A request of its own, found in the server's log by its path: other requests log their agents too,
  // and a process number repeats from run to run, so the path also carries a number drawn now.
  std::random_device random;
  const std::string path = "/bytes/1?user-agent-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string((std::uint64_t{random()} << 32) | random());
  ASSERT_TRUE(DownloadFile(part, url(ports.trusted, path)));
  // A newline is put in front so that searching for "\n" + path matches a line start, even for the
  // first line. Each log line is a path, a tab, then the agent.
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
    // The call the error message must start with.
    const char* failingCall;
  } cases[] = {
      {"untrusted certificate", url(ports.untrusted, "/bytes/10"), "WinHttpSendRequest"},
      {"nobody listening", "https://localhost:1/bytes/10", "WinHttpSendRequest"},
      {"not an address", "no address", "WinHttpCrackUrl"},
      {"another scheme", "ftp://localhost/x", "WinHttpCrackUrl"},
  };
  for (const Case& c : cases) {
    // Old content is written before each case, so the size check below shows the part was
    // truncated, not left as it was.
    std::ofstream(scratch.path / "part.zip") << "old content";
    tessel::Result<void> result = DownloadFile(part, c.address);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().Message().rfind(c.failingCall, 0), 0u) << c.name << ": " << result.error().Message();
    EXPECT_TRUE(fs::exists(scratch.path / "part.zip")) << c.name;
    // After each failure the part still exists and has zero bytes.
    EXPECT_EQ(fs::file_size(scratch.path / "part.zip"), 0u) << c.name;
  }
  // A part path inside a folder that does not exist fails outright.
  EXPECT_FALSE(DownloadFile(scratch / "no\\such\\folder\\part.zip", url(ports.trusted, "/bytes/1")));
}

TEST_F(DownloadTest, APartIsWrittenThroughTheFolderHoldAndHeldUntilRemoved) {
  WindowsJobSystem system;
  tessel::Result<std::shared_ptr<HeldFolder>> folder = system.HoldFolder(scratch.utf8(scratch.path), "out");
  ASSERT_TRUE(folder) << folder.error().Message();
  const fs::path stored = scratch.path / "out" / "part.zip";
  std::ofstream(stored) << std::string(5000, 'o');  // an older, longer part: truncated, not kept
  tessel::Result<std::shared_ptr<HeldFile>> held =
      system.DownloadFile(**folder, "part.zip", url(ports.trusted, "/bytes/1000"), {});
  ASSERT_TRUE(held) << held.error().Message();
  EXPECT_EQ((*held)->Path(), (*folder)->FinalPath() + "\\part.zip");
  EXPECT_EQ(readFile(stored), pattern(1000));

  // While held the archiver can read it (with its sharing); nobody can write, delete or rename it.
  const std::wstring path = stored.wstring();
  // This reader shares reading and deleting but not writing. It can open only if the hold itself
  // has no write access and shares reading.
  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_FALSE(MoveFileW(path.c_str(), (scratch.path / "moved.zip").wstring().c_str()));
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_EQ(readFile(stored), pattern(1000));

  ASSERT_TRUE((*held)->Remove());
  held->reset();
  EXPECT_FALSE(fs::exists(stored));

  // A failed download leaves its part, empty and unheld.
  ASSERT_FALSE(system.DownloadFile(**folder, "part.zip", url(ports.trusted, "/status/404"), {}));
  EXPECT_EQ(fs::file_size(stored), 0u);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST_F(DownloadTest, APathLongerThanMaxPathWorks) {
  // Wine's GetFinalPathNameByHandle cannot name a path longer than MAX_PATH
  // (error 234), and a folder whose final path is unknown is refused.
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
    GTEST_SKIP() << "under Wine a held folder's final path is limited to MAX_PATH";
  WindowsJobSystem system;
  // Five levels of 60 characters: the part's path is well over 260 characters.
  std::string folder = scratch.utf8(scratch.path);
  std::shared_ptr<HeldFolder> held;
  for (int level = 0; level < 5; ++level) {
    // Fifty-eight copies of one letter, an underscore and the level digit make 60 characters, for
    // example "aaa…a_0".
    const std::string name = std::string(58, static_cast<char>('a' + level)) + "_" + std::to_string(level);
    tessel::Result<std::shared_ptr<HeldFolder>> next = system.HoldFolder(folder, name);
    ASSERT_TRUE(next) << folder.size() << ": " << next.error().Message();
    // held keeps only the innermost folder's pointer; each earlier one is dropped when it is
    // replaced.
    held = *next;
    folder += "\\" + name;
  }
  tessel::Result<std::shared_ptr<HeldFile>> part = system.DownloadFile(*held, "part.zip", url(ports.trusted, "/bytes/10"), {});
  ASSERT_TRUE(part) << part.error().Message();
  // Five steps of 61 characters each (a separator plus a name) are added to the scratch path,
  // pushing the part past 300 characters.
  ASSERT_GT((*part)->Path().size(), 300u);
  EXPECT_TRUE((*part)->Remove());
  part->reset();
  // All holds are released before the folders are removed.
  held.reset();
  // The library's remove_all cannot take such paths: the folders go one by one.
  for (int level = 0; level < 5; ++level) {
    EXPECT_TRUE(RemoveDirectoryW(LongPath(folder).c_str())) << GetLastError();
    // The trailing "\\name" is cut off, so the next pass removes the parent folder.
    folder.resize(folder.find_last_of('\\'));
  }
}

TEST_F(DownloadTest, OnlyTls12AndNewerAreSpoken) {
  ASSERT_NE(ports.oldTls, 0) << "the test server has no TLS 1.1 server";
  tessel::Result<void> result = DownloadFile(part, url(ports.oldTls, "/bytes/10"));
  ASSERT_FALSE(result) << "a server that speaks TLS 1.1 at most was accepted";
  // The refusal happens in the handshake and is reported as a WinHttpSendRequest error with a
  // number.
  EXPECT_EQ(result.error().Message().rfind("WinHttpSendRequest: Error ", 0), 0u) << result.error().Message();
  EXPECT_EQ(fs::file_size(partPath), 0u);
}

TEST_F(DownloadTest, ABodyThatDoesNotArriveWholeFails) {
  // Short limits: each case ends within a few seconds.
  const TransferLimits limits{std::chrono::milliseconds(2000), 64 * 1024};
  struct Case {
    const char* name;
    std::string address;
  } cases[] = {
      {"cut short", url(ports.trusted, "/short/100000")},
      {"reset", url(ports.trusted, "/reset/100000")},
      {"stalled mid-body", url(ports.trusted, "/stall/100000")},
      {"trickling", url(ports.trusted, "/trickle/100000")},
      {"a handshake never answered", url(ports.silent, "/bytes/10")},
  };
  for (const Case& c : cases) {
    // steady_clock is used, so a change to the wall clock cannot distort the measured wait.
    const auto started = std::chrono::steady_clock::now();
    tessel::Result<void> result = DownloadFile(part, c.address, limits);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(result) << c.name;
    // The message is only printed, not checked, because the cases can fail in different calls.
    if (!result) std::printf("%s: %s\n", c.name, result.error().Message().c_str());
    // 20 seconds is well above the 2000 ms limit, so a pass shows that the limit ended the wait.
    EXPECT_LT(took, std::chrono::seconds(20)) << c.name << ": the limit ends the wait";
  }
}

// ---- Downloads through the user's proxy ----

// The user's Internet settings as WinHTTP reads them, the binary value
// Connections\DefaultConnectionSettings: replaced for a test, put back after it.
class UserProxySettingsValue {
 public:
  // Bits of the flags word: direct connection allowed, and use the proxy list.
  static constexpr DWORD direct = 1, proxy = 2;

  UserProxySettingsValue() {
    // The key is created if missing. The first query passes a null buffer to learn only the
    // value's size.
    RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    DWORD size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      saved.resize(size);
      // If either query fails, hadValue stays false, and the destructor then deletes the value
      // instead of restoring it.
      hadValue = RegQueryValueExW(key, valueName, nullptr, nullptr, saved.data(), &size) == ERROR_SUCCESS;
    }
  }
  ~UserProxySettingsValue() {
    if (hadValue)
      RegSetValueExW(key, valueName, 0, REG_BINARY, saved.data(), static_cast<DWORD>(saved.size()));
    else
      RegDeleteValueW(key, valueName);
    RegCloseKey(key);
  }
  // Copying is deleted, so only one object restores the value and closes the key, once.
  UserProxySettingsValue(const UserProxySettingsValue&) = delete;
  UserProxySettingsValue& operator=(const UserProxySettingsValue&) = delete;

  // Version 0x46, a counter, the flags, then proxy, bypass list and script address (a length and ANSI text each).
  bool Set(DWORD flags, const std::string& proxyList, const std::string& bypass = "", const std::string& script = "") {
    std::vector<BYTE> value;
    // Appends the four bytes of a DWORD in memory order, which is little-endian on Windows.
    auto word = [&](DWORD v) { value.insert(value.end(), reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4); };
    auto text = [&](const std::string& t) {
      word(static_cast<DWORD>(t.size()));
      value.insert(value.end(), t.begin(), t.end());
    };
    word(0x46);
    // The counter is raised before each write, starting at 101, so each Set writes a different
    // counter than the one before.
    word(++counter);
    word(flags);
    text(proxyList);
    text(bypass);
    text(script);
    // Thirty-two zero bytes follow the three texts.
    value.resize(value.size() + 32);
    return RegSetValueExW(key, valueName, 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
  }

 private:
  static constexpr const wchar_t* keyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
  static constexpr const wchar_t* valueName = L"DefaultConnectionSettings";
  HKEY key = nullptr;
  std::vector<BYTE> saved;
  bool hadValue = false;
  DWORD counter = 100;
};

// What the loopback proxy logged since the fixture started: one request line each.
struct ProxyLog {
  // start is the log's size when the object is made; since() returns only what was added after it.
  std::size_t start = readFile(path).size();
  static constexpr const char* path = TESSEL_HTTPS_STATE "\\files\\proxy-log";
  // If the log shrank below start, min makes the position the log's end, giving an empty string
  // instead of substr throwing.
  std::string since() const { return readFile(path).substr(std::min(start, readFile(path).size())); }
};

TEST_F(DownloadTest, AProxyThatWantsAPasswordFailsSayingSo) {
  // Wine reports a 407 to a tunnel's CONNECT as a secure-channel error
  // (12157), so the proxy's answer is shown here with a plain-HTTP address,
  // whose GET the proxy answers itself.
  ASSERT_NE(ports.proxy, 0) << "the test server has no proxy";
  UserProxySettingsValue settings;
  // Direct and proxy flags together, with the loopback proxy as the only list entry and no bypass
  // list.
  ASSERT_TRUE(settings.Set(settings.direct | settings.proxy, "127.0.0.1:" + std::to_string(ports.proxy), ""));
  const fs::path askFile = fs::path(TESSEL_HTTPS_STATE) / "files" / "proxy-auth";
  for (const char* scheme : {"Basic", "Digest"}) {
    // The file's content is the scheme the proxy is to ask for. It is rewritten for each scheme
    // and removed after the loop.
    std::ofstream(askFile) << scheme;
    // Port 1 on a name reachable only through the proxy; the proxy answers the GET itself.
    tessel::Result<void> result = DownloadFile(part, "http://parts.test:1/bytes/10");
    ASSERT_FALSE(result) << scheme;
    // The message must name the 407 status and the scheme the proxy asked for.
    EXPECT_NE(result.error().Message().find(std::string("407) with a user name and password (") + scheme + ")"),
              std::string::npos)
        << result.error().Message();
  }
  fs::remove(askFile);
}

TEST_F(DownloadTest, TheUsersProxyIsUsed) {
  ASSERT_NE(ports.proxy, 0) << "the test server has no proxy";
  UserProxySettingsValue settings;
  const std::string proxy = "127.0.0.1:" + std::to_string(ports.proxy);
  const std::string behindProxy = "https://parts.test:" + std::to_string(ports.trusted) + "/bytes/1000";
  // The trailing space makes the match take the whole port, so a different port that starts with
  // the same digits does not match.
  const std::string tunnel = "CONNECT parts.test:" + std::to_string(ports.trusted) + " ";
  struct Case {
    const char* name;
    DWORD flags;
    std::string proxyList, bypass, address;
    bool succeeds;
    std::string logged;     // a line the proxy must have logged ("" for none)
    std::string notLogged;  // a request line it must not have seen ("" for no check)
    std::string error;      // a text the error must name
  } cases[] = {
      {"the proxy", settings.direct | settings.proxy, proxy, "", behindProxy, true, tunnel, "", ""},
      {"the https entry of a list", settings.direct | settings.proxy, "http=127.0.0.1:1;https=" + proxy, "",
       behindProxy, true, tunnel, "", ""},
      {"a local name bypasses it", settings.direct | settings.proxy, proxy, "<local>",
       url(ports.trusted, "/bytes/1000"), true, "", "CONNECT localhost:", ""},
      {"a listed name bypasses it", settings.direct | settings.proxy, proxy, "*.test", behindProxy, false, "",
       "CONNECT parts.test:", "WinHttpSendRequest: Error 12007"},
      {"no proxy, no way to the part host", settings.direct, "", "", behindProxy, false, "", "CONNECT",
       "WinHttpSendRequest: Error 12007"},
      {"a proxy nobody runs", settings.direct | settings.proxy, "127.0.0.1:1", "", behindProxy, false, "", "",
       "proxy 127.0.0.1:1"},
      {"a proxy that refuses the host", settings.direct | settings.proxy, proxy, "",
       "https://elsewhere.test:" + std::to_string(ports.trusted) + "/bytes/10", false, "CONNECT elsewhere.test:",
       "", "proxy " + proxy},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(settings.Set(c.flags, c.proxyList, c.bypass)) << c.name;
    // The log is marked after the setting is written, so only this download's requests are
    // examined.
    ProxyLog log;
    tessel::Result<void> result = DownloadFile(part, c.address);
    // On failure, the message is printed and must contain the case's error text; on success, the
    // part must hold the 1000 pattern bytes.
    EXPECT_EQ(bool(result), c.succeeds) << c.name << ": " << (result ? "" : result.error().Message());
    if (result) {
      EXPECT_EQ(readFile(partPath), pattern(1000)) << c.name;
    } else {
      std::printf("%s: %s\n", c.name, result.error().Message().c_str());
      EXPECT_NE(result.error().Message().find(c.error), std::string::npos) << c.name << ": " << result.error().Message();
    }
    const std::string logged = log.since();
    // An empty logged or notLogged string turns that check off.
    if (!c.logged.empty()) {
      EXPECT_NE(logged.find(c.logged), std::string::npos) << c.name << ": " << logged;
    }
    if (!c.notLogged.empty()) {
      EXPECT_EQ(logged.find(c.notLogged), std::string::npos) << c.name << ": " << logged;
    }
  }
}
}  // namespace
}  // namespace app
