// ZIP method 9, Deflate64: Deflate with a 64 KB window, length code 285
// meaning a length of 3 plus 16 extra bits, and distance codes 30 and 31 (14
// extra bits each). The same decoder reads plain Deflate when asked, which is
// how the tests hold it against zlib.
#pragma once

#include <cstdint>
#include <memory>

#include "archiver/deflate_huffman.h"
#include "archiver/method_decoder.h"

namespace archiver {

enum class DeflateFlavor { deflate, deflate64 };

class Deflate64Decoder final : public MethodDecoder {
 public:
  explicit Deflate64Decoder(DeflateFlavor flavor = DeflateFlavor::deflate64) noexcept;
  ~Deflate64Decoder() override;

  tessel::Result<void> Decode(const CentralEntry& entry, CompressedInput& input, DecodedOutput& output) override;

  // The bytes this decoder holds for its window and codes while decoding.
  static std::size_t MemoryBytes() noexcept;

 private:
  struct Window;
  struct Codes;
  tessel::Result<void> storedBlock(DeflateBitReader& bits, DecodedOutput& output);
  tessel::Result<void> readDynamicCodes(DeflateBitReader& bits);
  tessel::Result<void> codedBlock(DeflateBitReader& bits, const DeflateHuffman& literals,
                                  const DeflateHuffman& distances, DecodedOutput& output);
  tessel::Error damaged(const char* what) const;

  DeflateFlavor flavor_;
  std::unique_ptr<Window> window_;  // made on the first Decode and kept
  std::unique_ptr<Codes> codes_;
};

}  // namespace archiver
