/*
 * Decodes a raw Deflate or Deflate64 stream block by block into a single window buffer and hands
 * the decoded bytes to a DecodedOutput in chunks. Decode reads each three-bit block header. It
 * then sends the block to storedBlock, to codedBlock with the fixed codes, or to readDynamicCodes
 * followed by codedBlock. Every path writes at window_->position. Window::Flush passes on the
 * pending bytes and slides the last 64 KB down to the front, so match distances can still reach
 * them. The window and the Huffman tables are allocated on the first Decode and reused by later
 * calls on the same decoder.
 */
#include "archiver/deflate64_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace archiver {

namespace {

// The window keeps the last 64 KB (the farthest a Deflate64 distance reaches)
// in front of the bytes not yet handed on, which go out in chunks.
constexpr std::size_t historySize = 65536;
// The number of decoded bytes gathered past the history before a flush hands them on.
constexpr std::size_t chunkSize = 256 * 1024;
// The longest match (3 + 65535), plus room for copying eight bytes at a time.
constexpr std::size_t slack = 65538 + 8;

// Base lengths and extra-bit counts for literal/length symbols 257 to 285, indexed by symbol minus
// 257. The last entry has no extra bits in Deflate, and codedBlock overrides it for Deflate64.
constexpr std::uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Base distances and extra-bit counts for distance codes 0 to 31. Codes 30 and 31 are accepted
// only when the flavor is Deflate64.
constexpr std::uint32_t distanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                            49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                            2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::uint8_t distanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                            7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which the code-length code's lengths are stored.
constexpr std::uint8_t codeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace

// The bytes from pending to position are decoded but not yet written. Everything before pending is
// history that matches may copy from.
struct Deflate64Decoder::Window {
  // The buffer is sized so that one match of up to 65538 bytes, plus an eight-byte overcopy, still
  // fits after Full() last returned false.
  std::vector<unsigned char> bytes = std::vector<unsigned char>(historySize + chunkSize + slack);
  std::size_t position = 0;  // where the next byte goes; everything before it is history or pending
  std::size_t pending = 0;   // the first byte not yet handed on

  // Hands on the pending bytes and keeps the last historySize as history.
  tessel::Result<void> Flush(DecodedOutput& output) {
    // On a write failure the window is left unchanged and the error goes back to the caller.
    if (auto written = output.Write(Bytes(bytes).subspan(pending, position - pending)); !written) return written;
    // The history is moved only once more than 64 KB has built up. Before that point the whole
    // buffer is both history and output already written.
    if (position > historySize) {
      std::memmove(bytes.data(), bytes.data() + position - historySize, historySize);
      position = historySize;
    }
    pending = position;
    return tessel::Ok();
  }
  bool Full() const noexcept { return position >= historySize + chunkSize; }
};

// The fixed literal and distance codes are built once here, while literals, distances and
// codeLengths are rebuilt for each dynamic block. Fixed lengths are 8 bits for 0–143, 9 for
// 144–255, 7 for 256–279 and 8 for 280–287, and all 32 fixed distance codes are 5 bits.
struct Deflate64Decoder::Codes {
  DeflateHuffman fixedLiterals, fixedDistances, literals, distances, codeLengths;
  Codes() {
    std::array<std::uint8_t, 288> lengths{};
    std::fill(lengths.begin(), lengths.begin() + 144, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    std::fill(lengths.begin() + 280, lengths.end(), 8);
    fixedLiterals.Build(lengths, DeflateHuffman::Kind::symbols);
    std::array<std::uint8_t, 32> distanceLengths;
    distanceLengths.fill(5);
    fixedDistances.Build(distanceLengths, DeflateHuffman::Kind::symbols);
  }
};

Deflate64Decoder::Deflate64Decoder(DeflateFlavor flavor) noexcept : flavor_(flavor) {}
Deflate64Decoder::~Deflate64Decoder() = default;

// Counts the window buffer and the Codes object, which are the two heap allocations Decode makes.
std::size_t Deflate64Decoder::MemoryBytes() noexcept { return historySize + chunkSize + slack + sizeof(Codes); }

// For example, damaged("a block of the reserved type 3") in the Deflate64 flavor gives "its
// Deflate64 data is damaged (a block of the reserved type 3)".
tessel::Error Deflate64Decoder::damaged(const char* what) const {
  return tessel::newError(std::string("its ") + (flavor_ == DeflateFlavor::deflate64 ? "Deflate64" : "Deflate") +
                          " data is damaged (" + what + ")");
}

// The entry is not used. The compressed bits come from input and the end of the stream is set by
// the last-block flag. Any bytes left pending are flushed only after that final block.
tessel::Result<void> Deflate64Decoder::Decode(const CentralEntry&, CompressedInput& input, DecodedOutput& output) {
  if (!window_) window_ = std::make_unique<Window>();
  if (!codes_) codes_ = std::make_unique<Codes>();
  // Resetting position stops distances from reaching into the previous entry's bytes, because the
  // check against position rejects them.
  window_->position = window_->pending = 0;
  DeflateBitReader bits(input);
  // One block after the other until the last: a header of three bits, then its data.
  for (bool last = false; !last;) {
    bits.Refill();
    // The first header bit marks the final block, and the next two give the block type.
    last = bits.Bits(1);
    unsigned type = bits.Bits(2);
    tessel::Result<void> block;
    if (type == 0) {
      block = storedBlock(bits, output);
    } else if (type == 1) {
      block = codedBlock(bits, codes_->fixedLiterals, codes_->fixedDistances, output);
    } else if (type == 2) {
      block = readDynamicCodes(bits);
      if (block) block = codedBlock(bits, codes_->literals, codes_->distances, output);
    } else {
      return damaged("a block of the reserved type 3");
    }
    if (!block) return block;
    // Zero bits added past the end of the input can decode as a valid block, so the block is
    // rejected once those bits have been consumed.
    if (bits.Overrun()) return damaged("it ends in the middle of a block");
  }
  return window_->Flush(output);
}

tessel::Result<void> Deflate64Decoder::storedBlock(DeflateBitReader& bits, DecodedOutput& output) {
  // Stored blocks start at a byte boundary. The header holds a 16-bit length and its ones'
  // complement, for example 5 and 0xFFFA.
  bits.AlignToByte();
  unsigned char header[4];
  if (bits.TakeBytes(header, 4) != 4) return damaged("it ends in the middle of a block");
  unsigned length = header[0] | header[1] << 8;
  unsigned complement = header[2] | header[3] << 8;
  if ((length ^ 0xFFFFu) != complement) return damaged("a stored block's length does not match its complement");
  Window& window = *window_;
  while (length > 0) {
    if (window.Full())
      if (auto flushed = window.Flush(output); !flushed) return flushed;
    // Copies at most up to the flush threshold, so a 65535-byte block may be split across several
    // flushes.
    std::size_t room = historySize + chunkSize - window.position;
    std::size_t want = std::min<std::size_t>(length, room);
    std::size_t taken = bits.TakeBytes(window.bytes.data() + window.position, want);
    // Zero bytes taken means the input ended before the stored data did.
    if (taken == 0) return damaged("it ends in the middle of a block");
    window.position += taken;
    length -= static_cast<unsigned>(taken);
  }
  return tessel::Ok();
}

tessel::Result<void> Deflate64Decoder::readDynamicCodes(DeflateBitReader& bits) {
  bits.Refill();
  // A dynamic header gives the literal count as 257 plus 5 bits, the distance count as 1 plus 5
  // bits, and the code-length count as 4 plus 4 bits. Fourteen bits in total fit easily after one
  // Refill.
  unsigned literalCount = bits.Bits(5) + 257;
  unsigned distanceCount = bits.Bits(5) + 1;
  unsigned lengthCodeCount = bits.Bits(4) + 4;
  unsigned distanceLimit = flavor_ == DeflateFlavor::deflate64 ? 32 : 30;
  if (literalCount > 286 || distanceCount > distanceLimit) return damaged("too many length or distance codes");

  // The code-length code, three bits per length in a fixed order.
  std::array<std::uint8_t, 19> codeLengthLengths{};
  // Each three-bit read is preceded by a Refill, because up to 19 × 3 = 57 bits can exceed the 56
  // bits that a single Refill guarantees.
  for (unsigned i = 0; i < lengthCodeCount; ++i) {
    bits.Refill();
    codeLengthLengths[codeLengthOrder[i]] = static_cast<std::uint8_t>(bits.Bits(3));
  }
  if (!codes_->codeLengths.Build(codeLengthLengths, DeflateHuffman::Kind::codeLengths))
    return damaged("an invalid code-length code");

  // The literal/length and distance code lengths, run-length coded as one sequence.
  std::array<std::uint8_t, 286 + 32> lengths{};
  unsigned total = literalCount + distanceCount;
  // Lengths for literal codes and distance codes are read as one run-coded sequence, so a repeat
  // may cross from one group into the other.
  for (unsigned i = 0; i < total;) {
    bits.Refill();
    int symbol = codes_->codeLengths.Decode(bits);
    if (symbol < 0) return damaged("an invalid code length");
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t repeated = 0;
    unsigned count;
    // Symbol 16 repeats the previous length 3–6 times. Symbol 17 writes 3–10 zeros and symbol 18
    // writes 11–138 zeros; for example, symbol 18 with extra bits 0 gives 11 zeros.
    if (symbol == 16) {
      if (i == 0) return damaged("a repeated code length with none before it");
      repeated = lengths[i - 1];
      count = 3 + bits.Bits(2);
    } else if (symbol == 17) {
      count = 3 + bits.Bits(3);
    } else {
      count = 11 + bits.Bits(7);
    }
    if (i + count > total) return damaged("code lengths beyond the codes");
    std::fill_n(lengths.begin() + i, count, repeated);
    i += count;
  }
  if (bits.Overrun()) return damaged("it ends in the middle of a block");
  // Symbol 256 ends a block, so a code without it could never end.
  if (lengths[256] == 0) return damaged("a block without an end code");
  if (!codes_->literals.Build(std::span(lengths).first(literalCount), DeflateHuffman::Kind::symbols))
    return damaged("an invalid literal/length code");
  if (!codes_->distances.Build(std::span(lengths).subspan(literalCount, distanceCount), DeflateHuffman::Kind::symbols))
    return damaged("an invalid distance code");
  return tessel::Ok();
}

tessel::Result<void> Deflate64Decoder::codedBlock(DeflateBitReader& bits, const DeflateHuffman& literals,
                                                  const DeflateHuffman& distances, DecodedOutput& output) {
  Window& window = *window_;
  unsigned char* bytes = window.bytes.data();
  const bool deflate64 = flavor_ == DeflateFlavor::deflate64;
  const unsigned distanceLimit = deflate64 ? 32 : 30;
  for (;;) {
    // Overrun is checked before flushing, so bytes decoded from padding bits past the end are not
    // handed on by this flush.
    if (window.Full()) {
      if (bits.Overrun()) return damaged("it ends in the middle of a block");
      if (auto flushed = window.Flush(output); !flushed) return flushed;
    }
    // One Refill gives 56 bits. A normal symbol needs at most 15 + 5 + 15 + 14 = 49 bits, which
    // fits.
    bits.Refill();
    int symbol = literals.Decode(bits);
    if (symbol < 256) {
      if (symbol < 0) return damaged("an invalid literal/length code");
      bytes[window.position++] = static_cast<unsigned char>(symbol);
      continue;
    }
    if (symbol == 256) return tessel::Ok();
    unsigned code = static_cast<unsigned>(symbol) - 257;
    // The fixed code defines symbols 286 and 287, but they are not valid lengths.
    if (code >= 29) return damaged("an invalid literal/length code");
    std::size_t length;
    // In Deflate64, length symbol 285 carries 16 extra bits, so lengths run from 3 up to 65538.
    // The literal code plus 16 bits can use 31 bits, so the Refill tops up the buffer for the
    // distance code and its up to 14 extra bits.
    if (code == 28 && deflate64) {
      length = 3 + bits.Bits(16);
      bits.Refill();
    } else {
      // For example, symbol 265 is code 8: base 11 plus one extra bit gives a length of 11 or 12.
      length = lengthBase[code] + bits.Bits(lengthExtra[code]);
    }
    int distanceCode = distances.Decode(bits);
    if (distanceCode < 0 || static_cast<unsigned>(distanceCode) >= distanceLimit)
      return damaged("an invalid distance code");
    // For example, distance code 4 gives 5 plus one extra bit, so 5 or 6. Code 31 reaches up to
    // 49153 + 16383 = 65536.
    std::size_t distance = distanceBase[distanceCode] + bits.Bits(distanceExtra[distanceCode]);
    // Position counts every byte still in the window, so after a flush a match can reach back the
    // full 64 KB of history.
    if (distance > window.position) return damaged("a distance back beyond the start of the data");

    // Copy the match: eight bytes at a time where the source lies that far back.
    unsigned char* to = bytes + window.position;
    const unsigned char* from = to - distance;
    unsigned char* end = to + length;
    // When the source is at least eight bytes behind, each eight-byte copy reads only bytes that
    // are already final. The last copy may write up to seven bytes past the end of the match, into
    // the slack, and those bytes are overwritten later.
    if (distance >= 8) {
      do {
        std::memcpy(to, from, 8);
        to += 8;
        from += 8;
      } while (to < end);
    } else if (distance == 1) {
      // A distance of 1 repeats the previous byte, so a single fill is enough.
      std::memset(to, *from, length);
    } else {
      while (to < end) *to++ = *from++;
    }
    window.position += length;
  }
}

}  // namespace archiver
