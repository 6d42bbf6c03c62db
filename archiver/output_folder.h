// The output folder: creating the folders of entries inside it and writing
// each file under a temporary name that is renamed into place only once the
// file is complete and checked.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archiver/platform.h"
#include "tessel/result.h"

namespace archiver {

// A file being written under a temporary name (or none, see
// Folder::CreateTemporary) in its final folder, which stays held until the
// file is committed or discarded.
struct PendingFile {
  File file;
  std::shared_ptr<const Folder> folder;
  std::string temporaryName;
};

// One thread at a time, but for Commit and Discard: they change nothing in
// the object, so the extraction's workers call them side by side.
class OutputFolder {
 public:
  // Resolves the folder given on the command line and creates it (and its parents).
  static tessel::Result<OutputFolder> Create(const std::string& path);

  const std::string& Root() const noexcept { return root_; }
  // The output folder itself, held.
  const Folder& RootFolder() const noexcept { return *rootFolder_; }
  // Creates the folders root/components[0]/.../components[n-1] as needed and
  // returns the path of the last; an existing file (or link) in the way is an
  // error. The folders stay held until another chain is asked for.
  tessel::Result<std::string> EnsureFolder(std::span<const std::string> components);
  // The held folder EnsureFolder returned last (or the root) when its path is
  // folder, else none. A file task keeps it, so that the folder stays held
  // (and is written through that handle) after other chains were asked for.
  std::shared_ptr<const Folder> Held(const std::string& folder) const;
  // Creates a new, empty file with a name of its own in folder, which is the
  // folder EnsureFolder returned last (or the root).
  tessel::Result<PendingFile> CreateTemporary(const std::string& folder);
  // Creates a new, empty file with a name of its own in a folder Held gave.
  tessel::Result<PendingFile> CreateTemporary(std::shared_ptr<const Folder> held);
  // Makes the pending file the file finalPath, replacing a file there, and
  // closes it; on failure the temporary file is gone.
  tessel::Result<void> Commit(PendingFile& pending, const std::string& finalPath);
  // Closes the pending file and lets it go.
  void Discard(PendingFile& pending);

 private:
  OutputFolder(std::string root, Folder held)
      : root_(std::move(root)), rootFolder_(std::make_shared<const Folder>(std::move(held))), processId_(ProcessId()) {}

  std::string root_;
  std::shared_ptr<const Folder> rootFolder_;
  std::vector<std::shared_ptr<const Folder>> chain_;  // the folders of lastFolder_ below the root, held
  std::string lastFolder_;      // the folder EnsureFolder returned last ...
  std::string lastComponents_;  // ... for these components, joined with '/'
  std::uint32_t processId_;  // in temporary names, so that two runs never share one
  std::uint32_t temporaryCounter_ = 0;
};

}  // namespace archiver
