#include "archiver/bzip2_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "archiver/bzip2_bit_reader.h"
#include "archiver/bzip2_crc.h"
#include "archiver/bzip2_huffman.h"

namespace archiver {

namespace {

constexpr std::uint64_t blockMagic = 0x314159265359;   // the digits of pi
constexpr std::uint64_t streamEndMagic = 0x177245385090;  // the digits of the square root of pi
constexpr std::uint32_t streamSignature = 0x425A68;   // "BZh"
constexpr unsigned maxGroups = 6;
// Enough selectors for the largest block (900,000 symbols and the runs, 50 per selector).
constexpr unsigned maxSelectors = 18002;
constexpr unsigned symbolsPerSelector = 50;
constexpr std::size_t outputChunk = 256 * 1024;

tessel::Error damaged(const std::string& what) { return tessel::newError("its BZip2 data is damaged (" + what + ")"); }

}  // namespace

struct Bzip2Decoder::State {
  std::vector<std::uint32_t> block;  // the block's bytes (low 8 bits), then each one's successor above them
  std::vector<std::uint32_t> back;   // each position's predecessor above its byte
  std::vector<unsigned char> bytes;  // the block in its original order
  std::array<std::uint8_t, maxSelectors> selectors{};
  std::array<Bzip2Huffman, maxGroups> codes;
  std::vector<unsigned char> out = std::vector<unsigned char>(outputChunk + 256);
};

Bzip2Decoder::Bzip2Decoder() noexcept = default;
Bzip2Decoder::~Bzip2Decoder() = default;

std::size_t Bzip2Decoder::MaxMemoryBytes() noexcept { return sizeof(State) + 900000 * (4 + 4 + 1) + outputChunk + 256; }

tessel::Result<void> Bzip2Decoder::Decode(const CentralEntry& entry, CompressedInput& input, DecodedOutput& output) {
  if (!state_) state_ = std::make_unique<State>();
  Bzip2BitReader bits(input);
  // One stream, and any that follow it directly; bytes after the last one are not data.
  do {
    if (auto stream = decodeStream(bits, entry.uncompressedSize, output); !stream) return stream;
    bits.AlignToByte();
  } while (!bits.AtEnd() && bits.Peek(24) == streamSignature);
  return tessel::Ok();
}

tessel::Result<void> Bzip2Decoder::decodeStream(Bzip2BitReader& bits, std::uint64_t declaredSize,
                                                DecodedOutput& output) {
  bits.Refill();
  if (bits.Bits(24) != streamSignature) return damaged("it does not start as a BZip2 stream");
  unsigned level = bits.Bits(8) - '0';
  if (level < 1 || level > 9) return damaged("an invalid block size");
  // A block's bytes before their last run-length coding are at most 5/4 of what they decode to.
  std::uint64_t limit = std::min<std::uint64_t>(level * 100000ull, declaredSize + declaredSize / 4 + 8);
  std::uint32_t blockLimit = static_cast<std::uint32_t>(limit);

  std::uint32_t combined = 0;
  for (std::uint64_t number = 1;; ++number) {
    std::uint64_t magic = std::uint64_t{bits.Bits(24)} << 24 | bits.Bits(24);
    std::uint32_t storedCrc = bits.Bits(32);
    if (bits.Overrun()) return damaged("it ends early");
    if (magic == streamEndMagic) {
      if (storedCrc != combined) return damaged("the stream's combined CRC does not match its blocks");
      return tessel::Ok();
    }
    if (magic != blockMagic) return damaged("block " + std::to_string(number) + " has no block header");
    auto crc = decodeBlock(bits, blockLimit, output);
    if (!crc) return crc.error();
    if (*crc != storedCrc) return damaged("the CRC of block " + std::to_string(number) + " does not match");
    combined = (combined << 1 | combined >> 31) ^ storedCrc;
  }
}

tessel::Result<std::uint32_t> Bzip2Decoder::decodeBlock(Bzip2BitReader& bits, std::uint32_t blockLimit,
                                                        DecodedOutput& output) {
  State& state = *state_;
  if (bits.Bits(1)) return tessel::newError("its BZip2 data has a randomised block, an old form that is not supported");
  std::uint32_t origin = bits.Bits(24);

  // Pass 1: the bytes in use, in two levels of sixteen.
  std::array<std::uint8_t, 256> front{};  // the move-to-front list of the bytes in use
  unsigned inUse = 0;
  std::uint32_t ranges = bits.Bits(16);
  for (unsigned range = 0; range < 16; ++range) {
    if (!(ranges & (0x8000u >> range))) continue;
    std::uint32_t members = bits.Bits(16);
    for (unsigned i = 0; i < 16; ++i)
      if (members & (0x8000u >> i)) front[inUse++] = static_cast<std::uint8_t>(range * 16 + i);
  }
  if (inUse == 0) return damaged("a block uses no bytes");
  unsigned alphabetSize = inUse + 2;
  const int endOfBlock = static_cast<int>(inUse + 1);

  // Pass 2: the number of codes and each group's code, move-to-front coded in unary.
  unsigned groups = bits.Bits(3);
  unsigned selectorCount = bits.Bits(15);
  if (groups < 2 || groups > maxGroups) return damaged("an invalid number of Huffman codes");
  if (selectorCount == 0) return damaged("a block without code selectors");
  std::array<std::uint8_t, maxGroups> groupFront = {0, 1, 2, 3, 4, 5};
  for (unsigned i = 0; i < selectorCount; ++i) {
    unsigned position = 0;
    while (bits.Bits(1)) {
      if (++position >= groups) return damaged("an invalid code selector");
    }
    std::uint8_t group = groupFront[position];
    std::memmove(&groupFront[1], &groupFront[0], position);
    groupFront[0] = group;
    if (i < maxSelectors) state.selectors[i] = group;
    if (bits.Overrun()) return damaged("it ends early");
  }
  unsigned selectorsKept = std::min(selectorCount, maxSelectors);

  // Pass 3: each code's lengths, each the one before it plus or minus steps.
  std::array<std::uint8_t, Bzip2Huffman::maxSymbols> lengths{};
  for (unsigned group = 0; group < groups; ++group) {
    int length = static_cast<int>(bits.Bits(5));
    for (unsigned symbol = 0; symbol < alphabetSize; ++symbol) {
      for (;;) {
        if (length < 1 || length > static_cast<int>(Bzip2Huffman::maxBits)) return damaged("an invalid code length");
        if (!bits.Bits(1)) break;
        length += bits.Bits(1) ? -1 : 1;
      }
      lengths[symbol] = static_cast<std::uint8_t>(length);
    }
    if (bits.Overrun()) return damaged("it ends early");
    if (!state.codes[group].Build(std::span(lengths).first(alphabetSize))) return damaged("an invalid Huffman code");
  }

  // Pass 4: the symbols: runs of the front byte (RUNA, RUNB digits), moves to front, the end.
  if (state.block.size() < blockLimit) state.block.resize(blockLimit);
  std::uint32_t* block = state.block.data();
  std::array<std::uint32_t, 256> counts{};
  std::uint32_t count = 0;
  std::uint64_t run = 0;
  std::uint64_t weight = 1;
  unsigned selector = 0;
  unsigned left = 0;
  const Bzip2Huffman* code = nullptr;
  for (;;) {
    if (left == 0) {
      if (selector >= selectorsKept) return damaged("a block with more symbols than selectors");
      code = &state.codes[state.selectors[selector++]];
      left = symbolsPerSelector;
    }
    --left;
    if (bits.Count() < Bzip2Huffman::maxBits) bits.Refill();
    int symbol = code->Decode(bits);
    if (symbol < 0) return damaged("an invalid Huffman code");
    if (symbol <= 1) {
      if (weight > blockLimit) return damaged("a block larger than its size");
      run += weight << symbol;
      weight <<= 1;
      continue;
    }
    if (run > 0) {
      if (run > blockLimit - count) return damaged("a block larger than its size");
      std::uint8_t byte = front[0];
      counts[byte] += static_cast<std::uint32_t>(run);
      std::fill_n(block + count, run, std::uint32_t{byte});
      count += static_cast<std::uint32_t>(run);
      run = 0;
      weight = 1;
    }
    if (symbol == endOfBlock) break;
    if (count >= blockLimit) return damaged("a block larger than its size");
    unsigned position = static_cast<unsigned>(symbol) - 1;
    std::uint8_t byte = front[position];
    std::memmove(&front[1], &front[0], position);
    front[0] = byte;
    block[count++] = byte;
    ++counts[byte];
  }
  if (bits.Overrun()) return damaged("it ends early");
  if (origin >= count) return damaged("a block's start lies outside it");

  // Pass 5: undo the sorting transform: each position learns its successor in
  // `block` and its predecessor in `back`, each beside its byte.
  if (state.back.size() < blockLimit) {
    state.back.resize(blockLimit);
    state.bytes.resize(blockLimit);
  }
  std::uint32_t* back = state.back.data();
  std::array<std::uint32_t, 256> next{};
  for (unsigned byte = 1; byte < 256; ++byte) next[byte] = next[byte - 1] + counts[byte - 1];
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t byte = block[i] & 0xFF;
    std::uint32_t slot = next[byte]++;
    block[slot] |= i << 8;
    back[i] = slot << 8 | byte;
  }

  // Pass 6: walk the chain from both ends at once (two independent lookups hide
  // each other's wait for memory), the first half forward, the second backward.
  unsigned char* bytes = state.bytes.data();
  std::uint32_t forward = block[origin] >> 8;
  std::uint32_t backward = origin;
  std::uint32_t half = count / 2;
  for (std::uint32_t k = 0; k < half; ++k) {
    std::uint32_t ahead = block[forward];
    std::uint32_t behind = back[backward];
    bytes[k] = static_cast<unsigned char>(ahead);
    bytes[count - 1 - k] = static_cast<unsigned char>(behind);
    forward = ahead >> 8;
    backward = behind >> 8;
  }
  if (count % 2) bytes[half] = static_cast<unsigned char>(block[forward]);

  // Pass 7: undo the first run-length coding (four equal bytes and a count),
  // and hand the bytes on in chunks with their CRC.
  Bzip2Crc crc;
  unsigned char* out = state.out.data();
  std::size_t filled = 0;
  int last = -1;
  unsigned repeats = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    unsigned byte = bytes[i];
    if (repeats == 4) {
      std::memset(out + filled, last, byte);
      filled += byte;
      repeats = 0;
    } else {
      repeats = static_cast<int>(byte) == last ? repeats + 1 : 1;
      last = static_cast<int>(byte);
      out[filled++] = static_cast<unsigned char>(byte);
    }
    if (filled >= outputChunk) {
      crc.Add(out, filled);
      if (auto written = output.Write(Bytes(out, filled)); !written) return written.error();
      filled = 0;
    }
  }
  crc.Add(out, filled);
  if (auto written = output.Write(Bytes(out, filled)); !written) return written.error();
  return crc.Value();
}

}  // namespace archiver
