// Volumes held in memory, for the fuzzer and the unit tests.
#pragma once

#include <vector>

#include "archiver/byte_reader.h"
#include "archiver/volume_source.h"

namespace archiver {

// The given spans are the last volumes of the archive, in order; when the
// archive says it has more volumes, the leading ones are missing.
class MemoryVolumes final : public VolumeSource {
 public:
  explicit MemoryVolumes(std::vector<Bytes> volumes) : volumes_(std::move(volumes)) {}

  std::uint32_t Count() const override { return count_; }
  void SetCount(std::uint32_t count) override { count_ = count; }
  std::string Name(std::uint32_t disk) const override;
  tessel::Result<std::uint64_t> Size(std::uint32_t disk) override;
  tessel::Result<std::size_t> ReadAt(std::uint32_t disk, std::uint64_t offset,
                                     std::span<unsigned char> buffer) override;

 private:
  const Bytes* volume(std::uint32_t disk) const;

  std::vector<Bytes> volumes_;
  std::uint32_t count_ = 1;
};

}  // namespace archiver
