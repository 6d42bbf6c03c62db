#include "tessel/settingsfilesystem.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>

#include <cerrno>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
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

// A lock held through an open descriptor of the lock file; closing it ends the lock.
class DescriptorLock : public SettingsFileLock {
 public:
  explicit DescriptorLock(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorLock() override {
#ifdef _WIN32
    (void)_close(descriptor_);
#else
    (void)::close(descriptor_);
#endif
  }
  DescriptorLock(const DescriptorLock&) = delete;
  DescriptorLock& operator=(const DescriptorLock&) = delete;

 private:
  int descriptor_;
};

constexpr std::chrono::milliseconds lockRetryPause(5);

// One attempt at the lock: the locked descriptor, or why not (held: another
// writer has it for now; else the errno of a failure).
struct LockAttempt {
  int descriptor = -1;
  bool held = false;
  int error = 0;
};

LockAttempt tryLock(const std::filesystem::path& lockPath) {
#ifdef _WIN32
  // No sharing: the open itself is the lock. (The C library cannot refuse a
  // link as it opens; Windows programs use the system's own file operations.)
  std::error_code code;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(lockPath, code))) return {-1, false, ELOOP};
  const int descriptor =
      _wsopen(lockPath.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYRW, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return {-1, errno == EACCES, errno};
  return {descriptor};
#else
  const int descriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return {-1, false, errno};
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return {descriptor};
  const int cause = errno;
  (void)::close(descriptor);
  return {-1, cause == EWOULDBLOCK, cause};
#endif
}

}  // namespace

std::filesystem::path settingsLockPath(const std::filesystem::path& file) {
  std::filesystem::path name = file;
  name += ".lock";
  return name;
}

Result<std::unique_ptr<SettingsFileLock>> StandardSettingsFileSystem::Lock(const std::filesystem::path& file) {
  const std::filesystem::path lockPath = settingsLockPath(file);
  const auto deadline = std::chrono::steady_clock::now() + patience_;
  for (;;) {
    const LockAttempt attempt = tryLock(lockPath);
    if (attempt.descriptor >= 0)
      return std::unique_ptr<SettingsFileLock>(std::make_unique<DescriptorLock>(attempt.descriptor));
    if (attempt.error == ELOOP) return newError("cannot lock " + lockPath.string() + ": it is a link");
    if (!attempt.held) return newError("cannot lock " + lockPath.string() + ": " + std::strerror(attempt.error));
    if (std::chrono::steady_clock::now() >= deadline)
      return newError("cannot lock " + lockPath.string() + ": another writer holds it");
    std::this_thread::sleep_for(lockRetryPause);
  }
}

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
  [[maybe_unused]] const auto deadline = std::chrono::steady_clock::now() + patience_;
  for (;;) {
    std::error_code code;
    std::filesystem::rename(from, to, code);
    if (!code) return Ok();
#ifdef _WIN32
    // Windows refuses to replace a file that another program has open (a
    // store reading it, say) for as long as it is open: wait for it.
    if (code == std::errc::permission_denied && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(lockRetryPause);
      continue;
    }
#endif
    return newError("cannot replace " + to.string() + ": " + code.message());
  }
}

void StandardSettingsFileSystem::Remove(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace tessel
