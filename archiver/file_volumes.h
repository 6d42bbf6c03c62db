// The volumes of an archive on disk: the ".zip" the user named and the
// ".z01", ".z02", ... beside it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "archiver/platform.h"
#include "archiver/volume_source.h"

namespace archiver {

// The file name of volume `disk` of `count`, given the last volume's path:
// the path itself for the last, else its extension replaced by ".z01",
// ".z02", ... (".z100" after ".z99"; upper case when the extension is).
std::string SplitVolumePath(const std::string& lastVolumePath, std::uint32_t disk, std::uint32_t count);

// Opens volumes on first use and keeps a few open (reads move through the
// volumes in order, so a small cache suffices). One thread at a time.
class FileVolumes final : public VolumeSource {
 public:
  explicit FileVolumes(std::string lastVolumePath) : lastVolumePath_(std::move(lastVolumePath)) {}

  std::uint32_t Count() const override { return count_; }
  void SetCount(std::uint32_t count) override;
  std::string Name(std::uint32_t disk) const override;
  tessel::Result<std::uint64_t> Size(std::uint32_t disk) override;
  tessel::Result<std::size_t> ReadAt(std::uint32_t disk, std::uint64_t offset,
                                     std::span<unsigned char> buffer) override;

 private:
  struct OpenVolume {
    std::uint32_t disk = 0;
    File file;
    std::uint64_t size = 0;
    std::uint64_t lastUse = 0;
  };
  tessel::Result<OpenVolume*> open(std::uint32_t disk);

  std::string lastVolumePath_;
  std::uint32_t count_ = 1;
  std::array<std::optional<OpenVolume>, 4> open_;
  std::uint64_t useCounter_ = 0;
};

}  // namespace archiver
