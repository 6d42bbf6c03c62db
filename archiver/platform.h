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
  // Creates a new file for writing; fails when the path exists already.
  static Result<File> CreateNew(const std::string& path);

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
  std::string path_;  // for error texts
};

// A folder held open while entries are written into it, so that what is made
// in it lands in it even if someone swaps a link into its path meanwhile:
// on POSIX its descriptor, relative to which every file is made (openat with
// O_NOFOLLOW); on Windows a handle opened as itself (FILE_FLAG_OPEN_REPARSE_POINT)
// without delete or write sharing, which keeps the folder from being renamed,
// removed or made into a junction while it is held. Move-only.
class Folder {
 public:
  // Opens an existing folder: the output folder as the command line names it.
  static Result<Folder> OpenRoot(const std::string& path);
  // Creates the folder name in this one if missing and opens it; a link,
  // junction or other reparse point (or a file) of that name is an error.
  Result<Folder> OpenChild(std::string_view name) const;
  // Creates a new file name in this folder; fails when anything, a link
  // included, has that name already.
  Result<File> CreateNewFile(std::string_view name) const;
  // Renames from to to in this folder, replacing a file there (a link there
  // is replaced itself, never followed).
  Result<void> MoveReplacing(std::string_view from, std::string_view to) const;
  // Deletes the file name in this folder.
  Result<void> RemoveFile(std::string_view name) const;

  const std::string& Path() const noexcept { return path_; }

 private:
  NativeHandle handle_;
  std::string path_;
};

enum class PathKind { Missing, File, Directory, Other };

// What, if anything, is at path (symbolic links are not followed).
PathKind QueryPath(const std::string& path);
// Creates one folder; success when a folder (not a link to one) is there already.
Result<void> MakeDirectory(const std::string& path);
// Creates an absolute folder path and any missing folders above it.
Result<void> MakeDirectoryTree(const std::string& path);
// Renames from to to, replacing a file that is there.
Result<void> MoveReplacing(const std::string& from, const std::string& to);
// Deletes a file.
Result<void> RemoveFile(const std::string& path);
// Sets a folder's last-modification time.
Result<void> SetDirectoryTime(const std::string& path, FileTime time);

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
