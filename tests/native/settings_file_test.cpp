// The settings file: its text round trip, damaged and cut-short texts, and
// the file store — reopening, atomic replacement, expiry, a damaged file
// read as empty, a failed write that changes nothing, a file that could not
// be read left alone, another store's entries kept, writers that put at the
// same moment losing nothing, and time stamps from the file that lie far in
// the past or the future.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "tessel/settingsfile.h"
#include "tessel/settingsfilesystem.h"
#include "tests/native/concurrent_puts.h"

namespace {

using tessel::FileSettings;
using tessel::parseSettingsFile;
using tessel::SettingsEntries;
using tessel::settingsFileText;
namespace fs = std::filesystem;

// Each entry maps a key to a value and a time stamp in seconds. The cases cover a tab, newline,
// carriage return and backslash in keys and values, a non-ASCII key, an empty value and a negative
// stamp. rfind with position 0 checks that the text starts with the header.
TEST(SettingsFileText, RoundTripsEveryCharacterThatTheFormatEscapes) {
  const SettingsEntries entries = {
      {"QOR/clientComposite/splitter", {"120 180", 1700000000}},
      {"tab\there", {"line\nfeed\r\nand \\ backslash\\t", 5}},
      {"다운로드", {"", 0}},
      {"negative", {"-1", -3}},
  };
  const std::string text = settingsFileText(entries);
  EXPECT_EQ(text.rfind("tessel settings 1\n", 0), 0u);
  EXPECT_EQ(text.find("\ttab"), std::string::npos) << "tabs inside keys are escaped";
  auto parsed = parseSettingsFile(text);
  ASSERT_TRUE(parsed) << parsed.error().Message();
  EXPECT_EQ(*parsed, entries);
  // With no entries the text is still well formed and parses back to an empty set.
  auto empty = parseSettingsFile(settingsFileText({}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(SettingsFileText, DamagedOrCutShortTextsAreRefusedWithTheLine) {
  const std::string good = settingsFileText({{"a", {"1", 1}}, {"b", {"2", 2}}});
  struct Case {
    const char* name;
    std::string text;
    const char* where;
  } cases[] = {
      {"empty file", "", "line 1"},
      {"another format", "[section]\nkey=value\n", "line 1"},
      {"cut inside a line", good.substr(0, good.size() - 4), "line 4"},
      {"cut before the end line", good.substr(0, good.find("end")), "line 3"},
      {"an entry lost at a line end", "tessel settings 1\na\t1\t1\nend 2\n", "line 3"},
      {"an entry too many", "tessel settings 1\na\t1\t1\nb\t2\t2\nend 1\n", "line 4"},
      {"no time", "tessel settings 1\na\t1\nend 1\n", "line 2"},
      {"a time that is no number", "tessel settings 1\na\tsoon\t1\nend 1\n", "line 2"},
      {"an unknown escape", "tessel settings 1\na\t1\tx\\q\nend 1\n", "line 2"},
      {"a lone backslash at the end", "tessel settings 1\na\\\t1\t1\nend 1\n", "line 2"},
      {"a key twice", "tessel settings 1\na\t1\t1\na\t2\t2\nend 2\n", "line 3"},
      {"a count that is no number", "tessel settings 1\nend x\n", "line 2"},
      {"binary noise", std::string("\x00\xff\x01\n", 4), "line 1"},
  };
  for (const Case& c : cases) {
    auto parsed = parseSettingsFile(c.text);
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_NE(parsed.error().Message().find(c.where), std::string::npos) << c.name << ": " << parsed.error().Message();
  }
}

// A fresh folder for one test, removed afterwards.
struct TempFolder {
  fs::path path;
  // The name joins the run's random seed with the test's name, so each test gets its own folder.
  // Anything left there by an earlier run with the same seed is cleared first.
  TempFolder() {
    path = fs::temp_directory_path() / ("tessel_settings_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
  }
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

std::string fileText(const fs::path& path) {
  // Binary mode keeps line ends as they are on Windows, so the bytes can be compared exactly.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the next line opens it.
  std::ofstream(path, std::ios::binary) << text;
}

// The file lies two folders below a folder that does not exist yet, so the first put has to create
// them. The third put replaces "form" and must not disturb "form/splitter".
TEST(FileSettings, AValueSurvivesReopeningAndTheFolderIsMadeAndNoTemporaryFileStays) {
  TempFolder folder;
  const fs::path file = folder.path / "Org" / "Product" / "settings.txt";
  {
    FileSettings settings(file);
    EXPECT_FALSE(settings.LoadError()) << "no file yet is no damage";
    EXPECT_FALSE(settings.Get("form"));
    ASSERT_TRUE(settings.PutExpiring("form", "0 1 -1 -1 -1 -1 10 20 510 420"));
    ASSERT_TRUE(settings.PutExpiring("form/splitter", "120 180"));
    ASSERT_TRUE(settings.PutExpiring("form", "0 1 -1 -1 -1 -1 11 21 511 421"));
  }
  // The inner block has destroyed the store, so nothing else holds a temporary file that could
  // still be open under this name.
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));
  FileSettings reopened(file);
  EXPECT_FALSE(reopened.LoadError());
  EXPECT_EQ(reopened.Get("form"), "0 1 -1 -1 -1 -1 11 21 511 421");
  EXPECT_EQ(reopened.Get("form/splitter"), "120 180");
}

TEST(FileSettings, ADamagedOrTruncatedFileIsReadAsEmptyAndSaysSoThenReplaced) {
  TempFolder folder;
  const fs::path file = folder.path / "settings.txt";
  {
    FileSettings settings(file);
    ASSERT_TRUE(settings.PutExpiring("a", "1"));
    ASSERT_TRUE(settings.PutExpiring("b", "2"));
  }
  const std::string whole = fileText(file);
  for (const std::string& damaged : {whole.substr(0, whole.size() / 2), whole.substr(0, whole.rfind("end")),
                                     std::string("garbage\n"), std::string()}) {
    writeFile(file, damaged);
    FileSettings settings(file);
    ASSERT_TRUE(settings.LoadError()) << "'" << damaged << "'";
    EXPECT_NE(settings.LoadError()->Message().find("is read as empty"), std::string::npos);
    EXPECT_FALSE(settings.Get("a"));
    ASSERT_TRUE(settings.PutExpiring("c", "3"));
    FileSettings reopened(file);
    EXPECT_FALSE(reopened.LoadError()) << "the next put wrote a sound file";
    EXPECT_EQ(reopened.Get("c"), "3");
  }
}

TEST(FileSettings, EntriesNotPutAgainWithinTheExpiryAreGone) {
  TempFolder folder;
  const fs::path file = folder.path / "settings.txt";
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000));
  // The clock captures now by reference, so the test moves the store's time just by changing now.
  auto clock = [&now] { return now; };
  const std::chrono::seconds expiry(100);
  FileSettings settings(file, expiry, clock);
  ASSERT_TRUE(settings.PutExpiring("old", "1"));
  now += std::chrono::seconds(60);
  ASSERT_TRUE(settings.PutExpiring("young", "2"));
  // Trace: "old" was put at 1,000,000 and "young" at 1,000,060. At 1,000,100 "old" is exactly 100
  // seconds old and is still there. One second later it is gone, while "young" is only 41 seconds
  // old.
  now += std::chrono::seconds(40);
  EXPECT_EQ(settings.Get("old"), "1") << "exactly at the expiry it still counts";
  now += std::chrono::seconds(1);
  EXPECT_FALSE(settings.Get("old"));
  EXPECT_EQ(settings.Get("young"), "2");

  // The reopened store reads the file at the same time, so "old" is dropped. Its next put then
  // writes the file without it.
  FileSettings reopened(file, expiry, clock);
  EXPECT_FALSE(reopened.Get("old"));
  ASSERT_TRUE(reopened.PutExpiring("new", "3"));
  EXPECT_EQ(fileText(file).find("old\t"), std::string::npos) << "an expired entry leaves the file";
  EXPECT_EQ(reopened.Get("young"), "2");
}

TEST(FileSettings, AFailedWriteReportsTheFileAndChangesNothing) {
  TempFolder folder;
  // The file's place is taken by a folder: no file can be renamed over it.
  const fs::path file = folder.path / "settings.txt";
  // With a folder in the file's place, replacing the file fails. Get then shows that the failed
  // put did not keep "a" in memory either.
  fs::create_directories(file / "inside");
  FileSettings settings(file);
  auto put = settings.PutExpiring("a", "1");
  ASSERT_FALSE(put);
  EXPECT_NE(put.error().Message().find("settings.txt"), std::string::npos) << put.error().Message();
  EXPECT_FALSE(settings.Get("a"));
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));
}

TEST(FileSettings, AnotherStoresEntriesOnTheSameFileAreKept) {
  TempFolder folder;
  const fs::path file = folder.path / "settings.txt";
  // Neither store has seen the other's entries when it is made. Only a put that reads the file
  // again and merges it can keep "second/form" through the first store's later write.
  FileSettings first(file);
  FileSettings second(file);  // another process, opened before the first one wrote
  ASSERT_TRUE(first.PutExpiring("first/form", "1"));
  ASSERT_TRUE(second.PutExpiring("second/form", "2"));
  ASSERT_TRUE(first.PutExpiring("first/row", "3"));
  FileSettings reopened(file);
  EXPECT_EQ(reopened.Get("first/form"), "1");
  EXPECT_EQ(reopened.Get("second/form"), "2") << "the first store's second write dropped it";
  EXPECT_EQ(reopened.Get("first/row"), "3");
  EXPECT_EQ(first.Get("second/form"), "2") << "what was merged is also read";
}

// The first store still holds "shared" as "old" in memory when it writes "other". The merge has to
// prefer the second store's value because its stamp is 5 seconds newer, not because it belongs to
// the writer.
TEST(FileSettings, ANewerValueFromAnotherStoreWinsOverAnOlderOne) {
  TempFolder folder;
  const fs::path file = folder.path / "settings.txt";
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000));
  auto clock = [&now] { return now; };
  FileSettings first(file, FileSettings::defaultExpiry, clock);
  ASSERT_TRUE(first.PutExpiring("shared", "old"));
  now += std::chrono::seconds(5);
  FileSettings second(file, FileSettings::defaultExpiry, clock);
  ASSERT_TRUE(second.PutExpiring("shared", "new"));
  now += std::chrono::seconds(5);
  ASSERT_TRUE(first.PutExpiring("other", "x"));
  EXPECT_EQ(FileSettings(file, FileSettings::defaultExpiry, clock).Get("shared"), "new");
}

TEST(FileSettings, ATemporaryFileInTheWayDoesNotStopAWrite) {
  TempFolder folder;
  const fs::path file = folder.path / "settings.txt";
  // Another writer's temporary file under the name every writer used to take.
  fs::create_directories(fs::path(file.string() + ".tmp") / "held");
  FileSettings settings(file);
  auto put = settings.PutExpiring("a", "1");
  ASSERT_TRUE(put) << put.error().Message();
  EXPECT_EQ(FileSettings(file).Get("a"), "1");
}

TEST(FileSettings, APutWaitsForAReaderThatHoldsTheFileForAMoment) {
  // Windows refuses to replace a file that another program has open for
  // reading; the put waits for it instead of failing.
  TempFolder folder;
  const fs::path file = folder.path / "settings.txt";
  ASSERT_TRUE(FileSettings(file).PutExpiring("a", "1"));
  auto reader = std::make_unique<std::ifstream>(file, std::ios::binary);
  ASSERT_TRUE(*reader);
  // The thread closes the reader after 300 ms by resetting the pointer, which it captures by
  // reference. The put has to keep trying until then, and join comes before the checks so that the
  // reader is surely closed.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    reader.reset();
  });
  FileSettings settings(file);
  auto put = settings.PutExpiring("b", "2");
  release.join();
  ASSERT_TRUE(put) << put.error().Message();
  EXPECT_EQ(FileSettings(file).Get("b"), "2");
}

TEST(FileSettings, StoresPuttingAtTheSameTimeLoseNoPut) {
  // Separate stores on one file, as two processes have: only the lock between
  // them keeps one's read-merge-replace from overwriting the other's put.
  TempFolder folder;
  const fs::path file = folder.path / "settings.txt";
  // Each store comes from the factory as a separate FileSettings on the same file, and none is
  // shared.
  tessel::testing::expectConcurrentPutsKept(file, 3, 60, [&] { return std::make_unique<FileSettings>(file); });
}

TEST(FileSettings, AHeldOrLinkedLockFailsThePutWithinItsWaitAndChangesNothing) {
  struct Case {
    const char* name;
    // arrange returns whatever must stay alive to keep the lock taken, or null when nothing needs
    // holding.
    std::function<std::unique_ptr<tessel::SettingsFileLock>(const fs::path& file)> arrange;  // what holds it
    const char* error;
  } cases[] = {
      {"another writer holds the lock",
       [](const fs::path& file) {
         // A second file-system object takes the lock directly, which stands for a writer in
         // another process.
         auto held = tessel::StandardSettingsFileSystem().Lock(file);
         EXPECT_TRUE(held);
         return held ? std::move(*held) : nullptr;
       },
       "another writer holds it"},
#ifndef _WIN32
      // Wine makes no symbolic links; this file system's link check is the
      // host's O_NOFOLLOW, so the host run is where it shows.
      {"the lock file is a link",
       [](const fs::path& file) {
         fs::create_symlink(file.parent_path() / "elsewhere", tessel::settingsLockPath(file));
         return nullptr;
       },
       "cannot lock"},
#endif
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const fs::path file = folder.path / "settings.txt";
    ASSERT_TRUE(FileSettings(file).PutExpiring("kept", "1")) << c.name;
    const std::string before = fileText(file);
    // With a 200 ms lock wait the failing put returns quickly, well inside the 3-second bound
    // checked below.
    auto impatient = std::make_shared<tessel::StandardSettingsFileSystem>(std::chrono::milliseconds(200));
    FileSettings settings(file, FileSettings::defaultExpiry, std::chrono::system_clock::now, impatient);
    // create_symlink throws if its path already exists, so any file at the lock path is removed
    // first. Removing a missing file only returns false.
    fs::remove(tessel::settingsLockPath(file));
    std::unique_ptr<tessel::SettingsFileLock> holder = c.arrange(file);

    const auto started = std::chrono::steady_clock::now();
    auto put = settings.PutExpiring("new", "2");
    ASSERT_FALSE(put) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.name << ": the wait is bounded";
    EXPECT_NE(put.error().Message().find("settings.txt"), std::string::npos) << c.name << ": " << put.error().Message();
    EXPECT_NE(put.error().Message().find(c.error), std::string::npos) << c.name << ": " << put.error().Message();
    // The file's bytes, the store's memory and the link's target are all unchanged. The last of
    // these shows that taking the lock did not follow the link.
    EXPECT_EQ(fileText(file), before) << c.name;
    EXPECT_FALSE(settings.Get("new")) << c.name;
    EXPECT_FALSE(fs::exists(folder.path / "elsewhere")) << c.name << ": nothing made through the link";

    // The holder is released and the lock path is cleared, and then the same store must succeed.
    // This shows the failure left no lasting state in it.
    holder.reset();
    fs::remove(tessel::settingsLockPath(file));
    ASSERT_TRUE(settings.PutExpiring("new", "2")) << c.name << ": once the lock is free";
    EXPECT_EQ(FileSettings(file).Get("new"), "2") << c.name;
  }
}

// File operations whose reading can be made to fail, over the real ones.
class FlakyReads : public tessel::SettingsFileSystem {
 public:
  bool readFails = false;
  int replaced = 0;
  tessel::Result<std::optional<std::string>> Read(const fs::path& path) override {
    // The failure text contains the phrase that the test searches the load error for.
    if (readFails) return tessel::newError("cannot read " + path.string() + ": held by another program");
    return real.Read(path);
  }
  tessel::Result<std::unique_ptr<tessel::SettingsFileLock>> Lock(const fs::path& file) override { return real.Lock(file); }
  tessel::Result<fs::path> WriteTemporary(const fs::path& beside, std::string_view text) override {
    return real.WriteTemporary(beside, text);
  }
  tessel::Result<void> Replace(const fs::path& from, const fs::path& to) override {
    ++replaced;
    return real.Replace(from, to);
  }
  void Remove(const fs::path& path) override { real.Remove(path); }
  tessel::StandardSettingsFileSystem real;
};

// A store that could not read the file must not write it, because that would drop entries it never
// saw, such as "kept". The put fails before any Replace call. Once reading works again, the put
// reads the file then and merges "kept".
TEST(FileSettings, AFileThatCouldNotBeReadIsNeverReplacedAndIsMergedOnceReadable) {
  TempFolder folder;
  const fs::path file = folder.path / "settings.txt";
  ASSERT_TRUE(FileSettings(file).PutExpiring("kept", "1"));
  const std::string good = fileText(file);

  auto files = std::make_shared<FlakyReads>();
  files->readFails = true;
  FileSettings settings(file, FileSettings::defaultExpiry, std::chrono::system_clock::now, files);
  ASSERT_TRUE(settings.LoadError());
  EXPECT_NE(settings.LoadError()->Message().find("held by another program"), std::string::npos);
  auto put = settings.PutExpiring("new", "2");
  ASSERT_FALSE(put) << "a store that could not read the file overwrote it";
  EXPECT_NE(put.error().Message().find("settings.txt"), std::string::npos) << put.error().Message();
  EXPECT_EQ(files->replaced, 0);
  EXPECT_EQ(fileText(file), good);

  files->readFails = false;
  ASSERT_TRUE(settings.PutExpiring("new", "2"));
  FileSettings reopened(file);
  EXPECT_EQ(reopened.Get("kept"), "1");
  EXPECT_EQ(reopened.Get("new"), "2");
}

TEST(FileSettings, TimeStampsFromTheFileAreBoundedAndFutureOnesExpireLikeOthers) {
  TempFolder folder;
  const fs::path file = folder.path / "settings.txt";
  const std::int64_t start = 1'700'000'000;
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(start));
  auto clock = [&now] { return now; };
  // The file is written directly from text rather than through a store, so the stamps can be the
  // extreme int64 values.
  writeFile(file, settingsFileText({
                      {"far future", {"f", std::numeric_limits<std::int64_t>::max()}},
                      {"next year", {"y", start + 365 * 86400}},
                      {"far past", {"p", std::numeric_limits<std::int64_t>::min()}},
                      {"recent", {"r", start - 10}},
                  }));
  {
    FileSettings settings(file, FileSettings::defaultExpiry, clock);
    EXPECT_FALSE(settings.Get("far past")) << "the oldest stamp there is counts as expired";
    EXPECT_EQ(settings.Get("far future"), "f");
    EXPECT_EQ(settings.Get("next year"), "y");
    EXPECT_EQ(settings.Get("recent"), "r");
    // This put writes a file that the next store reads with a clock set much later.
    ASSERT_TRUE(settings.PutExpiring("touched", "t"));  // writes the stamps as the store took them
  }
  // One second past the expiry, counted from start, every entry is gone, including the two stamped
  // in the future. So a future stamp cannot keep an entry alive for good.
  now += FileSettings::defaultExpiry + std::chrono::seconds(1);
  FileSettings later(file, FileSettings::defaultExpiry, clock);
  EXPECT_FALSE(later.Get("far future")) << "a stamp in the future never expired";
  EXPECT_FALSE(later.Get("next year"));
  EXPECT_FALSE(later.Get("recent"));
  EXPECT_FALSE(later.Get("touched"));
}

}  // namespace
