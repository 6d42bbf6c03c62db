/*
 * Turns settings entries into file text and back, and keeps a FileSettings store in that file
 * through a SettingsFileSystem. The constructor reads the file once into entries_, and Get answers
 * from entries_ under the mutex. PutExpiring takes the file lock and re-reads the file. It merges
 * the file with the store's own unexpired entries through mergedSettingsEntries, adds the new
 * entry and writes a temporary file that is renamed over the original. Only after that write
 * succeeds is entries_ replaced.
 */
#include "tessel/settingsfile.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tessel {

namespace {

constexpr std::string_view header = "tessel settings 1";
constexpr std::string_view endPrefix = "end ";

// Only the four characters that would break the tab and line structure are escaped; every other
// byte, UTF-8 included, passes through unchanged.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

// Reverses escaped. A backslash before any letter other than t, r or n, or a backslash ending the
// field, makes the whole field unreadable rather than being kept as written.
std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

template <typename T>
std::optional<T> wholeNumber(std::string_view text) {
  T number{};
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data(), end, number);
  if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
  return number;
}

Error damaged(std::size_t line, const std::string& why) {
  return newError("settings file damaged at line " + std::to_string(line) + ": " + why);
}

}  // namespace

// The map yields keys in sorted order, so the same entries always give the same text.
std::string settingsFileText(const SettingsEntries& entries) {
  std::string text(header);
  text += '\n';
  for (const auto& [key, entry] : entries)
    text += escaped(key) + '\t' + std::to_string(entry.putTime) + '\t' + escaped(entry.value) + '\n';
  text += std::string(endPrefix) + std::to_string(entries.size()) + '\n';
  return text;
}

Result<SettingsEntries> parseSettingsFile(std::string_view text) {
  // Lines, each ending in a line feed; text after the last one is a cut-off line.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t feed; (feed = text.find('\n', start)) != std::string_view::npos; start = feed + 1)
    lines.push_back(text.substr(start, feed - start));
  if (start != text.size()) return damaged(lines.size() + 1, "the line is cut off");
  if (lines.empty() || lines.front() != header) return damaged(1, "not a settings file");
  // With fewer than two lines, the header would be counted as its own end line.
  if (lines.size() < 2 || lines.back().substr(0, endPrefix.size()) != endPrefix)
    return damaged(lines.size(), "the end line is missing (the file is cut short)");

  SettingsEntries entries;
  // Entry lines lie between the header and the end line; i + 1 turns the index into a line number
  // counted from 1.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t tab1 = line.find('\t');
    // With no first tab, tab2 is npos as well, so the next check covers both missing tabs.
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) return damaged(i + 1, "an entry needs a key, a time and a value");
    std::optional<std::string> key = unescaped(line.substr(0, tab1));
    std::optional<std::int64_t> putTime = wholeNumber<std::int64_t>(line.substr(tab1 + 1, tab2 - tab1 - 1));
    std::optional<std::string> value = unescaped(line.substr(tab2 + 1));
    if (!key || !putTime || !value) return damaged(i + 1, "unreadable entry");
    if (!entries.emplace(std::move(*key), SettingsEntry{std::move(*value), *putTime}).second)
      return damaged(i + 1, "a key occurs twice");
  }
  // "end 3" gives 3; "end " alone or "end 3x" gives none and counts as a mismatch.
  std::optional<std::size_t> count = wholeNumber<std::size_t>(lines.back().substr(endPrefix.size()));
  if (!count || *count != entries.size())
    return damaged(lines.size(), "the entry count does not match (the file is cut short)");
  return entries;
}

// try_emplace keeps the file's entry for a shared key; only a strictly later own stamp replaces
// it.
SettingsEntries mergedSettingsEntries(SettingsEntries file, const SettingsEntries& own) {
  for (const auto& [key, entry] : own) {
    auto [it, inserted] = file.try_emplace(key, entry);
    if (!inserted && entry.putTime > it->second.putTime) it->second = entry;
  }
  return file;
}

FileSettings::FileSettings(std::filesystem::path path, std::chrono::seconds expiry, Clock clock,
                           std::shared_ptr<SettingsFileSystem> files)
    : path_(std::move(path)), expiry_(expiry), clock_(std::move(clock)), files_(std::move(files)) {
  // true here, so a damaged file is reported through loadError_ instead of silently reading as
  // empty.
  Result<SettingsEntries> entries = readEntries(now(), true);
  if (!entries) {
    loadError_ = entries.error();
    return;
  }
  entries_ = std::move(*entries);
}

std::int64_t FileSettings::now() const {
  return std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
}

// Example: with an expiry of 100 and now at 1000, an entry put at 899 is expired, but one put at
// 900 is not.
bool FileSettings::expired(const SettingsEntry& entry, std::int64_t now) const {
  // Compared without a difference that could overflow for any stamp.
  return entry.putTime < now - expiry_.count();
}

Result<SettingsEntries> FileSettings::readEntries(std::int64_t now, bool damageFails) const {
  Result<std::optional<std::string>> text = files_->Read(path_);
  if (!text) return newError(text.error().Message() + "; the settings start empty");
  if (!*text) return SettingsEntries();
  Result<SettingsEntries> parsed = parseSettingsFile(**text);
  if (!parsed) {
    if (damageFails) return newError(path_.string() + " is read as empty: " + parsed.error().Message());
    return SettingsEntries();  // damaged: replaced by the next write
  }
  SettingsEntries entries;
  for (auto& [key, entry] : *parsed) {
    if (expired(entry, now)) continue;
    // Example: a stamp of 5000 read at now 1000 becomes 1000, so the entry expires `expiry` after
    // the read and not after 5000.
    entry.putTime = std::min(entry.putTime, now);
    entries.emplace(key, std::move(entry));
  }
  return entries;
}

std::optional<std::string> FileSettings::Get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(key);
  // Checked again here because entries_ can age past the expiry after it was read.
  if (found == entries_.end() || expired(found->second, now())) return std::nullopt;
  return found->second.value;
}

Result<void> FileSettings::PutExpiring(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  std::error_code code;
  // An existing folder is not an error for create_directories, so only a real failure sets code.
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), code);
  if (code) return newError("cannot create the folder of " + path_.string() + ": " + code.message());
  // No other writer, in any process, reads, merges or replaces the file until
  // this put has replaced it: else the later replacement drops the earlier put.
  Result<std::unique_ptr<SettingsFileLock>> fileLock = files_->Lock(path_);
  if (!fileLock) return newError(path_.string() + " is not replaced: " + fileLock.error().Message());
  const std::int64_t current = now();
  // What the file holds now: another store may have written since; a file
  // that cannot be read is not replaced.
  Result<SettingsEntries> file = readEntries(current, false);
  if (!file) return newError(path_.string() + " is not replaced: " + file.error().Message());
  // Only unexpired entries are carried over, so expired ones drop out of the written file.
  SettingsEntries own;
  for (const auto& [ownKey, entry] : entries_)
    if (!expired(entry, current)) own.emplace(ownKey, entry);
  SettingsEntries next = mergedSettingsEntries(std::move(*file), own);
  // The new value wins for its key whatever the merge chose.
  next[key] = SettingsEntry{value, current};
  // The entries change only once the file has them.
  if (Result<void> written = write(next); !written) return written;
  entries_ = std::move(next);
  return Ok();
}

// After a failed rename the temporary file is removed, and the original file stays as it was.
Result<void> FileSettings::write(const SettingsEntries& entries) const {
  Result<std::filesystem::path> temporary = files_->WriteTemporary(path_, settingsFileText(entries));
  if (!temporary) return temporary.error();
  if (Result<void> replaced = files_->Replace(*temporary, path_); !replaced) {
    files_->Remove(*temporary);
    return replaced;
  }
  return Ok();
}

}  // namespace tessel
