#include "archiver/extraction_batch.h"

#include <algorithm>

namespace archiver {

namespace {

// A batch holds at most this many entries and about this many bytes of names
// and paths, so that memory stays small however many entries an archive has.
constexpr std::size_t maxBatchEntries = 4096;
constexpr std::size_t maxBatchBytes = 1 << 20;

// Code points of scripts without case that Korean archives are full of
// (Hangul, CJK, kana): kept apart in keys, so their names do not collide.
bool isCaseless(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF);
}

// Appends the folded form of one UTF-8 component to key.
void appendFolded(std::string& key, const std::string& component) {
  for (std::size_t i = 0; i < component.size();) {
    auto lead = static_cast<unsigned char>(component[i]);
    if (lead < 0x80) {
      key += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead - 'A' + 'a' : lead);
      ++i;
      continue;
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, component.size() - i);
    char32_t c = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(component[i + k]) & 0x3F);
    if (isCaseless(c))
      key.append(component, i, length);
    else
      key += '\x01';  // may have case: meets every other such letter
    i += length;
  }
}

}  // namespace

std::string PathIdentity(std::span<const std::string> components) {
  std::string key;
  for (const std::string& component : components) {
    appendFolded(key, component);
    key += '/';
  }
  return key;
}

bool ExtractionBatch::Touches(const SafePath& path) const {
  if (pendingPaths_.empty()) return false;
  for (std::size_t depth = 1; depth <= path.components.size(); ++depth)
    if (pendingPaths_.count(PathIdentity(std::span(path.components).first(depth)))) return true;
  return false;
}

std::size_t ExtractionBatch::AddReport(std::string entry) {
  reports_.emplace_back(std::move(entry));
  bytes_ += reports_.back().Footprint();
  return reports_.size() - 1;
}

void ExtractionBatch::AddFile(FileTask task, const SafePath& path) {
  task.report = reports_.size() - 1;
  std::string key = PathIdentity(path.components);
  bytes_ += sizeof task + task.folder.size() + task.finalPath.size() + 2 * key.size();
  pendingPaths_.insert(std::move(key));
  files_.push_back(std::move(task));
}

bool ExtractionBatch::Full() const noexcept { return reports_.size() >= maxBatchEntries || bytes_ >= maxBatchBytes; }

std::vector<std::size_t> ExtractionBatch::LargestFirst() const {
  std::vector<std::size_t> order(files_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return files_[a].entry.uncompressedSize > files_[b].entry.uncompressedSize;
  });
  return order;
}

void ExtractionBatch::Flush(Reporter& reporter) {
  for (const EntryReport& report : reports_) report.TellTo(reporter);
  reports_.clear();
  files_.clear();
  pendingPaths_.clear();
  bytes_ = 0;
}

}  // namespace archiver
