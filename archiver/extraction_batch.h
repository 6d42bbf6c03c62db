// A batch of entries planned in directory order whose files are then decoded
// side by side. Planning (names, folders, the checks of the final path) stays
// in directory order on one thread; only the files' data is decoded out of
// order. An entry that would see a file of the batch that is not written yet
// waits for the next batch, so every check sees what a run one entry after the
// other would have seen.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include <memory>

#include "archiver/central_directory.h"
#include "archiver/entry_report.h"
#include "archiver/file_time.h"
#include "archiver/path_safety.h"
#include "archiver/platform.h"

namespace archiver {

// A file entry ready to be decoded: checked, its folder made, its final path known.
struct FileTask {
  CentralEntry entry;  // rawName and extra are cleared: they pointed into the directory reader's buffer
  std::string folder;
  std::shared_ptr<const Folder> heldFolder;  // folder, held open until the file is written
  std::string finalPath;
  std::optional<FileTime> time;  // the modification time to restore, if the entry has one
  std::size_t report = 0;        // the entry's report in the batch
};

// The identity of a path on the file systems the archiver writes to: two
// paths that may name the same file where names ignore case get the same key.
// Letters of scripts with case outside ASCII all fold to one mark, so keys of
// different files may meet (which only costs waiting), never the reverse.
std::string PathIdentity(std::span<const std::string> components);

// Owned by the extraction's thread. While the batch runs, each task and its
// report belong to the worker that took the task.
class ExtractionBatch {
 public:
  // Whether the path, or a folder above it, is a file this batch has still to write.
  bool Touches(const SafePath& path) const;
  // Adds the report of the next entry in directory order and returns its index.
  std::size_t AddReport(std::string entry);
  EntryReport& Report(std::size_t index) { return reports_[index]; }
  // Adds a file to decode; its report is the last one added.
  void AddFile(FileTask task, const SafePath& path);

  // Whether the batch holds as much as a batch may (in entries or bytes).
  bool Full() const noexcept;
  bool Empty() const noexcept { return reports_.empty(); }
  std::vector<FileTask>& Files() noexcept { return files_; }
  // The files in the order to decode them: the largest first (ties in directory order).
  std::vector<std::size_t> LargestFirst() const;
  // Tells the reporter every report in directory order and empties the batch.
  void Flush(Reporter& reporter);

 private:
  std::vector<EntryReport> reports_;
  std::vector<FileTask> files_;
  std::unordered_set<std::string> pendingPaths_;  // PathIdentity of every file in files_
  std::size_t bytes_ = 0;                         // held by the names, paths and keys
};

}  // namespace archiver
