// The platform layer on POSIX systems (the host build for tests, fuzzing and
// benchmarks).
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "archiver/platform.h"

namespace archiver {

namespace {

tessel::Error systemError(std::string_view what, const std::string& path, int code = errno) {
  return tessel::newError(std::string(what) + " '" + path + "': " + std::strerror(code));
}

}  // namespace

bool NativeHandleTraits::close(Handle handle) noexcept { return ::close(handle) == 0; }

Result<File> File::OpenRead(const std::string& path) {
  File file;
  file.handle_ = NativeHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) return systemError("cannot open", path);
  file.path_ = path;
  return file;
}

Result<File> File::CreateNew(const std::string& path) {
  File file;
  file.handle_ = NativeHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!file.IsOpen()) return systemError("cannot create", path);
  file.path_ = path;
  return file;
}

bool File::IsOpen() const noexcept { return static_cast<bool>(handle_); }

Result<std::uint64_t> File::Size() const {
  struct stat status;
  if (::fstat(handle_.get(), &status) != 0) return systemError("cannot query", path_);
  return static_cast<std::uint64_t>(status.st_size);
}

Result<std::size_t> File::ReadAt(std::uint64_t offset, std::span<unsigned char> buffer) const {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t read =
        ::pread(handle_.get(), buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (read < 0) {
      if (errno == EINTR) continue;
      return systemError("cannot read", path_);
    }
    if (read == 0) break;
    done += static_cast<std::size_t>(read);
  }
  return done;
}

Result<void> File::Write(std::span<const unsigned char> data) {
  while (!data.empty()) {
    ssize_t written = ::write(handle_.get(), data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return systemError("cannot write", path_);
    }
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return tessel::Ok();
}

Result<void> File::SetModificationTime(FileTime time) {
  UnixTime unix = UnixFromFileTime(time);
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // access time stays
  times[1].tv_sec = static_cast<time_t>(unix.seconds);
  times[1].tv_nsec = static_cast<long>(unix.nanoseconds);
  if (::futimens(handle_.get(), times) != 0) return systemError("cannot set the time of", path_);
  return tessel::Ok();
}

Result<void> File::Close() {
  if (!handle_) return tessel::Ok();
  if (!NativeHandleTraits::close(handle_.release())) return systemError("cannot write", path_);
  return tessel::Ok();
}

Result<Folder> Folder::OpenRoot(const std::string& path) {
  Folder folder;
  folder.handle_ = NativeHandle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.handle_) return systemError("cannot open the folder", path);
  folder.path_ = path;
  return folder;
}

Result<Folder> Folder::OpenChild(std::string_view name) const {
  const std::string child(name);
  Folder folder;
  folder.path_ = JoinPath(path_, name);
  if (::mkdirat(handle_.get(), child.c_str(), 0777) != 0 && errno != EEXIST)
    return systemError("cannot create the folder", folder.path_);
  // O_NOFOLLOW: a link of that name fails here instead of being entered.
  folder.handle_ =
      NativeHandle(::openat(handle_.get(), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.handle_) {
    if (errno == ELOOP || errno == ENOTDIR)
      return tessel::newError("'" + folder.path_ + "' exists and is not a plain folder (a file or a link)");
    return systemError("cannot open the folder", folder.path_);
  }
  return folder;
}

Result<File> Folder::CreateNewFile(std::string_view name) const {
  const std::string child(name);
  File file;
  file.path_ = JoinPath(path_, name);
  file.handle_ =
      NativeHandle(::openat(handle_.get(), child.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!file.IsOpen()) return systemError("cannot create", file.path_);
  return file;
}

Result<void> Folder::MoveReplacing(std::string_view from, std::string_view to) const {
  const std::string source(from), target(to);
  if (::renameat(handle_.get(), source.c_str(), handle_.get(), target.c_str()) != 0)
    return systemError("cannot rename the file to", JoinPath(path_, to));
  return tessel::Ok();
}

Result<void> Folder::RemoveFile(std::string_view name) const {
  const std::string child(name);
  if (::unlinkat(handle_.get(), child.c_str(), 0) != 0) return systemError("cannot delete", JoinPath(path_, name));
  return tessel::Ok();
}

PathKind QueryPath(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
  if (S_ISREG(status.st_mode)) return PathKind::File;
  if (S_ISDIR(status.st_mode)) return PathKind::Directory;
  return PathKind::Other;
}

Result<void> MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return tessel::Ok();
  int code = errno;
  if (code == EEXIST) {
    if (QueryPath(path) == PathKind::Directory) return tessel::Ok();
    return tessel::newError("'" + path + "' exists and is not a plain folder (a file or a link)");
  }
  return systemError("cannot create the folder", path, code);
}

Result<void> MakeDirectoryTree(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return tessel::Ok();
    return tessel::newError("'" + path + "' exists and is not a folder");
  }
  std::size_t separator = path.find_last_of('/');
  if (separator != std::string::npos && separator > 0)
    if (auto parent = MakeDirectoryTree(path.substr(0, separator)); !parent) return parent;
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return tessel::Ok();
  return systemError("cannot create the folder", path);
}

Result<void> MoveReplacing(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return systemError("cannot rename the file to", to);
  return tessel::Ok();
}

Result<void> RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return systemError("cannot delete", path);
  return tessel::Ok();
}

Result<void> SetDirectoryTime(const std::string& path, FileTime time) {
  UnixTime unix = UnixFromFileTime(time);
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(unix.seconds);
  times[1].tv_nsec = static_cast<long>(unix.nanoseconds);
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    return systemError("cannot set the time of", path);
  return tessel::Ok();
}

std::string JoinPath(const std::string& path, std::string_view component) {
  std::string joined = path;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += component;
  return joined;
}

Result<std::string> AbsoluteFolderPath(const std::string& path) {
  if (path.empty()) return tessel::newError("the output folder is empty");
  std::string absolute = path;
  if (path.front() != '/') {
    char* current = ::getcwd(nullptr, 0);
    if (!current) return tessel::newError(std::string("cannot find the current folder: ") + std::strerror(errno));
    absolute = JoinPath(current, path);
    std::free(current);
  }
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

Result<std::string> OemToUtf8(std::span<const unsigned char> bytes) {
  // glibc's iconv knows CP949 (Unified Hangul Code) as "CP949".
  iconv_t converter = ::iconv_open("UTF-8", "CP949");
  if (converter == reinterpret_cast<iconv_t>(-1)) return tessel::newError("the CP949 code page is not available");
  std::string output(bytes.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  std::size_t inLeft = bytes.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
  ::iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return tessel::newError("not valid CP949 text");
  output.resize(output.size() - outLeft);
  return output;
}

Result<FileTime> LocalTimeToFileTime(const CivilTime& local) {
  std::tm fields{};
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  fields.tm_isdst = -1;  // let the time zone rules decide
  std::time_t seconds = std::mktime(&fields);
  if (seconds == static_cast<std::time_t>(-1)) return tessel::newError("the time cannot be represented");
  return FileTimeFromUnix(seconds);
}

void WriteErrorLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void WriteOutputLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace archiver
