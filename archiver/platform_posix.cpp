// The platform layer on POSIX systems (the host build for tests, fuzzing and
// benchmarks).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// Sets the last-modification time of the open file or folder fd, leaving its access time.
Result<void> setModificationTime(int fd, FileTime time, const std::string& path) {
  // UnixFromFileTime splits the time into seconds and nanoseconds for futimens, whose first entry
  // is the access time and second the modification time; UTIME_OMIT in tv_nsec makes the call
  // ignore the first entry's seconds.
  UnixTime unix = UnixFromFileTime(time);
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(unix.seconds);
  times[1].tv_nsec = static_cast<long>(unix.nanoseconds);
  if (::futimens(fd, times) != 0) return systemError("cannot set the time of", path);
  return tessel::Ok();
}

}  // namespace

// Reports success only when close returned 0; the descriptor is released by the kernel even when
// it did not.
bool NativeHandleTraits::close(Handle handle) noexcept { return ::close(handle) == 0; }

Result<File> File::OpenRead(const std::string& path) {
  File file;
  // O_CLOEXEC keeps the descriptor out of programs started by exec; path_ is kept only for error
  // messages.
  file.handle_ = NativeHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) return systemError("cannot open", path);
  file.path_ = path;
  return file;
}

bool File::IsOpen() const noexcept { return static_cast<bool>(handle_); }

Result<std::uint64_t> File::Size() const {
  struct stat status;
  // fstat asks about the open descriptor, so the size is that of the file already opened, whatever
  // its name now names.
  if (::fstat(handle_.get(), &status) != 0) return systemError("cannot query", path_);
  return static_cast<std::uint64_t>(status.st_size);
}

// pread may return fewer bytes than asked, so the loop goes on until the buffer is full or a read
// returns 0 at end of file; e.g. a 10-byte file read at offset 4 into 16 bytes gets 6, then 0, and
// returns 6. Interrupted reads are retried, and the file position is never moved.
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

// Writes at the descriptor's current position; a short write only trims the span, and the rest
// goes out on the next pass.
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
  return setModificationTime(handle_.get(), time, path_);
}

Result<void> File::Close() {
  // release() empties handle_ before the close, so a second Close returns Ok even when this one
  // failed.
  if (!handle_) return tessel::Ok();
  if (!NativeHandleTraits::close(handle_.release())) return systemError("cannot write", path_);
  return tessel::Ok();
}

Result<Folder> Folder::OpenRoot(const std::string& path) {
  Folder folder;
  // O_DIRECTORY makes the open fail with ENOTDIR when the path is not a folder.
  folder.handle_ = NativeHandle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.handle_) return systemError("cannot open the folder", path);
  folder.path_ = path;
  return folder;
}

namespace {

// Opens the folder name in parent without following a link of that name.
Result<NativeHandle> openChildFolder(int parent, const std::string& name, const std::string& path) {
  // O_NOFOLLOW: a link of that name fails here instead of being entered.
  NativeHandle handle(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!handle) {
    // ELOOP comes from O_NOFOLLOW meeting a link, ENOTDIR from a file of that name; both get one
    // message.
    if (errno == ELOOP || errno == ENOTDIR)
      return tessel::newError("'" + path + "' exists and is not a plain folder (a file or a link)");
    return systemError("cannot open the folder", path);
  }
  return handle;
}

}  // namespace

Result<Folder> Folder::OpenChild(std::string_view name) const {
  const std::string child(name);
  Folder folder;
  folder.path_ = JoinPath(path_, name);
  // EEXIST is accepted so an existing name is reused, and openChildFolder then refuses it if it is
  // a file or a link rather than a folder. The mode 0777 is narrowed by the process umask.
  if (::mkdirat(handle_.get(), child.c_str(), 0777) != 0 && errno != EEXIST)
    return systemError("cannot create the folder", folder.path_);
  auto handle = openChildFolder(handle_.get(), child, folder.path_);
  if (!handle) return handle.error();
  folder.handle_ = std::move(*handle);
  return folder;
}

Result<Folder> Folder::OpenExistingChild(std::string_view name) const {
  Folder folder;
  folder.path_ = JoinPath(path_, name);
  auto handle = openChildFolder(handle_.get(), std::string(name), folder.path_);
  if (!handle) return handle.error();
  folder.handle_ = std::move(*handle);
  return folder;
}

Result<File> Folder::CreateTemporary(std::string_view name) const {
  const std::string child(name);
  File file;
  file.path_ = JoinPath(path_, name);
#ifdef O_TMPFILE
  // Unnamed until committed: nothing of it outlives the process.
  file.handle_ = NativeHandle(::openat(handle_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  // unnamed_ decides how CommitTemporary gives the file its name and whether DiscardTemporary must
  // delete one.
  if (file.IsOpen()) {
    file.unnamed_ = true;
    return file;
  }
  // Systems and file systems without unnamed files make a named one.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
    return systemError("cannot create", file.path_);
#endif
  file.handle_ =
      NativeHandle(::openat(handle_.get(), child.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!file.IsOpen()) return systemError("cannot create", file.path_);
  return file;
}

namespace {

// Gives the unnamed file a name in folder; EEXIST when the name is taken.
int linkUnnamed(int file, int folder, const char* name) {
  // Through /proc, which needs no privilege, else by the descriptor itself.
  char procPath[64];
  // AT_SYMLINK_FOLLOW makes linkat link the file the /proc entry points to rather than the entry
  // itself. The result is an errno value rather than a Result, so the caller can tell EEXIST
  // apart; after EEXIST the second way is not tried.
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file);
  if (::linkat(AT_FDCWD, procPath, folder, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  if (::linkat(file, "", folder, name, AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

}  // namespace

Result<void> Folder::CommitTemporary(File& file, std::string_view name, std::string_view to) const {
  const std::string temporary(name), target(to);
  const std::string targetPath = JoinPath(path_, to);
  // For an unnamed file the target name is linked first; when it is taken, the file is linked
  // under the temporary name and renamed over the target, and the temporary name is removed if the
  // rename fails.
  if (file.unnamed_) {
    // A name of its own first, then over the target: a link never replaces a file.
    int linked = linkUnnamed(file.handle_.get(), handle_.get(), target.c_str());
    if (linked == EEXIST) {
      linked = linkUnnamed(file.handle_.get(), handle_.get(), temporary.c_str());
      if (linked == 0 && ::renameat(handle_.get(), temporary.c_str(), handle_.get(), target.c_str()) != 0) {
        linked = errno;
        ::unlinkat(handle_.get(), temporary.c_str(), 0);
      }
    }
    if (linked != 0) {
      (void)file.Close();
      return systemError("cannot rename the file to", targetPath, linked);
    }
    // A failed close may mean data never reached the file, so the name just made is removed again.
    if (auto closed = file.Close(); !closed) {
      ::unlinkat(handle_.get(), target.c_str(), 0);
      return closed;
    }
    return tessel::Ok();
  }
  // For a named file the close comes first, so a write error shows before the target is replaced;
  // the temporary name is then renamed over the target, and removed on either failure.
  if (auto closed = file.Close(); !closed) {
    ::unlinkat(handle_.get(), temporary.c_str(), 0);
    return closed;
  }
  if (::renameat(handle_.get(), temporary.c_str(), handle_.get(), target.c_str()) != 0) {
    int code = errno;
    ::unlinkat(handle_.get(), temporary.c_str(), 0);
    return systemError("cannot rename the file to", targetPath, code);
  }
  return tessel::Ok();
}

void Folder::DiscardTemporary(File& file, std::string_view name) const {
  // An unnamed file disappears with its last descriptor, so only a named one needs unlinkat.
  bool named = !file.unnamed_;
  (void)file.Close();
  if (named) ::unlinkat(handle_.get(), std::string(name).c_str(), 0);
}

Result<bool> Folder::RemovePlainFile(std::string_view name) const {
  const std::string child(name);
  // Only a regular file is removed; a missing name, folder, link or anything else gives false
  // without an error.
  if (Query(name) != PathKind::File) return false;
  // unlinkat removes a name, never what a link names.
  if (::unlinkat(handle_.get(), child.c_str(), 0) != 0) return systemError("cannot delete", JoinPath(path_, name));
  return true;
}

PathKind Folder::Query(std::string_view name) const {
  struct stat status;
  // Missing covers an absent name or a path through a non-folder; any other failure, such as
  // missing permission, gives Other. AT_SYMLINK_NOFOLLOW makes a link Other.
  if (::fstatat(handle_.get(), std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
  if (S_ISREG(status.st_mode)) return PathKind::File;
  if (S_ISDIR(status.st_mode)) return PathKind::Directory;
  return PathKind::Other;
}

Result<std::vector<FolderEntry>> Folder::List() const {
  // A descriptor of its own: the listing moves its position.
  int listed = ::openat(handle_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return systemError("cannot list the folder", path_);
  // fdopendir takes over the descriptor and closedir closes it; only when fdopendir fails is it
  // closed here.
  DIR* directory = ::fdopendir(listed);
  if (!directory) {
    int code = errno;
    ::close(listed);
    return systemError("cannot list the folder", path_, code);
  }
  std::vector<FolderEntry> entries;
  // readdir returns null both at the end and on error, and only a nonzero errno tells the error
  // apart, so errno is cleared before the loop.
  errno = 0;
  while (const dirent* entry = ::readdir(directory)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A file system may leave d_type as DT_UNKNOWN, and then Query asks without following links;
    // links and other known types are Other.
    PathKind kind = entry->d_type == DT_REG ? PathKind::File
                    : entry->d_type == DT_DIR ? PathKind::Directory
                    : entry->d_type == DT_UNKNOWN ? Query(name)
                                                  : PathKind::Other;
    entries.push_back(FolderEntry{std::move(name), kind});
  }
  int code = errno;
  ::closedir(directory);
  if (code != 0) return systemError("cannot list the folder", path_, code);
  return entries;
}

Result<void> Folder::SetModificationTime(FileTime time) const {
  return setModificationTime(handle_.get(), time, path_);
}

Result<std::uint64_t> Folder::FreeSpace() const {
  struct statvfs status;
  if (::fstatvfs(handle_.get(), &status) != 0) return systemError("cannot query the free space of", path_);
  // f_bavail counts the blocks available to an unprivileged process; e.g. 1000 blocks of 4096
  // bytes give 4096000.
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

PathKind QueryPath(const std::string& path) {
  struct stat status;
  // lstat makes a link Other instead of the kind it points to.
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
  if (S_ISREG(status.st_mode)) return PathKind::File;
  if (S_ISDIR(status.st_mode)) return PathKind::Directory;
  return PathKind::Other;
}

Result<void> MakeDirectoryTree(const std::string& path) {
  struct stat status;
  // stat follows links, so a link to a folder counts as an existing folder.
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return tessel::Ok();
    return tessel::newError("'" + path + "' exists and is not a folder");
  }
  // Parents are made first, nearest the root first: for "/a/b/c" with none present the recursion
  // reaches "/a" (separator at 0 stops it), then makes "/a", "/a/b", "/a/b/c". EEXIST from mkdir
  // counts as success.
  std::size_t separator = path.find_last_of('/');
  if (separator != std::string::npos && separator > 0)
    if (auto parent = MakeDirectoryTree(path.substr(0, separator)); !parent) return parent;
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return tessel::Ok();
  return systemError("cannot create the folder", path);
}

// JoinPath("out", "x") gives "out/x", JoinPath("/", "x") gives "/x", and an empty path gives just
// "x".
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
    // getcwd with a null buffer and size 0 allocates what it needs; it is freed after the join.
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
  // Three bytes of room per input byte plus a little spare; the string is cut to what iconv wrote.
  std::string output(bytes.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  std::size_t inLeft = bytes.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
  ::iconv_close(converter);
  // A bad sequence makes iconv return -1, and a truncated final character leaves bytes in inLeft;
  // either is an error. Empty input converts to an empty string.
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return tessel::newError("not valid CP949 text");
  output.resize(output.size() - outLeft);
  return output;
}

Result<FileTime> LocalTimeToFileTime(const CivilTime& local) {
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0, so year Y becomes Y - 1900 and month 1
  // becomes 0. mktime reads the fields as local time and normalises out-of-range ones, e.g. day 32
  // of the first month becomes day 1 of the second.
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
  // fwrite copies the text as it is, so a '%' in it is never read as a format; the newline is
  // added after it.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void WriteOutputLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

// getpid's pid_t is narrowed to the 32-bit id that callers get.
std::uint32_t ProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace archiver
