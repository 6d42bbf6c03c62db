/*
 * Tests the case-folding path key and the extraction batch built on it. Entries join a batch as
 * reports in directory order and as file tasks. Touches tells whether a new path meets a file
 * still to write, LargestFirst orders the work by size, and Flush hands the reports to a Reporter
 * in directory order and empties the batch.
 */
#include "archiver/extraction_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace archiver {
namespace {

std::string identity(std::vector<std::string> components) { return PathIdentity(components); }

TEST(PathIdentity, NamesThatMayBeOneFileMeetAndOthersDoNot) {
  struct Case {
    std::vector<std::string> a, b;
    bool same;
  };
  // Equal keys mark names that may be one file: case folds, also outside ASCII, but the components
  // stay apart.
  const Case cases[] = {
      {{"Readme.TXT"}, {"readme.txt"}, true},
      {{"Dir", "File"}, {"dir", "FILE"}, true},
      {{"Été"}, {"été"}, true},             // case outside ASCII folds too
      {{"a", "b"}, {"a", "c"}, false},
      {{"ab"}, {"a", "b"}, false},          // the separator is part of the key
      {{"설치.txt"}, {"설명.txt"}, false},   // Hangul has no case: kept apart
      {{"젤파"}, {"젤파"}, true},
      {{"漢字"}, {"漢子"}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(identity(c.a) == identity(c.b), c.same) << testing::PrintToString(c.a) << " vs "
                                                      << testing::PrintToString(c.b);
}

// A batch with the file "Dir/File.txt" still to write.
ExtractionBatch batchWritingOneFile() {
  ExtractionBatch batch;
  batch.AddReport("Dir/File.txt");
  batch.AddFile(FileTask{}, SafePath{{"Dir", "File.txt"}, false});
  return batch;
}

TEST(ExtractionBatch, EntriesOnAFileStillToWriteMustWait) {
  ExtractionBatch batch = batchWritingOneFile();
  struct Case {
    std::vector<std::string> path;
    bool touches;
  };
  // A path must wait when it equals the pending file's key or runs through it; the parent folder,
  // a sibling and the same leaf at the root do not.
  const Case cases[] = {
      {{"Dir", "File.txt"}, true},          // the same file again
      {{"dir", "file.TXT"}, true},          // the same where case is ignored
      {{"Dir", "File.txt", "x"}, true},     // the file is in the way of a folder
      {{"Dir"}, false},                     // the folder was made while planning
      {{"Dir", "Other.txt"}, false},
      {{"File.txt"}, false},
      {{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(batch.Touches(SafePath{c.path, false}), c.touches) << testing::PrintToString(c.path);
  Reporter reporter("a.zip");
  batch.Flush(reporter);
  EXPECT_FALSE(batch.Touches(SafePath{{"Dir", "File.txt"}, false})) << "a flushed batch holds no files";
}

TEST(ExtractionBatch, LargestFirstKeepsDirectoryOrderAmongEqualSizes) {
  ExtractionBatch batch;
  // Files f0 to f4 have sizes 5, 70, 5, 900, 70; largest first gives 3 (900), then 1 and 4 (70) in
  // index order, then 0 and 2 (5).
  for (std::uint64_t size : {5u, 70u, 5u, 900u, 70u}) {
    std::string name = "f" + std::to_string(batch.Files().size());
    batch.AddReport(name);
    FileTask task;
    task.entry.uncompressedSize = size;
    batch.AddFile(std::move(task), SafePath{{name}, false});
  }
  EXPECT_EQ(batch.LargestFirst(), (std::vector<std::size_t>{3, 1, 4, 0, 2}));
}

TEST(ExtractionBatch, ReportsAreToldInDirectoryOrder) {
  ExtractionBatch batch;
  std::size_t first = batch.AddReport("first");
  std::size_t second = batch.AddReport("second");
  // The later entry's outcome is set first; Flush still tells 'first' before 'second', and only
  // the one error adds to Errors.
  batch.Report(second).Error("broken");  // a later entry that finished first
  batch.Report(first).FileExtracted();
  batch.Report(first).Warning("its modification time could not be restored");
  Reporter reporter("a.zip");
  testing::internal::CaptureStderr();
  batch.Flush(reporter);
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_LT(told.find("'first'"), told.find("'second'")) << told;
  EXPECT_EQ(reporter.Errors(), 1u);
  EXPECT_TRUE(batch.Empty());
}

TEST(ExtractionBatch, IsFullAfterAFewThousandEntriesOrAMegabyteOfNames) {
  ExtractionBatch byCount;
  std::size_t entries = 0;
  // The 100000 bound ends the loop if the batch never fills; with one-character names the entry
  // count must fill it, after at least 1000 entries.
  while (!byCount.Full() && entries < 100000) {
    byCount.AddReport("e");
    ++entries;
  }
  EXPECT_GE(entries, 1000u);
  EXPECT_LT(entries, 100000u);
  ExtractionBatch byBytes;
  entries = 0;
  while (!byBytes.Full() && entries < 100000) {
    // With 60000-byte names a megabyte is reached after about 17, well under 100.
    byBytes.AddReport(std::string(60000, 'n'));
    ++entries;
  }
  EXPECT_LT(entries, 100u);
}

}  // namespace
}  // namespace archiver
