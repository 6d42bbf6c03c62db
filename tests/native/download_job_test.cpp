// The download job's sequence, followed with doubles for the system and the
// window: what is written, downloaded, run, deleted and shown, in order.
#include "app/download_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace app {
namespace {

using Log = std::vector<std::string>;
using Shown = ProgressShown::State;

// The archiver as written and held; its release is logged, so that a test
// sees the hold end before the file is deleted.
class FakeHeldFile : public HeldFile {
 public:
  FakeHeldFile(Log& log, std::string path, bool same, tessel::Result<std::string> finalPath)
      : log(log), path(std::move(path)), same(same), finalPath(std::move(finalPath)) {}
  ~FakeHeldFile() override { log.push_back("release " + path); }
  const std::string& Path() const override { return path; }
  tessel::Result<bool> HoldsExactly(std::span<const unsigned char>) override { return same; }
  tessel::Result<std::string> FinalPath() override { return finalPath; }
  tessel::Result<void> Remove() override {
    log.push_back("delete " + path);
    return tessel::Ok();
  }

 private:
  Log& log;
  std::string path;
  bool same;
  tessel::Result<std::string> finalPath;
};

// The output folder as held; its release is logged too.
class FakeHeldFolder : public HeldFolder {
 public:
  FakeHeldFolder(Log& log, std::string path, std::string finalPath)
      : log(log), path(std::move(path)), finalPath(std::move(finalPath)) {}
  ~FakeHeldFolder() override { log.push_back("release " + path); }
  const std::string& FinalPath() const override { return finalPath; }

 private:
  Log& log;
  std::string path;
  std::string finalPath;
};

// Records every system operation; chosen ones fail.
class FakeSystem : public JobSystem {
 public:
  Log log;
  bool tempFolderKnown = true;
  std::set<std::string> failingDownloads;  // URLs whose download fails
  std::set<std::string> links;             // folders HoldFolder refuses as links
  // Where the held output folder really is; none: where it was named.
  std::optional<std::string> outputFinalPath;
  std::string archiverErrorTail;           // what the archiver wrote to its error stream
  // What each URL's download reports, in order, as (received, length).
  std::map<std::string, std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>>> reports;
  bool extractFails = false;
  bool archiverReplaced = false;  // the held file no longer holds the image
  // Where the held archiver really is; none: where it was written.
  std::optional<tessel::Result<std::string>> archiverFinalPath;
  tessel::Result<unsigned long> archiverResult = 0ul;
  std::function<void()> worker;  // started, not yet run

  tessel::Result<std::string> TempFolder() override {
    if (!tempFolderKnown) return tessel::newError("GetTempPath");
    return std::string("C:\\Temp");
  }
  tessel::Result<std::shared_ptr<HeldFile>> ExtractEmbedFile(const std::string& folder, const std::string& name,
                                                             std::span<const unsigned char> bytes) override {
    const std::string path = JoinPath(folder, name);
    log.push_back("extract " + path + " " + std::to_string(bytes.size()));
    if (extractFails) return tessel::newError("disk full");
    return std::shared_ptr<HeldFile>(
        std::make_shared<FakeHeldFile>(log, path, !archiverReplaced, archiverFinalPath.value_or(path)));
  }
  tessel::Result<std::shared_ptr<HeldFolder>> HoldFolder(const std::string& parent, const std::string& name) override {
    const std::string path = JoinPath(parent, name);
    log.push_back("hold " + path);
    if (links.count(path)) return tessel::newError("it is a link or reparse point: refused");
    return std::shared_ptr<HeldFolder>(std::make_shared<FakeHeldFolder>(log, path, outputFinalPath.value_or(path)));
  }
  // The part, named in the held folder by its final path, and held.
  tessel::Result<std::shared_ptr<HeldFile>> DownloadFile(HeldFolder& folder, const std::string& name,
                                                         const std::string& url,
                                                         const DownloadProgress& progress) override {
    const std::string path = JoinPath(folder.FinalPath(), name);
    log.push_back("download " + url + " -> " + path);
    for (const auto& [received, length] : reports[url]) progress(received, length);
    if (failingDownloads.count(url)) return tessel::newError("connection refused");
    return std::shared_ptr<HeldFile>(std::make_shared<FakeHeldFile>(log, path, true, path));
  }
  tessel::Result<unsigned long> execCommandRun(const std::string& program, const std::vector<std::string>& arguments,
                                               std::string& errorTail) override {
    std::string line = "run " + program;
    for (const std::string& a : arguments) line += " [" + a + "]";
    log.push_back(line);
    errorTail = archiverErrorTail;
    return archiverResult;
  }
  void OpenFolder(const std::string& folder) override { log.push_back("open " + folder); }
  void ShowNotice(std::string_view text) override { log.push_back("notice " + std::string(text)); }
  void LogFailure(const FailureRecord& failure) override { log.push_back("log " + FailureLine(failure)); }
  void StartWorker(std::function<void()> work) override {
    log.push_back("worker");
    worker = std::move(work);
  }
};

// Keeps queued steps until the test runs them, as the UI thread would later.
class FakeView : public JobView {
 public:
  explicit FakeView(Log& log) : log(log) {}
  Log& log;
  std::deque<std::function<void()>> queued;
  std::vector<ProgressShown> progress;  // what the taskbar button showed, in order
  std::string saveFolder = "D:\\Games";
  bool checked = false;
  bool runAtOnce = false;  // a user-interface thread so quick that a step runs before the worker goes on

  void Queue(std::function<void()> step) override {
    if (runAtOnce) return step();
    queued.push_back(std::move(step));
  }
  std::string SaveFolder() override { return saveFolder; }
  void SetStatus(std::string_view text) override { log.push_back("status " + std::string(text)); }
  void DisableButtons() override { log.push_back("buttons off"); }
  void EnableButtons() override { log.push_back("buttons on"); }
  bool OpenFolderChecked() override { return checked; }
  void ShowProgress(const ProgressShown& shown) override { progress.push_back(shown); }
  void CloseWindow() override { log.push_back("close"); }

  // Runs the queued steps in order, as RunSynchronized would.
  void runQueued() {
    while (!queued.empty()) {
      auto step = std::move(queued.front());
      queued.pop_front();
      step();
    }
  }
};

bool contains(const Log& log, const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); }

DownloadInfo twoParts() {
  DownloadInfo info;
  info.Outputprefix = "P";
  info.Ver = "0.55";
  info.Link64 = {{"a.zip", "https://h/a.zip"}, {"a.z01", "https://h/a.z01"}};
  return info;
}

const unsigned char image[] = {'M', 'Z', 0, 0};

struct DownloadJobTest : ::testing::Test {
  std::shared_ptr<FakeSystem> system = std::make_shared<FakeSystem>();
  std::shared_ptr<FakeView> view = std::make_shared<FakeView>(system->log);

  // Presses start, runs the worker, then the queued steps.
  void run(const DownloadInfo& info) {
    StartDownloadJob(info, image, system, view);
    // Taken out first: the worker holds the system that holds it.
    if (std::function<void()> worker = std::exchange(system->worker, nullptr)) worker();
    view->runQueued();
  }
};

TEST(DownloadJobTexts, NamesAndPaths) {
  EXPECT_EQ(OutputFolderName(twoParts()), "P(0.55)_64비트");
  EXPECT_EQ(DownloadingStatus(3), "3 번째 파일을 다운로드 중입니다..");
  struct Case {
    std::string folder, name, joined;
  } joins[] = {
      {"D:\\Games", "x", "D:\\Games\\x"},
      {"D:\\", "x", "D:\\x"},
      {"D:/Games/", "x", "D:/Games/x"},
      {"", "x", "x"},
  };
  for (const Case& c : joins) EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder;
}

TEST(DownloadJobTexts, OnlyPlainFileNamesCanBeJoined) {
  for (const char* name : {"a.zip", "product.z01", "이름.zip", "a..b", "P(0.55)_64비트", "a,b"})
    EXPECT_TRUE(IsPlainFileName(name)) << name;
  for (const char* name : {"", ".", "..", "..\\x.exe", "sub/a.zip", "C:a.zip", "a.zip:stream", ".. ", "...", "a.",
                           "a "})
    EXPECT_FALSE(IsPlainFileName(name)) << name;
}

TEST(DownloadJobTexts, NamesWindowsReservesForDevicesAreRefused) {
  // Any case, with or without an extension, blanks before the dot dropped as Windows drops them.
  for (const char* name : {"NUL", "nul", "Nul.zip", "CON", "con.z01", "PRN", "AUX.txt", "NUL .zip", "COM1", "com9.zip",
                           "LPT1", "lpt9.z02", "COM\xC2\xB9", "lpt\xC2\xB3.zip", "nul.tar.gz"})
    EXPECT_FALSE(IsPlainFileName(name)) << name;
  // Names that only begin like a device are ordinary files.
  for (const char* name : {"NULL", "nul_", "CONSOLE.zip", "COM10", "LPT0.zip", "COM", "xNUL", "AUXILIARY.z01", "a.nul",
                           "PRN(1.0)_64비트"})
    EXPECT_TRUE(IsPlainFileName(name)) << name;
}

TEST(DownloadJobProgress, ShareOfAllParts) {
  using L = std::optional<std::uint64_t>;
  struct Case {
    std::size_t index, count;
    std::uint64_t received;
    L length;
    ProgressShown shown;
  } cases[] = {
      {0, 4, 0, L(100), {Shown::Normal, 0}},
      {1, 4, 50, L(100), {Shown::Normal, 375}},
      {3, 4, 100, L(100), {Shown::Normal, 1000}},
      {1, 4, 500, L(100), {Shown::Normal, 500}},       // more than announced counts as the whole part
      {2, 4, 0, L(0), {Shown::Normal, 500}},           // an empty part
      {0, 1, 5'000'000'000'000ull, L(10'000'000'000'000ull), {Shown::Normal, 500}},  // beyond 32 bits
      {2, 4, 12345, std::nullopt, {Shown::Indeterminate, 500}},
      {4, 4, 0, L(0), {Shown::Normal, 1000}},
  };
  for (const Case& c : cases) {
    const ProgressShown shown = PartProgress(c.index, c.count, c.received, c.length);
    EXPECT_EQ(static_cast<int>(shown.state), static_cast<int>(c.shown.state)) << c.index << " " << c.received;
    EXPECT_EQ(shown.completed, c.shown.completed) << c.index << " " << c.received;
  }
}

TEST_F(DownloadJobTest, ASuccessfulRunInOrder) {
  run(twoParts());
  const std::string out = "D:\\Games\\P(0.55)_64비트";
  EXPECT_EQ(system->log, (Log{
                             "extract C:\\Temp\\7za.exe 4",
                             "buttons off",
                             "worker",
                             "hold " + out,
                             "download https://h/a.zip -> " + out + "\\a.zip",
                             "download https://h/a.z01 -> " + out + "\\a.z01",
                             "run C:\\Temp\\7za.exe [x] [-y] [-o" + out + "] [" + out + "\\a.zip]",
                             "delete C:\\Temp\\7za.exe",  // through the hold, which ends with the archiver's run
                             "release C:\\Temp\\7za.exe",
                             "delete " + out + "\\a.zip",  // the parts are held until the unpacking ends
                             "delete " + out + "\\a.z01",
                             "release " + out + "\\a.zip",
                             "release " + out + "\\a.z01",
                             "release " + out,  // held for the whole run
                             // the queued steps, on the user-interface thread
                             "status 1 번째 파일을 다운로드 중입니다..",
                             "status 파일 다운로드 완료..",
                             "status 2 번째 파일을 다운로드 중입니다..",
                             "status 파일 다운로드 완료..",
                             "status 압축해제중..",
                             "notice 다운로드를 완료하였습니다.",
                             "close",
                         }));
}

TEST_F(DownloadJobTest, TheCheckBoxOpensTheOutputFolderBeforeClosing) {
  view->checked = true;
  run(twoParts());
  ASSERT_GE(system->log.size(), 3u);
  const Log tail(system->log.end() - 3, system->log.end());
  EXPECT_EQ(tail, (Log{"notice 다운로드를 완료하였습니다.", "open D:\\Games\\P(0.55)_64비트", "close"}));
}

TEST_F(DownloadJobTest, TheArchiverIsHandedTheHeldFoldersFinalPath) {
  // The save folder's path passed through a link: the archiver gets the folder
  // that was held, where it really is, and the explorer shows that folder.
  const std::string real = "\\\\?\\E:\\real\\P(0.55)_64비트";
  system->outputFinalPath = real;
  view->checked = true;
  run(twoParts());
  const Log& log = system->log;
  EXPECT_TRUE(contains(log, "run C:\\Temp\\7za.exe [x] [-y] [-o" + real + "] [" + real + "\\a.zip]"))
      << ::testing::PrintToString(log);
  EXPECT_TRUE(contains(log, "open E:\\real\\P(0.55)_64비트"));
  EXPECT_EQ(log.back(), "close");
}

TEST(DownloadJobTexts, FinalPathsAsShown) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\\\?\\C:\\x\\y", "C:\\x\\y"},
      {"\\\\?\\UNC\\server\\share\\x", "\\\\server\\share\\x"},
      {"C:\\x", "C:\\x"},
      {"", ""},
  };
  for (const auto& [finalPath, shown] : cases) EXPECT_EQ(ShownPath(finalPath), shown) << finalPath;
}

TEST_F(DownloadJobTest, AnArchiverThatCannotBeWrittenFreshStartsNothing) {
  const std::string notice = "notice 7za.exe (7zip 압축프로그램)을 찾을 수 없습니다.";
  struct Case {
    const char* name;
    std::function<void(FakeSystem&)> arrange;
    Log log;
  } cases[] = {
      {"write fails", [](FakeSystem& s) { s.extractFails = true; },
       {"extract C:\\Temp\\7za.exe 4", "log - | - | the archiver cannot be written in C:\\Temp: disk full", notice}},
      {"no temporary folder", [](FakeSystem& s) { s.tempFolderKnown = false; },
       {"log - | - | no temporary folder: GetTempPath", notice}},
  };
  for (const Case& c : cases) {
    system = std::make_shared<FakeSystem>();
    view = std::make_shared<FakeView>(system->log);
    c.arrange(*system);
    run(twoParts());
    EXPECT_EQ(system->log, c.log) << c.name;
  }
}

TEST_F(DownloadJobTest, AFailedPartStopsTheRunAndEnablesTheButtons) {
  system->failingDownloads = {"https://h/a.z01"};
  run(twoParts());
  const std::string out = "D:\\Games\\P(0.55)_64비트";
  const Log& log = system->log;
  const Log afterWorker(std::find(log.begin(), log.end(), "worker") + 1, log.end());
  EXPECT_EQ(afterWorker, (Log{
                             "hold " + out,
                             "download https://h/a.zip -> " + out + "\\a.zip",
                             "download https://h/a.z01 -> " + out + "\\a.z01",
                             "release " + out + "\\a.zip",  // kept, unheld
                             "release " + out,
                             "log a.z01 | h | connection refused",  // the reason, before the notice
                             "notice 다운로드 실패",  // shown by the worker, before the steps run
                             "release C:\\Temp\\7za.exe",  // the worker ended; the archiver stays
                             "status 1 번째 파일을 다운로드 중입니다..",
                             "status 파일 다운로드 완료..",
                             "status 2 번째 파일을 다운로드 중입니다..",
                             "buttons on",
                         }))
      << "no archiver run, nothing deleted, the status keeps its last text";
  ASSERT_FALSE(view->progress.empty());
  EXPECT_EQ(view->progress.back(), (ProgressShown{Shown::Error, 500}));
}

TEST_F(DownloadJobTest, TheHoldEndsBeforeTheButtonsAreEnabledAgain) {
  // Otherwise a second click at once finds its own archiver still held and cannot replace it.
  struct Case {
    const char* name;
    std::function<void(FakeSystem&, DownloadInfo&)> arrange;
  } cases[] = {
      {"a failed part", [](FakeSystem& s, DownloadInfo&) { s.failingDownloads = {"https://h/a.z01"}; }},
      {"a refused name", [](FakeSystem&, DownloadInfo& i) { i.Outputprefix = "a\\b"; }},
      {"an archiver error", [](FakeSystem& s, DownloadInfo&) { s.archiverResult = 2ul; }},
  };
  for (const Case& c : cases) {
    system = std::make_shared<FakeSystem>();
    view = std::make_shared<FakeView>(system->log);
    view->runAtOnce = true;
    DownloadInfo info = twoParts();
    c.arrange(*system, info);
    run(info);
    const Log& log = system->log;
    const auto released = std::find(log.begin(), log.end(), "release C:\\Temp\\7za.exe");
    const auto enabled = std::find(log.begin(), log.end(), "buttons on");
    ASSERT_NE(enabled, log.end()) << c.name;
    EXPECT_LT(released, enabled) << c.name;
  }
}

TEST_F(DownloadJobTest, TheArchiversOutcomeDecidesCompletion) {
  const std::string out = "D:\\Games\\P(0.55)_64비트";
  struct Case {
    const char* name;
    tessel::Result<unsigned long> exitCode;
    bool replaced;
    bool completes;
  } cases[] = {
      {"success", 0ul, false, true},
      {"warning", 1ul, false, true},
      {"error", 2ul, false, false},
      {"command-line error", 7ul, false, false},
      {"cannot start", tessel::newError("CreateProcess"), false, false},
      {"replaced after writing", 0ul, true, false},
  };
  for (const Case& c : cases) {
    system = std::make_shared<FakeSystem>();
    view = std::make_shared<FakeView>(system->log);
    system->archiverResult = c.exitCode;
    system->archiverReplaced = c.replaced;
    run(twoParts());
    const Log& log = system->log;
    EXPECT_EQ(contains(log, "run C:\\Temp\\7za.exe [x] [-y] [-o" + out + "] [" + out + "\\a.zip]"), !c.replaced)
        << c.name << ": a file that is not the carried image never runs";
    EXPECT_TRUE(contains(log, "delete C:\\Temp\\7za.exe")) << c.name;
    EXPECT_EQ(contains(log, "delete " + out + "\\a.zip"), c.completes) << c.name << ": parts kept on failure";
    EXPECT_EQ(contains(log, "notice 다운로드를 완료하였습니다."), c.completes) << c.name;
    EXPECT_EQ(contains(log, "notice 압축해제 실패"), !c.completes) << c.name;
    EXPECT_EQ(log.back(), c.completes ? "close" : "buttons on") << c.name;
    ASSERT_FALSE(view->progress.empty()) << c.name;
    const ProgressShown last = c.completes ? ProgressShown{Shown::None, 0} : ProgressShown{Shown::Error, 1000};
    EXPECT_EQ(view->progress.back(), last) << c.name;
  }
}

TEST_F(DownloadJobTest, TheArchiverStartsByTheFinalPathOfItsHold) {
  // The temporary folder's path passed through a link: what runs is the held
  // file where it really is.
  system->archiverFinalPath = std::string("\\\\?\\C:\\Users\\u\\Temp\\7za.exe");
  run(twoParts());
  const std::string out = "D:\\Games\\P(0.55)_64비트";
  const Log& log = system->log;
  EXPECT_TRUE(contains(log, "run \\\\?\\C:\\Users\\u\\Temp\\7za.exe [x] [-y] [-o" + out + "] [" + out + "\\a.zip]"));
  EXPECT_EQ(log.back(), "close");

  // Without a final path nothing runs: the unpacking fails.
  system = std::make_shared<FakeSystem>();
  view = std::make_shared<FakeView>(system->log);
  system->archiverFinalPath = tessel::Result<std::string>(tessel::newError("GetFinalPathNameByHandle"));
  run(twoParts());
  EXPECT_EQ(std::count_if(system->log.begin(), system->log.end(), [](auto& l) { return l.rfind("run", 0) == 0; }), 0);
  EXPECT_TRUE(contains(system->log, "delete C:\\Temp\\7za.exe")) << "the file still goes, through the hold";
  EXPECT_TRUE(contains(system->log, "notice 압축해제 실패"));
  EXPECT_EQ(system->log.back(), "buttons on");
}

TEST_F(DownloadJobTest, TheTaskbarButtonShowsBytesOverAllParts) {
  system->reports["https://h/a.zip"] = {{0, 100}, {50, 100}, {100, 100}};
  system->reports["https://h/a.z01"] = {{0, std::nullopt}, {4096, std::nullopt}};
  run(twoParts());
  EXPECT_EQ(view->progress, (std::vector<ProgressShown>{
                                {Shown::Normal, 0},
                                {Shown::Normal, 250},
                                {Shown::Normal, 500},
                                {Shown::Indeterminate, 500},  // the second part's length is unknown
                                {Shown::Normal, 1000},
                                {Shown::Indeterminate, 1000},  // unpacking
                                {Shown::None, 0},              // cleared before the completion notice
                            }));
}

TEST_F(DownloadJobTest, ARunAfterAFailureStartsAfresh) {
  system->failingDownloads = {"https://h/a.zip"};
  run(twoParts());
  system->failingDownloads.clear();
  system->log.clear();
  run(twoParts());
  EXPECT_EQ(system->log[0], "extract C:\\Temp\\7za.exe 4");
  EXPECT_EQ(system->log.back(), "close");
}

TEST_F(DownloadJobTest, NamesThatLeaveTheirFolderAreRefused) {
  struct Case {
    const char* name;
    std::function<void(DownloadInfo&)> change;
  } cases[] = {
      {"part", [](DownloadInfo& i) { i.Link64[1].Name = "..\\..\\Windows\\evil.dll"; }},
      {"part named like a device", [](DownloadInfo& i) { i.Link64[1].Name = "NUL.evil"; }},
      {"prefix with separators", [](DownloadInfo& i) { i.Outputprefix = "..\\..\\Windows\\evil"; }},
      {"prefix with a drive", [](DownloadInfo& i) { i.Outputprefix = "C:evil"; }},
      {"version with a separator", [](DownloadInfo& i) { i.Ver = "1)/../../evil("; }},
  };
  for (const Case& c : cases) {
    system = std::make_shared<FakeSystem>();
    view = std::make_shared<FakeView>(system->log);
    DownloadInfo info = twoParts();
    c.change(info);
    run(info);
    for (const std::string& line : system->log) {
      if (line.rfind("log ", 0) == 0) continue;  // the failure log names what was refused
      EXPECT_EQ(line.find("evil"), std::string::npos) << c.name << ": " << line;
    }
    EXPECT_TRUE(contains(system->log, "notice 다운로드 실패")) << c.name;
    EXPECT_EQ(system->log.back(), "buttons on") << c.name;
  }
}

TEST(DownloadJobTexts, FailureLinesNameTheHostOnly) {
  const std::pair<const char*, const char*> hosts[] = {
      {"https://dl.example/zelfa/a.zip?token=1&x=2", "dl.example"},
      {"https://localhost:48462/a.zip", "localhost:48462"},
      {"https://user:secret@dl.example:8443/a", "dl.example:8443"},  // no password in a log
      {"https://dl.example", "dl.example"},
      {"https://dl.example?q", "dl.example"},
      {"no address", "no address"},
      {"https:///a.zip", "-"},
      {"", "-"},
  };
  for (const auto& [url, host] : hosts) EXPECT_EQ(UrlHost(url), host) << url;
  EXPECT_EQ(FailureLine({"a.zip", "h", "first\r\nsecond\tthird"}), "a.zip | h | first  second third")
      << "one failure stays one line";
}

TEST(DownloadJobTexts, TheLastLinesOfAnErrorStream) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"only\r\n", "only"},
      {"a\r\nb\r\n\r\n  \r\nc\nd", "b / c / d"},  // blank lines do not count
      {"cut off at the end of a long line without a break", "cut off at the end of a long line without a break"},
  };
  for (const auto& [text, last] : cases) EXPECT_EQ(LastLines(text, 3), last) << text;
}

TEST_F(DownloadJobTest, EveryFailureIsLoggedWithItsReasonBeforeItsNotice) {
  const std::string out = "D:\\Games\\P(0.55)_64비트";
  struct Case {
    const char* name;
    std::function<void(FakeSystem&, DownloadInfo&)> arrange;
    std::string logged;
    const char* notice;
  } cases[] = {
      {"output folder is a link", [&](FakeSystem& s, DownloadInfo&) { s.links = {out}; },
       "- | - | output folder " + out + ": it is a link or reparse point: refused", "다운로드 실패"},
      {"a part fails", [](FakeSystem& s, DownloadInfo&) { s.failingDownloads = {"https://h/a.z01"}; },
       "a.z01 | h | connection refused", "다운로드 실패"},
      {"a part name leaves its folder", [](FakeSystem&, DownloadInfo& i) { i.Link64[1].Name = "..\\x"; },
       "..\\x | h | part name is not a plain file name: \"..\\x\"", "다운로드 실패"},
      {"no parts", [](FakeSystem&, DownloadInfo& i) { i.Link64.clear(); },
       "- | - | the manifest lists no 64-bit parts", "다운로드 실패"},
      {"archiver error", [](FakeSystem& s, DownloadInfo&) {
         s.archiverResult = 2ul;
         s.archiverErrorTail = "7za: error: a.zip: CRC mismatch";
       },
       "a.zip | - | the archiver exited with 2; its last error lines: 7za: error: a.zip: CRC mismatch", "압축해제 실패"},
      {"archiver cannot start", [](FakeSystem& s, DownloadInfo&) { s.archiverResult = tessel::newError("CreateProcess: Error 2"); },
       "a.zip | - | the archiver did not run: CreateProcess: Error 2", "압축해제 실패"},
      {"archiver replaced", [](FakeSystem& s, DownloadInfo&) { s.archiverReplaced = true; },
       "a.zip | - | the archiver did not run: the archiver file is not the carried archiver: C:\\Temp\\7za.exe",
       "압축해제 실패"},
  };
  for (const Case& c : cases) {
    system = std::make_shared<FakeSystem>();
    view = std::make_shared<FakeView>(system->log);
    DownloadInfo info = twoParts();
    c.arrange(*system, info);
    run(info);
    const Log& log = system->log;
    const auto logged = std::find(log.begin(), log.end(), "log " + c.logged);
    ASSERT_NE(logged, log.end()) << c.name << ": " << ::testing::PrintToString(log);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("log ", 0) == 0; }), 1) << c.name;
    ASSERT_NE(logged + 1, log.end()) << c.name;
    EXPECT_EQ(*(logged + 1), std::string("notice ") + c.notice) << c.name;
    if (!system->links.empty()) {
      EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("download", 0) == 0; }), 0)
          << c.name << ": nothing is written into a folder that is a link";
    }
  }
}

TEST_F(DownloadJobTest, AManifestWithoutPartsIsAFailure) {
  DownloadInfo info = twoParts();
  info.Link64.clear();
  run(info);
  EXPECT_EQ(system->log.back(), "buttons on");
  EXPECT_TRUE(contains(system->log, "notice 다운로드 실패"));
}

}  // namespace
}  // namespace app
