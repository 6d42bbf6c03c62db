// The download job's sequence, followed with doubles for the system and the
// window: what is written, downloaded, run, deleted and shown, in order.
#include "app/download_job.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace app {
namespace {

using Log = std::vector<std::string>;

// Records every system operation; chosen ones fail.
class FakeSystem : public JobSystem {
 public:
  Log log;
  std::set<std::string> existing;        // paths isExistFile answers yes for
  std::set<std::string> failingDownloads;  // URLs whose download fails
  bool extractFails = false;
  std::function<void()> worker;  // started, not yet run

  std::string TempFolder() override { return "C:\\Temp"; }
  bool isExistFile(const std::string& path) override { return existing.count(path) > 0; }
  tessel::Result<void> ExtractEmbedFile(const std::string& folder, const std::string& name,
                                        std::span<const unsigned char> bytes) override {
    log.push_back("extract " + JoinPath(folder, name) + " " + std::to_string(bytes.size()));
    if (extractFails) return tessel::newError("disk full");
    return tessel::Ok();
  }
  tessel::Result<void> CreateFolder(const std::string& path) override {
    log.push_back("mkdir " + path);
    return tessel::Ok();
  }
  tessel::Result<void> RemoveFile(const std::string& path) override {
    log.push_back("delete " + path);
    return tessel::Ok();
  }
  tessel::Result<void> DownloadFile(const std::string& path, const std::string& url) override {
    log.push_back("download " + url + " -> " + path);
    if (failingDownloads.count(url)) return tessel::newError("connection refused");
    return tessel::Ok();
  }
  void execCommandRun(const std::string& program, const std::vector<std::string>& arguments) override {
    std::string line = "run " + program;
    for (const std::string& a : arguments) line += " [" + a + "]";
    log.push_back(line);
  }
  void OpenFolder(const std::string& folder) override { log.push_back("open " + folder); }
  void ShowNotice(std::string_view text) override { log.push_back("notice " + std::string(text)); }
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
  std::string saveFolder = "D:\\Games";
  bool checked = false;

  void Queue(std::function<void()> step) override { queued.push_back(std::move(step)); }
  std::string SaveFolder() override { return saveFolder; }
  void SetStatus(std::string_view text) override { log.push_back("status " + std::string(text)); }
  void DisableButtons() override { log.push_back("buttons off"); }
  void EnableButtons() override { log.push_back("buttons on"); }
  bool OpenFolderChecked() override { return checked; }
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

TEST(DownloadJobTexts, OnlyPlainFileNamesArePartNames) {
  for (const char* name : {"a.zip", "product.z01", "이름.zip", "a..b"}) EXPECT_TRUE(IsPlainFileName(name)) << name;
  for (const char* name : {"", ".", "..", "..\\x.exe", "sub/a.zip", "C:a.zip", "a.zip:stream"})
    EXPECT_FALSE(IsPlainFileName(name)) << name;
}

TEST_F(DownloadJobTest, ASuccessfulRunInOrder) {
  run(twoParts());
  const std::string out = "D:\\Games\\P(0.55)_64비트";
  EXPECT_EQ(system->log, (Log{
                             "extract C:\\Temp\\7za.exe 4",
                             "buttons off",
                             "worker",
                             "mkdir " + out,
                             "download https://h/a.zip -> " + out + "\\a.zip",
                             "download https://h/a.z01 -> " + out + "\\a.z01",
                             "run C:\\Temp\\7za.exe [x] [-y] [-o" + out + "] [" + out + "\\a.zip]",
                             "delete C:\\Temp\\7za.exe",
                             "delete " + out + "\\a.zip",
                             "delete " + out + "\\a.z01",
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

TEST_F(DownloadJobTest, AnOldArchiverIsReplacedAndAnExistingOutputFolderKept) {
  system->existing = {"C:\\Temp\\7za.exe", "D:\\Games\\P(0.55)_64비트"};
  run(twoParts());
  EXPECT_EQ(system->log[0], "delete C:\\Temp\\7za.exe");
  EXPECT_EQ(std::count_if(system->log.begin(), system->log.end(), [](auto& l) { return l.rfind("mkdir", 0) == 0; }), 0);
}

TEST_F(DownloadJobTest, AnArchiverThatCannotBeWrittenStartsNothing) {
  system->extractFails = true;
  run(twoParts());
  EXPECT_EQ(system->log, (Log{"extract C:\\Temp\\7za.exe 4", "notice 7za.exe (7zip 압축프로그램)을 찾을 수 없습니다."}));
}

TEST_F(DownloadJobTest, AFailedPartStopsTheRunAndEnablesTheButtons) {
  system->failingDownloads = {"https://h/a.z01"};
  run(twoParts());
  const std::string out = "D:\\Games\\P(0.55)_64비트";
  const Log& log = system->log;
  const Log afterWorker(std::find(log.begin(), log.end(), "worker") + 1, log.end());
  EXPECT_EQ(afterWorker, (Log{
                             "mkdir " + out,
                             "download https://h/a.zip -> " + out + "\\a.zip",
                             "download https://h/a.z01 -> " + out + "\\a.z01",
                             "notice 다운로드 실패",  // shown by the worker, before the steps run
                             "status 1 번째 파일을 다운로드 중입니다..",
                             "status 파일 다운로드 완료..",
                             "status 2 번째 파일을 다운로드 중입니다..",
                             "buttons on",
                         }))
      << "no archiver run, nothing deleted, the status keeps its last text";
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

TEST_F(DownloadJobTest, PartNamesThatLeaveTheOutputFolderAreRefused) {
  DownloadInfo info = twoParts();
  info.Link64[1].Name = "..\\..\\Windows\\evil.dll";
  run(info);
  for (const std::string& line : system->log) EXPECT_EQ(line.find("evil"), std::string::npos) << line;
  EXPECT_NE(std::find(system->log.begin(), system->log.end(), "notice 다운로드 실패"), system->log.end());
  EXPECT_EQ(system->log.back(), "buttons on");
}

TEST_F(DownloadJobTest, AManifestWithoutPartsIsAFailure) {
  DownloadInfo info = twoParts();
  info.Link64.clear();
  run(info);
  EXPECT_EQ(system->log.back(), "buttons on");
  EXPECT_NE(std::find(system->log.begin(), system->log.end(), "notice 다운로드 실패"), system->log.end());
}

}  // namespace
}  // namespace app
