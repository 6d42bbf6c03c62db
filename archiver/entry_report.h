// What happened to one entry, kept until the reporter can be told: entries
// extracted side by side finish in any order, but their messages are printed
// in directory order.
#pragma once

#include <string>
#include <vector>

#include "archiver/reporter.h"

namespace archiver {

// The outcome of one entry: its messages and whether it counts as an
// extracted file or folder. Written by the one thread that handles the entry,
// read by the extraction's own thread after that one has finished with it.
class EntryReport {
 public:
  explicit EntryReport(std::string entry) : entry_(std::move(entry)) {}

  const std::string& Entry() const noexcept { return entry_; }
  // The Reporter's calls of the same names, about this entry.
  void Error(std::string reason) { notes_.push_back({Kind::error, std::move(reason)}); }
  void Refused(std::string reason) { notes_.push_back({Kind::refused, std::move(reason)}); }
  void Warning(std::string note) { notes_.push_back({Kind::warning, std::move(note)}); }
  void FileExtracted() { notes_.push_back({Kind::file, {}}); }
  void FolderExtracted() { notes_.push_back({Kind::folder, {}}); }

  // Tells the reporter everything, in the order it was recorded.
  void TellTo(Reporter& reporter) const;
  // Bytes this report holds, for bounding a batch of them.
  std::size_t Footprint() const noexcept;

 private:
  enum class Kind { error, refused, warning, file, folder };
  struct Note {
    Kind kind;
    std::string text;
  };
  std::string entry_;
  std::vector<Note> notes_;
};

}  // namespace archiver
