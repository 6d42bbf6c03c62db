// The text of a settings file and the store kept in one. Platform-neutral.
//
// The file is UTF-8 text: the line "tessel settings 1", one line per entry
// (key, the second it was last put since 1970, value; separated by tabs, with
// backslash, tab, carriage return and line feed written as \\, \t, \r and \n)
// and the closing line "end N" with the number of entries, so that a file cut
// short is recognised as damaged.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/error.h"
#include "tessel/result.h"
#include "tessel/settings.h"
#include "tessel/settingsfilesystem.h"

namespace tessel {

struct SettingsEntry {
  std::string value;
  std::int64_t putTime = 0;  // seconds since 1970 (UTC) of the last put
  friend bool operator==(const SettingsEntry&, const SettingsEntry&) = default;
};
using SettingsEntries = std::map<std::string, SettingsEntry>;

// The file's text for the entries.
std::string settingsFileText(const SettingsEntries& entries);
// The entries of a file's text; an error naming the line for a damaged or truncated text.
Result<SettingsEntries> parseSettingsFile(std::string_view text);

// A settings store kept in one file. Every put locks the file against other
// writers (SettingsFileSystem::Lock), re-reads it, merges what another store
// (another process) wrote there since, writes the result to a temporary file
// of its own beside it and renames that over the file, so the file is always
// either the old or the new one, never half written, and no put is lost.
// A file that exists but cannot be read is never replaced; a damaged one is.
// Entries expire: one not put again for `expiry` is no longer returned and is
// dropped from the file. Time stamps from the file that lie in the future
// count as put when they were read.
//
// Threads: any; one mutex serialises the store's entries and its writing,
// the file's lock the writing of all stores on the file.
class FileSettings : public Settings {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static constexpr std::chrono::seconds defaultExpiry = std::chrono::hours(24 * 90);

  // Reads the file when it exists. A file that cannot be read or is damaged
  // leaves the store empty; LoadError says why.
  explicit FileSettings(std::filesystem::path path, std::chrono::seconds expiry = defaultExpiry,
                        Clock clock = std::chrono::system_clock::now,
                        std::shared_ptr<SettingsFileSystem> files = std::make_shared<StandardSettingsFileSystem>());

  std::optional<std::string> Get(const std::string& key) const override;
  // Stores the value with the current time, merged with what the file holds
  // now, and writes the file. Errors name the file (also when its lock could
  // not be had in time); on error nothing changes.
  Result<void> PutExpiring(const std::string& key, const std::string& value) override;

  // Why the file was not read (none: read, or there was none).
  const std::optional<Error>& LoadError() const noexcept { return loadError_; }
  const std::filesystem::path& Path() const noexcept { return path_; }

 private:
  std::int64_t now() const;
  bool expired(const SettingsEntry& entry, std::int64_t now) const;
  // The file's entries that have not expired, future stamps taken as now;
  // none when there is no file; an error when it cannot be read, and for a
  // damaged one when `damageFails`.
  Result<SettingsEntries> readEntries(std::int64_t now, bool damageFails) const;
  // Writes the entries to a temporary file and renames it over the file.
  Result<void> write(const SettingsEntries& entries) const;

  std::filesystem::path path_;
  std::chrono::seconds expiry_;
  Clock clock_;
  std::shared_ptr<SettingsFileSystem> files_;
  mutable std::mutex mutex_;
  SettingsEntries entries_;
  std::optional<Error> loadError_;
};

// The entries of the file merged with a store's own: for a key in both, the
// later put wins, the file's on a tie (it was written after the store read it).
SettingsEntries mergedSettingsEntries(SettingsEntries file, const SettingsEntries& own);

}  // namespace tessel
