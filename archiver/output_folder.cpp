/*
 * Creates files only through held folders: EnsureFolder opens and caches one chain below the root,
 * CreateTemporary writes into its last folder or the root, and Commit or Discard end each
 * temporary in the folder that made it.
 */
#include "archiver/output_folder.h"

#include "archiver/temporary_names.h"

namespace archiver {

tessel::Result<OutputFolder> OutputFolder::Create(const std::string& path) {
  auto absolute = AbsoluteFolderPath(path);
  if (!absolute) return absolute.error();
  if (auto made = MakeDirectoryTree(*absolute); !made) return made.error();
  auto held = Folder::OpenRoot(*absolute);
  if (!held) return held.error();
  return OutputFolder(std::move(*absolute), std::move(*held));
}

tessel::Result<std::string> OutputFolder::EnsureFolder(std::span<const std::string> components) {
  std::string key;
  // Each component ends in '/', so {"a","b"} becomes "a/b/"; since lastFolder_ starts empty, even
  // the empty list walks the loop once.
  for (const std::string& component : components) key += component + '/';
  // Entries of one folder usually follow each other: the held chain serves them all.
  if (key == lastComponents_ && !lastFolder_.empty()) return lastFolder_;
  // Each step opened relative to the one held above it, so no link on the way is followed.
  std::vector<std::shared_ptr<const Folder>> chain;
  const Folder* parent = rootFolder_.get();
  for (const std::string& component : components) {
    auto child = parent->OpenChild(component);
    if (!child) return child.error();
    chain.push_back(std::make_shared<const Folder>(std::move(*child)));
    parent = chain.back().get();
  }
  // The cached chain and key change only after every step opened, so a failure leaves the previous
  // chain held and its cache still valid.
  chain_ = std::move(chain);
  lastComponents_ = std::move(key);
  lastFolder_ = parent->Path();
  return lastFolder_;
}

std::shared_ptr<const Folder> OutputFolder::Held(const std::string& folder) const {
  if (folder == root_) return rootFolder_;
  std::shared_ptr<const Folder> held = chain_.empty() ? rootFolder_ : chain_.back();
  return held->Path() == folder ? held : nullptr;
}

tessel::Result<PendingFile> OutputFolder::CreateTemporary(const std::string& folder) {
  std::shared_ptr<const Folder> held = Held(folder);
  if (!held) return tessel::newError("the folder '" + folder + "' was not prepared for writing");
  return CreateTemporary(std::move(held));
}

tessel::Result<PendingFile> OutputFolder::CreateTemporary(std::shared_ptr<const Folder> held) {
  // A name no archive is likely to hold; taken names are skipped.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(processId_, ++temporaryCounter_);
    auto file = held->CreateTemporary(name);
    if (file) return PendingFile{std::move(*file), held, std::move(name)};
    // Only a name that now exists is treated as taken; when the name is still missing, the failure
    // had another cause and is returned at once.
    if (held->Query(name) == PathKind::Missing) return file.error();
  }
  return tessel::newError("cannot find a free temporary name in the folder");
}

tessel::Result<void> OutputFolder::Commit(PendingFile& pending, const std::string& finalPath) {
  // The final name, in the pending file's own held folder.
  const std::string prefix = JoinPath(pending.folder->Path(), "");
  // The final path must be the prefix plus one non-empty name with no separator, so a file lands
  // in the folder whose handle created its temporary.
  if (finalPath.size() <= prefix.size() || finalPath.compare(0, prefix.size(), prefix) != 0 ||
      finalPath.find_first_of("/\\", prefix.size()) != std::string::npos) {
    // Discarded here too, so the temporary is gone on this failure as on a failed CommitTemporary.
    Discard(pending);
    return tessel::newError("'" + finalPath + "' is not in the folder of its temporary file");
  }
  return pending.folder->CommitTemporary(pending.file, pending.temporaryName, finalPath.substr(prefix.size()));
}

void OutputFolder::Discard(PendingFile& pending) { pending.folder->DiscardTemporary(pending.file, pending.temporaryName); }

}  // namespace archiver
