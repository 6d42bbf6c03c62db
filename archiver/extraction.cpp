#include "archiver/extraction.h"

#include <optional>

#include "archiver/central_directory.h"
#include "archiver/end_of_central_directory.h"
#include "archiver/entry_decoder.h"
#include "archiver/extra_fields.h"
#include "archiver/file_volumes.h"
#include "archiver/name_decoding.h"
#include "archiver/output_folder.h"
#include "archiver/path_safety.h"
#include "archiver/platform.h"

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

// One run of the extraction; lives on the main thread for the whole run.
class Extraction {
 public:
  Extraction(const Options& options, Reporter& reporter, FileVolumes& volumes, OutputFolder& output)
      : options_(options), reporter_(reporter), volumes_(volumes), output_(output) {}

  // Pass 1: every entry, in directory order.
  void ExtractEntries(const CentralDirectoryLocation& location);
  // Pass 2: folder times, after their contents are written (which changes them).
  void RestoreFolderTimes(const CentralDirectoryLocation& location);

 private:
  // Decodes and checks the name, then extracts the entry as a file or a folder.
  void extractEntry(const CentralEntry& entry);
  // Streams the entry into a temporary file and renames it into place once its CRC matched.
  void extractFile(const CentralEntry& entry, const std::string& name, const SafePath& path);
  // Creates the entry's folder (its time is set in pass 2).
  void extractFolder(const std::string& name, const SafePath& path);

  const Options& options_;
  Reporter& reporter_;
  FileVolumes& volumes_;
  OutputFolder& output_;
  EntryDecoder decoder_;
  std::uint64_t folderEntries_ = 0;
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
      reporter_.ArchiveError(entry.error().Message());
      return;
    }
    if (!*entry) return;
    extractEntry(**entry);
  }
}

void Extraction::extractEntry(const CentralEntry& entry) {
  auto name = entryName(entry);
  if (!name) {
    reporter_.EntryRefused(displayName(entry, name), "its " + name.error().Message());
    return;
  }
  auto path = SafeRelativePath(*name);
  if (!path) {
    reporter_.EntryRefused(*name, path.error().Message());
    return;
  }
  if (isFolderEntry(entry, *path))
    extractFolder(*name, *path);
  else
    extractFile(entry, *name, *path);
}

void Extraction::extractFolder(const std::string& name, const SafePath& path) {
  if (auto folder = output_.EnsureFolder(path.components); !folder) {
    reporter_.EntryError(name, folder.error().Message());
    return;
  }
  ++folderEntries_;
  reporter_.FolderExtracted();
}

void Extraction::extractFile(const CentralEntry& entry, const std::string& name, const SafePath& path) {
  if (auto decodable = CheckDecodable(entry); !decodable) {
    reporter_.EntryError(name, decodable.error().Message());
    return;
  }
  std::span<const std::string> parents(path.components.data(), path.components.size() - 1);
  auto folder = output_.EnsureFolder(parents);
  if (!folder) {
    reporter_.EntryError(name, folder.error().Message());
    return;
  }
  std::string finalPath = JoinPath(*folder, path.components.back());
  PathKind existing = QueryPath(finalPath);
  if (existing == PathKind::Directory) {
    reporter_.EntryError(name, "a folder of that name is in the way");
    return;
  }
  if (existing != PathKind::Missing && !options_.overwrite) {
    reporter_.EntryWarning(name, "a file of that name exists and was kept (-y replaces it)");
    return;
  }

  auto pending = output_.CreateTemporary(*folder);
  if (!pending) {
    reporter_.EntryError(name, pending.error().Message());
    return;
  }
  FileSink sink(pending->file);
  if (auto decoded = decoder_.Decode(volumes_, entry, sink); !decoded) {
    output_.Discard(*pending);
    reporter_.EntryError(name, decoded.error().Message());
    return;
  }
  // An entry without a valid time keeps the time of extraction; only a failure to set one is worth a warning.
  std::optional<FileTime> time = modificationTime(entry);
  bool timeSet = !time || pending->file.SetModificationTime(*time);
  if (auto committed = output_.Commit(*pending, finalPath); !committed) {
    reporter_.EntryError(name, committed.error().Message());
    return;
  }
  reporter_.FileExtracted();
  if (!timeSet) reporter_.EntryWarning(name, "its modification time could not be restored");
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
    std::string folder = output_.Root();
    for (const std::string& component : path->components) folder = JoinPath(folder, component);
    if (QueryPath(folder) != PathKind::Directory) continue;  // its creation failed and was reported
    std::optional<FileTime> time = modificationTime(**entry);
    if (time && !SetDirectoryTime(folder, *time))
      reporter_.EntryWarning(*name, "its modification time could not be restored");
  }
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
  auto output = OutputFolder::Create(options.outputFolder);
  if (!output) {
    reporter.ArchiveError(output.error().Message());
    return;
  }
  Extraction extraction(options, reporter, volumes, *output);
  extraction.ExtractEntries(*location);
  extraction.RestoreFolderTimes(*location);
}

}  // namespace archiver
