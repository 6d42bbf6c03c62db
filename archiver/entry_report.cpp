/*
 * Replays an entry's recorded notes to a Reporter in the order they were recorded, and estimates
 * the memory the report holds.
 */
#include "archiver/entry_report.h"

namespace archiver {

void EntryReport::TellTo(Reporter& reporter) const {
  for (const Note& note : notes_) {
    switch (note.kind) {
      case Kind::error: reporter.EntryError(entry_, note.text); break;
      case Kind::refused: reporter.EntryRefused(entry_, note.text); break;
      case Kind::warning: reporter.EntryWarning(entry_, note.text); break;
      case Kind::file: reporter.FileExtracted(); break;
      case Kind::folder: reporter.FolderExtracted(); break;
    }
  }
}

std::size_t EntryReport::Footprint() const noexcept {
  // Counts each string's length rather than its capacity, so the figure only approximates heap
  // use.
  std::size_t bytes = sizeof *this + entry_.size();
  for (const Note& note : notes_) bytes += sizeof note + note.text.size();
  return bytes;
}

}  // namespace archiver
