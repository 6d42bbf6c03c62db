/*
 * Formats the extractor's error, warning and summary lines, escaping archive and entry names
 * before printing them. Each error or warning also bumps a counter, and Summarize and ExitCode
 * read those counters afterwards.
 */
#include "archiver/reporter.h"

#include <cstdio>

#include "archiver/name_decoding.h"
#include "archiver/platform.h"

namespace archiver {

// Escapes every control byte and 0x7F as \xNN. Bytes of 0x80 and above stay as they are only when
// the whole text is valid UTF-8, so "a\nb" shows as "a\x0Ab".
std::string Printable(std::string_view text) {
  std::string shown;
  bool utf8 = IsValidUtf8(text);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80)) {
      char escaped[8];
      // The four hex-escape characters plus the terminator fit the 8-byte buffer.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

void Reporter::ArchiveError(std::string_view reason) {
  ++errors_;
  WriteErrorLine("7za: error: cannot extract '" + Printable(archive_) + "': " + std::string(reason));
}

void Reporter::EntryError(std::string_view entry, std::string_view reason) {
  ++errors_;
  WriteErrorLine("7za: error: cannot extract '" + Printable(entry) + "' from '" + Printable(archive_) +
                 "': " + std::string(reason) + "; nothing was left under its name");
}

void Reporter::EntryRefused(std::string_view entry, std::string_view reason) {
  ++errors_;
  WriteErrorLine("7za: error: refused the entry '" + Printable(entry) + "' of '" + Printable(archive_) +
                 "' because " + std::string(reason) + "; nothing was written for it");
}

void Reporter::EntryWarning(std::string_view entry, std::string_view note) {
  ++warnings_;
  WriteErrorLine("7za: warning: '" + Printable(entry) + "' of '" + Printable(archive_) + "': " + std::string(note));
}

void Reporter::Summarize(std::string_view outputFolder) const {
  // Each count picks its singular or plural noun, so 1 gives "1 file".
  std::string summary = "Extracted " + std::to_string(files_) + (files_ == 1 ? " file" : " files") + " and " +
                        std::to_string(folders_) + (folders_ == 1 ? " folder" : " folders") + " from '" +
                        Printable(archive_) + "' to '" + Printable(outputFolder) + "'";
  if (errors_ > 0) summary += ", with " + std::to_string(errors_) + (errors_ == 1 ? " error" : " errors");
  if (warnings_ > 0) summary += ", with " + std::to_string(warnings_) + (warnings_ == 1 ? " warning" : " warnings");
  WriteOutputLine(summary);
}

int Reporter::ExitCode() const noexcept {
  // Errors outrank warnings, so a run with both exits as fatal.
  if (errors_ > 0) return exitFatal;
  if (warnings_ > 0) return exitWarning;
  return exitSuccess;
}

}  // namespace archiver
