// The LZMA decoder shared by ZIP's LZMA method and the LZMA2 chunks of XZ:
// the probability model, the state machine and the match copying, decoding
// straight into an LzWindow.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "archiver/lz_window.h"
#include "archiver/range_decoder.h"
#include "tessel/result.h"

namespace archiver {

// The literal context and position bits of an LZMA stream.
struct LzmaLiteralBits {
  unsigned lc = 3;  // high bits of the previous byte in the literal context
  unsigned lp = 0;  // low bits of the position in the literal context
  unsigned pb = 2;  // low bits of the position in the match context
};

// Reads the lc/lp/pb byte ((pb * 5 + lp) * 9 + lc); none when out of range.
std::optional<LzmaLiteralBits> ParseLiteralBits(unsigned char byte);

// The window the LZMA decoders allocate for a declared dictionary: at least
// 4 KB, rounded up to 16 bytes, and never more than the entry's whole output.
std::uint64_t WindowSizeFor(std::uint64_t dictionarySize, std::uint64_t outputSize);

// A size in words ("3 GB", "256 MB", "12 KB") for messages.
std::string DescribeSize(std::uint64_t bytes);

class LzmaDecoder {
 public:
  enum class Stop { Limit, EndMarker };

  // Sets lc/lp/pb (the caller resets the state afterwards).
  void SetLiteralBits(LzmaLiteralBits bits);
  // Back to the initial probabilities, state and distances.
  void ResetState();
  // Decodes into the window until `limit` more bytes were produced or an end
  // marker came. The range coder must have been started. Errors name the
  // damage; data that ran out shows as in.Failed().
  tessel::Result<Stop> Decode(RangeCoder& coder, RangeInput& in, LzWindow& window, std::uint64_t limit);
  // Decodes one more symbol, which must be the end marker.
  tessel::Result<void> DecodeEndMarker(RangeCoder& coder, RangeInput& in, LzWindow& window);
  // Position bits continue across LZMA2 chunks; a dictionary reset restarts them.
  void ResetPosition() noexcept { processed_ = 0; }
  void Advance(std::size_t bytes) noexcept { processed_ += static_cast<std::uint32_t>(bytes); }

 private:
  static constexpr unsigned states = 12;
  static constexpr unsigned maxPositionStates = 16;

  struct LengthModel {
    std::uint16_t choice;
    std::uint16_t choice2;
    std::uint16_t low[maxPositionStates][8];
    std::uint16_t mid[maxPositionStates][8];
    std::uint16_t high[256];
  };
  struct Model {
    std::uint16_t isMatch[states * maxPositionStates];
    std::uint16_t isRep[states];
    std::uint16_t isRepG0[states];
    std::uint16_t isRepG1[states];
    std::uint16_t isRepG2[states];
    std::uint16_t isRep0Long[states * maxPositionStates];
    std::uint16_t slot[4][64];
    std::uint16_t special[115];
    std::uint16_t align[16];
    LengthModel length;
    LengthModel repLength;
  };

  static unsigned decodeLength(RangeCoder& coder, RangeInput& in, LengthModel& model, unsigned positionState);
  std::uint32_t decodeDistance(RangeCoder& coder, RangeInput& in, unsigned length);

  LzmaLiteralBits bits_;
  Model model_{};
  std::vector<std::uint16_t> literals_;
  unsigned state_ = 0;
  std::uint32_t reps_[4] = {0, 0, 0, 0};
  std::uint32_t processed_ = 0;
  std::uint32_t pending_ = 0;  // bytes of a match not yet copied when the window filled
};

}  // namespace archiver
