#include "tessel/settingsfilesystem.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tessel {

namespace {

// A stdio stream on a path, closed on every way out.
class WrittenFile {
 public:
  explicit WrittenFile(const std::filesystem::path& path) {
#ifdef _WIN32
    handle_ = _wfopen(path.c_str(), L"wb");
#else
    handle_ = std::fopen(path.c_str(), "wb");
#endif
  }
  ~WrittenFile() {
    if (handle_) std::fclose(handle_);
  }
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;

  // Writes, flushes, hands the bytes to the disk and closes; false on any failure, closing included.
  bool writeDurablyAndClose(std::string_view text) {
    if (!handle_ || std::fwrite(text.data(), 1, text.size(), handle_) != text.size() || std::fflush(handle_) != 0)
      return false;
#ifdef _WIN32
    const bool synced = _commit(_fileno(handle_)) == 0;
#else
    const bool synced = fsync(fileno(handle_)) == 0;
#endif
    const bool closed = std::fclose(std::exchange(handle_, nullptr)) == 0;
    return synced && closed;
  }

 private:
  FILE* handle_ = nullptr;
};

}  // namespace

std::filesystem::path uniqueTemporaryName(const std::filesystem::path& file) {
  // A random number per process and a counter per write: two processes, or
  // two threads of one, never meet on the same name.
  static const std::uint64_t processTag = std::random_device{}() * 0x100000000ull ^ std::random_device{}();
  static std::atomic<std::uint64_t> counter{0};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%016llx-%llu.tmp", static_cast<unsigned long long>(processTag),
                static_cast<unsigned long long>(counter.fetch_add(1)));
  std::filesystem::path name = file;
  name += suffix;
  return name;
}

Result<std::optional<std::string>> StandardSettingsFileSystem::Read(const std::filesystem::path& path) {
  std::error_code code;
  if (!std::filesystem::exists(path, code)) {
    if (code) return newError("cannot read " + path.string() + ": " + code.message());
    return std::optional<std::string>();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return newError("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return newError("cannot read " + path.string());
  return std::optional<std::string>(text.str());
}

Result<std::filesystem::path> StandardSettingsFileSystem::WriteTemporary(const std::filesystem::path& beside,
                                                                         std::string_view text) {
  const std::filesystem::path temporary = uniqueTemporaryName(beside);
  if (!WrittenFile(temporary).writeDurablyAndClose(text)) {
    Remove(temporary);
    return newError("cannot write " + temporary.string());
  }
  return temporary;
}

Result<void> StandardSettingsFileSystem::Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code code;
  std::filesystem::rename(from, to, code);
  if (code) return newError("cannot replace " + to.string() + ": " + code.message());
  return Ok();
}

void StandardSettingsFileSystem::Remove(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace tessel
