#include "archiver/extraction.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "archiver/central_directory.h"
#include "archiver/end_of_central_directory.h"
#include "archiver/entry_decoder.h"
#include "archiver/entry_survey.h"
#include "archiver/extra_fields.h"
#include "archiver/extraction_batch.h"
#include "archiver/file_volumes.h"
#include "archiver/name_decoding.h"
#include "archiver/output_folder.h"
#include "archiver/path_safety.h"
#include "archiver/platform.h"
#include "archiver/temporary_names.h"
#include "archiver/work_pool.h"

namespace archiver {

namespace {

constexpr std::uint32_t dosDirectoryAttribute = 0x10;

// Writes decoded data to the pending file.
class FileSink final : public EntrySink {
 public:
  explicit FileSink(File& file) : file_(file) {}
  tessel::Result<void> Write(Bytes bytes) override { return file_.Write(bytes); }

 private:
  File& file_;
};

// The entry's name decoded to UTF-8.
tessel::Result<std::string> entryName(const CentralEntry& entry) {
  return DecodeEntryName(entry.rawName, entry.flags, static_cast<std::uint8_t>(entry.versionMadeBy >> 8), entry.extra,
                         &OemToUtf8);
}

// The name for messages: the decoded name, or the raw bytes when it has none.
std::string displayName(const CentralEntry& entry, const tessel::Result<std::string>& decoded) {
  if (decoded) return *decoded;
  return std::string(reinterpret_cast<const char*>(entry.rawName.data()), entry.rawName.size());
}

// The modification time the entry carries: NTFS or extended timestamp (UTC),
// else its DOS time (local time); none when its DOS time is invalid.
std::optional<FileTime> modificationTime(const CentralEntry& entry) {
  if (auto exact = ExtraModificationTime(entry.extra)) return exact;
  auto civil = DecodeDosDateTime(entry.dosDate, entry.dosTime);
  if (!civil) return std::nullopt;
  auto time = LocalTimeToFileTime(*civil);
  if (!time) return std::nullopt;
  return *time;
}

// What one worker decodes with: volumes of its own (its own open files and
// read positions) and its own buffers. Touched only by that worker.
struct WorkerTools {
  WorkerTools(const std::string& archive, std::uint32_t volumeCount) : volumes(archive) {
    volumes.SetCount(volumeCount);
  }
  FileVolumes volumes;
  EntryDecoder decoder;
};

// One run of the extraction, driven by the thread that calls ExtractArchive.
// Entries are planned in directory order on that thread; the files of each
// batch are then decoded on the pool's workers, and the batch's messages
// told to the reporter in directory order.
class Extraction {
 public:
  Extraction(const Options& options, Reporter& reporter, FileVolumes& volumes, OutputFolder& output,
             const EntrySurvey& survey, unsigned threads)
      : options_(options), reporter_(reporter), volumes_(volumes), output_(output), survey_(survey), pool_(threads) {
    for (unsigned worker = 0; worker < threads; ++worker)
      tools_.push_back(std::make_unique<WorkerTools>(options.archive, volumes.Count()));
  }

  // Pass 1: every entry, planned in directory order and extracted batch by batch.
  void ExtractEntries(const CentralDirectoryLocation& location);
  // Pass 2: folder times, after their contents are written (which changes them).
  void RestoreFolderTimes(const CentralDirectoryLocation& location);

 private:
  // Decodes and checks the name, then plans the entry (the index-th in the directory) as a file or a folder.
  void planEntry(const CentralEntry& entry, std::uint64_t index);
  // Checks a file entry, makes its folder and adds it to the batch.
  void planFile(const CentralEntry& entry, std::size_t report, const SafePath& path);
  // Creates the entry's folder (its time is set in pass 2).
  void planFolder(std::size_t report, const SafePath& path);
  // Decodes the batch's files on the workers, largest first, and tells their reports.
  void runBatch();
  // On a worker: streams the file into a temporary file and renames it into place once its CRC matched.
  void extractFile(WorkerTools& tools, const FileTask& task);

  const Options& options_;
  Reporter& reporter_;
  FileVolumes& volumes_;    // the directory reader's; workers have their own
  // Planning uses it on the extraction's thread. While a batch runs, workers call
  // CreateTemporary under temporaryLock_, and Commit and Discard, which change nothing in it.
  OutputFolder& output_;
  const EntrySurvey& survey_;
  std::mutex temporaryLock_;
  ExtractionBatch batch_;
  std::vector<std::unique_ptr<WorkerTools>> tools_;  // one per worker, by worker number
  WorkPool pool_;                                    // after tools_: its threads end before the tools go
  std::uint64_t folderEntries_ = 0;
  std::shared_ptr<const Folder> lastHeldFolder_;  // the folder of the batch's last file task
  unsigned heldFoldersInBatch_ = 0;               // distinct folders the batch's tasks hold open
  static constexpr unsigned maxHeldFoldersPerBatch = 64;
};

// A folder: a name ending in a separator, or an empty entry with the DOS folder attribute.
bool isFolderEntry(const CentralEntry& entry, const SafePath& path) {
  return path.isDirectory || ((entry.externalAttributes & dosDirectoryAttribute) && entry.uncompressedSize == 0);
}

void Extraction::ExtractEntries(const CentralDirectoryLocation& location) {
  CentralDirectoryReader reader(volumes_, location);
  for (;;) {
    auto entry = reader.Next();
    if (!entry) {
      runBatch();
      reporter_.ArchiveError(entry.error().Message());
      return;
    }
    if (!*entry) break;
    planEntry(**entry, reader.Count() - 1);
    if (batch_.Full()) runBatch();
  }
  runBatch();
}

void Extraction::planEntry(const CentralEntry& entry, std::uint64_t index) {
  auto name = entryName(entry);
  if (!name) {
    batch_.Report(batch_.AddReport(displayName(entry, name))).Refused("its " + name.error().Message());
    return;
  }
  if (survey_.Overlaps(index)) {
    batch_.Report(batch_.AddReport(*name)).Refused("its data overlap those of another entry (a crafted archive)");
    return;
  }
  auto path = SafeRelativePath(*name);
  if (!path) {
    batch_.Report(batch_.AddReport(*name)).Refused(path.error().Message());
    return;
  }
  // Its checks must see the files written before it. Every file task holds its
  // folder open until the batch ends: bound how many folders a batch holds,
  // well below a process's limit of open files.
  if (batch_.Touches(*path) || heldFoldersInBatch_ >= maxHeldFoldersPerBatch) runBatch();
  std::size_t report = batch_.AddReport(*name);
  if (isFolderEntry(entry, *path))
    planFolder(report, *path);
  else
    planFile(entry, report, *path);
}

void Extraction::planFolder(std::size_t report, const SafePath& path) {
  if (auto folder = output_.EnsureFolder(path.components); !folder) {
    batch_.Report(report).Error(folder.error().Message());
    return;
  }
  ++folderEntries_;
  batch_.Report(report).FolderExtracted();
}

void Extraction::planFile(const CentralEntry& entry, std::size_t report, const SafePath& path) {
  if (auto decodable = CheckDecodable(entry); !decodable) {
    batch_.Report(report).Error(decodable.error().Message());
    return;
  }
  std::span<const std::string> parents(path.components.data(), path.components.size() - 1);
  auto folder = output_.EnsureFolder(parents);
  if (!folder) {
    batch_.Report(report).Error(folder.error().Message());
    return;
  }
  std::string finalPath = JoinPath(*folder, path.components.back());
  std::shared_ptr<const Folder> held = output_.Held(*folder);
  PathKind existing = held->Query(path.components.back());
  if (existing == PathKind::Directory) {
    batch_.Report(report).Error("a folder of that name is in the way");
    return;
  }
  if (existing != PathKind::Missing && !options_.overwrite) {
    batch_.Report(report).Warning("a file of that name exists and was kept (-y replaces it)");
    return;
  }
  if (held != lastHeldFolder_) {
    lastHeldFolder_ = held;
    ++heldFoldersInBatch_;
  }
  FileTask task{entry, std::move(*folder), std::move(held), std::move(finalPath), modificationTime(entry)};
  task.entry.rawName = {};
  task.entry.extra = {};
  batch_.AddFile(std::move(task), path);
}

void Extraction::runBatch() {
  heldFoldersInBatch_ = 0;
  lastHeldFolder_.reset();
  if (batch_.Empty()) return;
  std::vector<FileTask>& files = batch_.Files();
  // Largest first, so that no large file starts last while the other workers idle;
  // one worker reads the volumes front to back.
  std::vector<std::size_t> order = batch_.LargestFirst();
  if (pool_.Threads() == 1) std::sort(order.begin(), order.end());
  pool_.Run(order.size(), [&](unsigned worker, std::size_t task) { extractFile(*tools_[worker], files[order[task]]); });
  batch_.Flush(reporter_);
}

void Extraction::extractFile(WorkerTools& tools, const FileTask& task) {
  EntryReport& report = batch_.Report(task.report);
  auto pending = [&] {
    std::lock_guard lock(temporaryLock_);
    return task.heldFolder ? output_.CreateTemporary(task.heldFolder) : output_.CreateTemporary(task.folder);
  }();
  if (!pending) {
    report.Error(pending.error().Message());
    return;
  }
  FileSink sink(pending->file);
  if (auto decoded = tools.decoder.Decode(tools.volumes, task.entry, sink); !decoded) {
    output_.Discard(*pending);
    report.Error(decoded.error().Message());
    return;
  }
  // An entry without a valid time keeps the time of extraction; only a failure to set one is worth a warning.
  bool timeSet = !task.time || pending->file.SetModificationTime(*task.time);
  if (auto committed = output_.Commit(*pending, task.finalPath); !committed) {
    report.Error(committed.error().Message());
    return;
  }
  report.FileExtracted();
  if (!timeSet) report.Warning("its modification time could not be restored");
}

void Extraction::RestoreFolderTimes(const CentralDirectoryLocation& location) {
  if (folderEntries_ == 0) return;
  CentralDirectoryReader reader(volumes_, location);
  for (;;) {
    auto entry = reader.Next();
    if (!entry || !*entry) return;  // a damaged directory was reported by pass 1
    auto name = entryName(**entry);
    if (!name) continue;
    auto path = SafeRelativePath(*name);
    if (!path || !isFolderEntry(**entry, *path) || path->components.empty()) continue;
    std::optional<FileTime> time = modificationTime(**entry);
    if (!time) continue;
    // Down from the held root, each folder opened as itself: a link put on the way is not followed.
    std::optional<Folder> folder;
    bool reached = true;
    for (const std::string& component : path->components) {
      auto child = (folder ? *folder : output_.RootFolder()).OpenExistingChild(component);
      if (!child) {
        reached = false;  // its creation failed and was reported
        break;
      }
      folder = std::move(*child);
    }
    if (!reached) continue;
    if (!folder->SetModificationTime(*time)) reporter_.EntryWarning(*name, "its modification time could not be restored");
  }
}

// The workers to decode with: as -mmt asks, else one per core (at most
// defaultMaxThreads, which bounds the buffers); never more than entries.
unsigned threadCount(const Options& options, std::uint64_t entries) {
  unsigned threads = options.threads;
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, defaultMaxThreads);
  return static_cast<unsigned>(std::clamp<std::uint64_t>(entries, 1, threads));
}

// Whether the entries fit on the output drive, before anything is written
// (a full disk found midway leaves a half product).
tessel::Result<void> checkRoom(const EntrySurvey& survey, const Folder& output) {
  auto free = output.FreeSpace();
  if (!free) return free.error();
  if (survey.declaredBytes <= *free) return tessel::Ok();
  return tessel::newError("not enough free space: the entries need " + std::to_string(survey.declaredBytes) +
                          " bytes, but the output drive has " + std::to_string(*free) + " bytes free");
}

}  // namespace

void ExtractArchive(const Options& options, Reporter& reporter) {
  if (QueryPath(options.archive) == PathKind::Missing) {
    reporter.ArchiveError("the file does not exist");
    return;
  }
  FileVolumes volumes(options.archive);
  auto location = FindCentralDirectory(volumes);
  if (!location) {
    reporter.ArchiveError(location.error().Message());
    return;
  }
  EntrySurvey survey = SurveyEntries(volumes, *location);
  auto output = OutputFolder::Create(options.outputFolder);
  if (!output) {
    reporter.ArchiveError(output.error().Message());
    return;
  }
  // A stopped earlier run may have left temporaries: the finished folder holds the product only.
  for (const std::string& failure : RemoveLeftoverTemporaries(output->RootFolder()))
    reporter.EntryWarning(".7za-*.tmp", "a temporary file of an earlier run was kept: " + failure);
  if (auto room = checkRoom(survey, output->RootFolder()); !room) {
    reporter.ArchiveError(room.error().Message());
    return;
  }
  Extraction extraction(options, reporter, volumes, *output, survey, threadCount(options, location->entryCount));
  extraction.ExtractEntries(*location);
  extraction.RestoreFolderTimes(*location);
}

}  // namespace archiver
