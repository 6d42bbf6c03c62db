#include "archiver/ppmd_decoder.h"

#include <string>

#include "archiver/ppmd_model.h"

namespace archiver {
namespace {

constexpr std::size_t kWindowSize = 1 << 16;

}  // namespace

tessel::Result<PpmdHeader> ParsePpmdHeader(std::uint16_t word) {
  PpmdHeader header;
  header.order = (word & 0x0F) + 1u;
  unsigned megabytes = ((word >> 4) & 0xFF) + 1u;
  header.restoration = word >> 12;
  if (header.order < ppmd::kMinOrder)
    return tessel::newError("its PPMd model order " + std::to_string(header.order) + " is below 2 (damaged data)");
  if (header.restoration == 2)
    return tessel::newError("its PPMd data uses the model-freezing restoration, which ZIP does not allow");
  if (header.restoration > 2)
    return tessel::newError("its PPMd restoration method " + std::to_string(header.restoration) +
                            " is unknown (damaged data)");
  // At most 256 MB by the header's 8 bits, which is the limit itself: kept as a check should either change.
  if (std::uint64_t(megabytes) << 20 > maxDecoderMemory)
    return tessel::newError("its PPMd model of " + std::to_string(megabytes) + " MB is larger than the " +
                            std::to_string(maxDecoderMemory >> 20) + " MB limit");
  header.memoryBytes = megabytes << 20;
  return header;
}

PpmdDecoder::PpmdDecoder() = default;
PpmdDecoder::~PpmdDecoder() = default;

tessel::Result<void> PpmdDecoder::Decode(const CentralEntry&, CompressedInput& input, DecodedOutput& output) {
  std::uint64_t remaining = output.Declared();
  // An empty entry may come with no data at all.
  if (remaining == 0 && input.Remaining() == 0) return tessel::Ok();

  // Step 1: the header, and the model's memory.
  int low = input.Next();
  int high = input.Next();
  if (high < 0) return tessel::newError("its PPMd data ends early (damaged data)");
  auto header = ParsePpmdHeader(static_cast<std::uint16_t>(low | (high << 8)));
  if (!header) return header.error();
  if (!model_) model_ = std::make_unique<ppmd::Model>();
  if (!model_->Prepare(header->memoryBytes))
    return tessel::newError("there is not enough memory for its PPMd model of " +
                            std::to_string(header->memoryBytes >> 20) + " MB");
  if (window_.empty()) window_.resize(kWindowSize);

  // Step 2: the symbols, as many as the entry declares, written out in window-sized chunks.
  ppmd::RangeDecoder coder(input);
  if (!coder.Start()) return tessel::newError("its PPMd data is damaged");
  model_->Start(header->order, static_cast<ppmd::Restoration>(header->restoration));
  while (remaining > 0) {
    std::size_t chunk = remaining < window_.size() ? static_cast<std::size_t>(remaining) : window_.size();
    for (std::size_t i = 0; i < chunk; i++) {
      int symbol = model_->DecodeSymbol(coder);
      if (symbol < 0) {
        if (symbol == ppmd::Model::kEndMark)
          return tessel::newError("its data is smaller than its header says (damaged data)");
        return tessel::newError("its PPMd data is damaged");
      }
      window_[i] = static_cast<unsigned char>(symbol);
    }
    if (coder.Broken()) return tessel::newError("its PPMd data is damaged");
    if (auto written = output.Write(Bytes(window_).first(chunk)); !written) return written;
    remaining -= chunk;
  }
  // Step 3: the coder may look past the data only as far as its own last bytes.
  if (coder.Overrun() > 0) return tessel::newError("its PPMd data ends early (damaged data)");
  return tessel::Ok();
}

}  // namespace archiver
