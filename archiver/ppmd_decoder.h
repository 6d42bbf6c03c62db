// ZIP method 98: PPMd variant I revision 1. The entry's data is a two-byte
// header (model order, model memory in MB, restoration method) and the range
// coded symbols, exactly as many as the entry's declared size.
#pragma once

#include <memory>
#include <vector>

#include "archiver/method_decoder.h"

namespace archiver {

namespace ppmd {
class Model;
}

class PpmdDecoder final : public MethodDecoder {
 public:
  PpmdDecoder();
  ~PpmdDecoder() override;
  tessel::Result<void> Decode(const CentralEntry& entry, CompressedInput& input, DecodedOutput& output) override;

 private:
  // Made on the first entry and kept, with its memory, for the later ones.
  std::unique_ptr<ppmd::Model> model_;
  std::vector<unsigned char> window_;
};

// The fields of the two-byte header in front of the range-coded data.
struct PpmdHeader {
  unsigned order = 0;            // 2..16
  std::uint32_t memoryBytes = 0;  // 1..256 MB
  unsigned restoration = 0;      // 0 restart, 1 cut-off
};

// Reads and checks the header word.
tessel::Result<PpmdHeader> ParsePpmdHeader(std::uint16_t word);

}  // namespace archiver
