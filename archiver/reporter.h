// What the archiver tells the user: errors and warnings on standard error in
// plain words naming the archive, volume or entry; a summary on standard
// output; and the exit code they add up to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace archiver {

// The usual console-archiver exit codes.
enum ExitCode : int {
  exitSuccess = 0,
  exitWarning = 1,      // everything extracted, with something to note (a file kept, a time not set)
  exitFatal = 2,        // an entry or the archive could not be extracted
  exitCommandLine = 7,  // the command line is not understood
  exitOutOfMemory = 8,
};

class Reporter {
 public:
  explicit Reporter(std::string archiveName) : archive_(std::move(archiveName)) {}

  // The archive as a whole cannot be read.
  void ArchiveError(std::string_view reason);
  // An entry could not be extracted; nothing was left under its name.
  void EntryError(std::string_view entry, std::string_view reason);
  // An entry's name is unsafe; nothing was written for it.
  void EntryRefused(std::string_view entry, std::string_view reason);
  // Something worth noting about an entry that was otherwise handled.
  void EntryWarning(std::string_view entry, std::string_view note);

  void FileExtracted() noexcept { ++files_; }
  void FolderExtracted() noexcept { ++folders_; }
  // Prints the closing summary to standard output.
  void Summarize(std::string_view outputFolder) const;

  int ExitCode() const noexcept;
  std::uint64_t Errors() const noexcept { return errors_; }

 private:
  std::string archive_;
  std::uint64_t files_ = 0;
  std::uint64_t folders_ = 0;
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
};

// Text for messages: control characters and bytes that are not UTF-8 shown as \xNN.
std::string Printable(std::string_view text);

}  // namespace archiver
