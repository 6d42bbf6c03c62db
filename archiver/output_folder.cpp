#include "archiver/output_folder.h"

#include <cstdio>

namespace archiver {

tessel::Result<OutputFolder> OutputFolder::Create(const std::string& path) {
  auto absolute = AbsoluteFolderPath(path);
  if (!absolute) return absolute.error();
  if (auto made = MakeDirectoryTree(*absolute); !made) return made.error();
  return OutputFolder(std::move(*absolute));
}

tessel::Result<std::string> OutputFolder::EnsureFolder(std::span<const std::string> components) {
  std::string key;
  for (const std::string& component : components) key += component + '/';
  // Entries of one folder usually follow each other: skip the system calls then.
  if (key == lastComponents_ && !lastFolder_.empty()) return lastFolder_;
  std::string folder = root_;
  for (const std::string& component : components) {
    folder = JoinPath(folder, component);
    if (auto made = MakeDirectory(folder); !made) return made.error();
  }
  lastComponents_ = std::move(key);
  lastFolder_ = folder;
  return folder;
}

tessel::Result<PendingFile> OutputFolder::CreateTemporary(const std::string& folder) {
  // A name no archive is likely to hold; taken names are skipped.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[48];
    std::snprintf(name, sizeof name, ".7za-%08x-%u.tmp", processId_, ++temporaryCounter_);
    std::string path = JoinPath(folder, name);
    auto file = File::CreateNew(path);
    if (file) return PendingFile{std::move(path), std::move(*file)};
    if (QueryPath(path) == PathKind::Missing) return file.error();
  }
  return tessel::newError("cannot find a free temporary name in the folder");
}

tessel::Result<void> OutputFolder::Commit(PendingFile& pending, const std::string& finalPath) {
  auto closed = pending.file.Close();
  if (closed) closed = MoveReplacing(pending.temporaryPath, finalPath);
  if (!closed) {
    (void)RemoveFile(pending.temporaryPath);
    return closed;
  }
  return tessel::Ok();
}

void OutputFolder::Discard(PendingFile& pending) {
  (void)pending.file.Close();
  (void)RemoveFile(pending.temporaryPath);
}

}  // namespace archiver
