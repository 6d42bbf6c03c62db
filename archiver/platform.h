// The file-system, code-page and console layer: the only code of the archiver
// that differs between Windows (platform_windows.cpp) and POSIX
// (platform_posix.cpp). Paths are UTF-8 everywhere above this layer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/file_time.h"
#include "archiver/native_handle.h"
#include "tessel/result.h"

namespace archiver {

using tessel::Result;

// One open file, closed when destroyed. Move-only; not shared between threads.
class File {
 public:
  // Opens an existing file for reading.
  static Result<File> OpenRead(const std::string& path);

  bool IsOpen() const noexcept;
  // The file's size in bytes.
  Result<std::uint64_t> Size() const;
  // Reads up to buffer.size() bytes at offset; fewer only at the end of the file.
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<unsigned char> buffer) const;
  // Appends all of data at the current position.
  Result<void> Write(std::span<const unsigned char> data);
  // Sets the last-modification time (after the last write).
  Result<void> SetModificationTime(FileTime time);
  // Closes the file, reporting a failure to flush it.
  Result<void> Close();

 private:
  friend class Folder;
  NativeHandle handle_;
  std::string path_;     // for error texts
  bool unnamed_ = false;  // POSIX: a temporary made without a name (O_TMPFILE)
};

enum class PathKind { Missing, File, Directory, Other };

// One name in a folder and what it is (a link, junction or other reparse point is Other).
struct FolderEntry {
  std::string name;
  PathKind kind = PathKind::Other;
};

// A folder held open while entries are written into it, relative to which
// every file and folder in it is made, opened, renamed and deleted, so that
// what is made in it lands in it even if someone swaps a link into its path
// meanwhile: on POSIX its descriptor (openat and the other *at calls, links
// never followed); on Windows its handle, as the RootDirectory of NtCreateFile
// and of renames, without delete sharing (it cannot be renamed or removed
// while held). No path string is resolved again after the root. Move-only.
class Folder {
 public:
  // Opens the output folder once, as the command line names it (an absolute
  // path of AbsoluteFolderPath). On Windows a folder whose final path differs
  // from path (a link or junction on the way) is refused.
  static Result<Folder> OpenRoot(const std::string& path);
  // Creates the folder name in this one if missing and opens it; a link,
  // junction or other reparse point (or a file) of that name is an error.
  Result<Folder> OpenChild(std::string_view name) const;
  // Opens the existing folder name in this one; a link, a file or nothing of
  // that name is an error.
  Result<Folder> OpenExistingChild(std::string_view name) const;
  // Creates a new file name in this folder that the system removes when it is
  // closed or the process ends, unless CommitTemporary made it a file first
  // (Windows: the delete disposition set at creation; POSIX: an unnamed file
  // where the system has them, else the file name). Fails when anything, a
  // link included, has that name already.
  Result<File> CreateTemporary(std::string_view name) const;
  // Makes the temporary file (created as name) the file to in this folder,
  // replacing a file there (a link there is replaced itself, never followed),
  // and closes it. On failure the temporary is gone.
  Result<void> CommitTemporary(File& file, std::string_view name, std::string_view to) const;
  // Closes a temporary file (created as name) and removes it.
  void DiscardTemporary(File& file, std::string_view name) const;
  // Deletes name in this folder when it is a plain file (true); a link,
  // folder or anything else of that name is kept (false).
  Result<bool> RemovePlainFile(std::string_view name) const;
  // What, if anything, is name in this folder (links are not followed).
  PathKind Query(std::string_view name) const;
  // The names in this folder.
  Result<std::vector<FolderEntry>> List() const;
  // Sets this folder's last-modification time.
  Result<void> SetModificationTime(FileTime time) const;
  // The bytes this process may still write on the folder's volume.
  Result<std::uint64_t> FreeSpace() const;

  const std::string& Path() const noexcept { return path_; }

 private:
  NativeHandle handle_;
  std::string path_;
};

// What, if anything, is at path (symbolic links are not followed).
PathKind QueryPath(const std::string& path);
// Creates an absolute folder path and any missing folders above it.
Result<void> MakeDirectoryTree(const std::string& path);

// path joined with one more component, with the platform's separator.
std::string JoinPath(const std::string& path, std::string_view component);
// The absolute form of a folder path given on the command line, in the form
// the other calls of this layer take (on Windows a \\?\ path, so that long
// names work and no further normalisation happens).
Result<std::string> AbsoluteFolderPath(const std::string& path);

// The system's OEM code page decoded to UTF-8 (CP_OEMCP on Windows; CP949 on
// POSIX, where no OEM code page exists and Korean archives are the ones that
// matter to this program). Bytes that are not valid in the code page are an error.
Result<std::string> OemToUtf8(std::span<const unsigned char> bytes);
// The wall-clock time of the local time zone converted to a file time.
Result<FileTime> LocalTimeToFileTime(const CivilTime& local);

// Writes one line of text to standard error (UTF-8 text; a Windows console
// shows it in Unicode) or standard output.
void WriteErrorLine(std::string_view text);
void WriteOutputLine(std::string_view text);

// A number that differs between concurrently running processes, for temporary names.
std::uint32_t ProcessId();

#ifdef _WIN32
// A UTF-16 text of the system (a command-line argument) as UTF-8.
std::string WideToUtf8(std::wstring_view text);
// Restricts the library search of this process to System32, so that a DLL
// planted beside the archiver (in the temporary folder) is never loaded.
// Called first thing; a system without the restriction keeps its defaults.
void RestrictLibrarySearch();
#endif

}  // namespace archiver
