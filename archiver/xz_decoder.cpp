/*
 * Decodes the XZ container around LZMA2 data. Decode loops over concatenated streams and the zero
 * padding between them. decodeStream checks each stream's header, runs decodeBlock per block, then
 * verifies the index and footer. decodeBlock parses a block header, has lzma2_ fill window_, and
 * checks the padding, the sizes and the integrity check. Output flows through the window's target,
 * which feeds check_ and counts blockOutput_, and each block adds its size pair to the records_
 * hash for the later comparison with the index.
 */
#include "archiver/xz_decoder.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace archiver {

namespace {

constexpr unsigned char headerMagic[6] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr unsigned char footerMagic[2] = {'Y', 'Z'};
constexpr std::uint64_t lzma2FilterId = 0x21;
// Nine seven-bit groups hold 63 bits, so this is the largest value a VLI can carry.
constexpr std::uint64_t vliMax = ~std::uint64_t{0} >> 1;

tessel::Error damaged(const std::string& what) { return tessel::newError("its XZ data is damaged (" + what + ")"); }
tessel::Error endsEarly() { return tessel::newError("its XZ data ends early (damaged data)"); }

// Passing an earlier result as crc continues it over more bytes.
std::uint32_t crc32Of(Bytes bytes, std::uint32_t crc = 0) {
  return static_cast<std::uint32_t>(crc32(crc, bytes.data(), static_cast<uInt>(bytes.size())));
}
// The top byte is widened first, so shifting it by 24 stays within unsigned range.
std::uint32_t readLe32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
}

// The name of a filter this program does not decode, for the refusal.
std::string filterName(std::uint64_t id) {
  switch (id) {
    case 0x03: return "the delta filter";
    case 0x04: return "the x86 BCJ filter";
    case 0x05: return "the PowerPC BCJ filter";
    case 0x06: return "the IA-64 BCJ filter";
    case 0x07: return "the ARM BCJ filter";
    case 0x08: return "the ARM-Thumb BCJ filter";
    case 0x09: return "the SPARC BCJ filter";
    case 0x0A: return "the ARM64 BCJ filter";
    case 0x0B: return "the RISC-V BCJ filter";
    default: return "the unknown filter " + std::to_string(id);
  }
}

// Reads `count` bytes; false when the data ends first.
bool readExactly(CompressedInput& input, unsigned char* to, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    int byte = input.Next();
    if (byte < 0) return false;
    to[i] = static_cast<unsigned char>(byte);
  }
  return true;
}

// Variable-length integers (7 bits a byte, at most 9 bytes, no needless zero byte),
// read from a block header held in memory.
class VliReader {
 public:
  explicit VliReader(Bytes bytes) : bytes_(bytes) {}
  // Lower groups come first: bytes 0x80 0x01 give 128, while 0x80 0x00 is refused because the
  // final zero byte adds nothing.
  std::optional<std::uint64_t> Next() {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < 9; ++i) {
      if (position_ == bytes_.size()) return std::nullopt;
      unsigned char byte = bytes_[position_++];
      value |= std::uint64_t{byte & 0x7Fu} << (7 * i);
      if (!(byte & 0x80)) {
        if (byte == 0 && i > 0) return std::nullopt;
        return value;
      }
    }
    // Nine bytes that all carry the continuation bit would exceed 63 bits.
    return std::nullopt;
  }
  Bytes Rest() const { return bytes_.subspan(position_); }
  void Skip(std::size_t count) { position_ += count; }

 private:
  Bytes bytes_;
  std::size_t position_ = 0;
};

// The same integers read from the stream (the index), with a running CRC-32.
class IndexReader {
 public:
  explicit IndexReader(CompressedInput& input) : input_(input) {}
  bool Byte(unsigned char& byte) {
    int next = input_.Next();
    if (next < 0) return false;
    byte = static_cast<unsigned char>(next);
    Count(byte);
    return true;
  }
  // Counts a byte read by someone else (the indicator).
  void Count(unsigned char byte) {
    // The CRC advances one byte at a time, so it covers exactly the bytes the index consumed.
    crc_ = crc32Of(Bytes(&byte, 1), crc_);
    ++size_;
  }
  // The next number, or why there is none.
  tessel::Result<std::uint64_t> Vli() {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < 9; ++i) {
      unsigned char byte;
      if (!Byte(byte)) return endsEarly();
      value |= std::uint64_t{byte & 0x7Fu} << (7 * i);
      if (!(byte & 0x80)) {
        if (byte == 0 && i > 0) return damaged("a badly encoded number in its index");
        return value;
      }
    }
    return damaged("a badly encoded number in its index");
  }
  std::uint32_t Crc() const { return crc_; }
  std::uint64_t Size() const { return size_; }

 private:
  CompressedInput& input_;
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
};

// Hashing each block's two sizes as fixed 16-byte records lets the index be checked against any
// number of blocks with one digest instead of a stored list.
void addRecord(Sha256& hash, std::uint64_t unpadded, std::uint64_t uncompressed) {
  unsigned char record[16];
  for (int i = 0; i < 8; ++i) {
    record[i] = static_cast<unsigned char>(unpadded >> (8 * i));
    record[8 + i] = static_cast<unsigned char>(uncompressed >> (8 * i));
  }
  hash.Update(Bytes(record, sizeof record));
}

}  // namespace

tessel::Result<void> XzDecoder::Decode(const CentralEntry& entry, CompressedInput& input, DecodedOutput& output) {
  // Every byte the window releases updates the block check and the block's output count before
  // reaching the caller.
  window_.SetTarget([this, &output](Bytes bytes) {
    check_.Update(bytes);
    blockOutput_ += bytes.size();
    return output.Write(bytes);
  });
  // Pass: the first stream, then stream padding (groups of four zero bytes) and further streams.
  int first = input.Next();
  if (first < 0) return endsEarly();
  for (;;) {
    if (auto stream = decodeStream(first, input, entry.uncompressedSize); !stream) return stream;
    std::uint64_t padding = 0;
    while ((first = input.Next()) == 0) ++padding;
    // For example, four zeros and then the end are accepted, but three zeros are refused.
    if (padding % 4 != 0) return damaged("its stream padding is not a multiple of four bytes");
    if (first < 0) return tessel::Ok();
  }
}

tessel::Result<void> XzDecoder::decodeStream(int firstByte, CompressedInput& input, std::uint64_t outputSize) {
  // Pass: the stream header (magic, flags, their CRC-32).
  unsigned char header[12];
  header[0] = static_cast<unsigned char>(firstByte);
  if (!readExactly(input, header + 1, sizeof header - 1)) return endsEarly();
  if (std::memcmp(header, headerMagic, sizeof headerMagic) != 0) return damaged("no XZ stream header");
  // The CRC covers only the two flag bytes at 6..7 and is stored at 8..11.
  if (crc32Of(Bytes(header + 6, 2)) != readLe32(header + 8)) return damaged("its stream header's CRC does not match");
  // The first flag byte must be zero and the second may hold only a check id of 0..15; valid ids
  // that cannot be verified are refused next.
  if (header[6] != 0 || header[7] > 0x0F) return tessel::newError("its XZ data uses stream flags this program does not know");
  const unsigned checkId = header[7];
  if (!XzCheck::Known(checkId))
    return tessel::newError("its XZ data uses check type " + std::to_string(checkId) +
                            ", which this program cannot decode");

  // Pass: the blocks, up to the index indicator.
  records_.Reset();
  blocks_ = 0;
  int sizeByte;
  // A nonzero byte is a block header's size byte; zero is the index indicator that ends the
  // blocks.
  while ((sizeByte = input.Next()) > 0)
    if (auto block = decodeBlock(sizeByte, checkId, input, outputSize); !block) return block;
  if (sizeByte < 0) return endsEarly();

  // Pass: the index, which must list exactly the blocks decoded.
  IndexReader index(input);
  // The indicator belongs to the index, so it counts toward the index's CRC and size.
  index.Count(0x00);  // the indicator, already read
  unsigned char byte = 0;
  auto count = index.Vli();
  if (!count) return count.error();
  if (*count != blocks_) return damaged("its index does not list its blocks");
  Sha256 listed;
  for (std::uint64_t i = 0; i < *count; ++i) {
    auto unpadded = index.Vli();
    if (!unpadded) return unpadded.error();
    auto uncompressed = index.Vli();
    if (!uncompressed) return uncompressed.error();
    addRecord(listed, *unpadded, *uncompressed);
  }
  // Equal digests mean the index lists the same size pairs, in the same order, as the blocks
  // decoded.
  if (listed.Finish() != records_.Finish()) return damaged("its index does not list its blocks");
  // The index, indicator included, is padded with zeros to a multiple of four bytes.
  while (index.Size() % 4 != 0) {
    if (!index.Byte(byte)) return endsEarly();
    if (byte != 0) return damaged("its index padding is not zero");
  }
  std::uint32_t indexCrc = index.Crc();
  // The size compared with the footer includes the four CRC bytes.
  std::uint64_t indexSize = index.Size() + 4;
  unsigned char stored[4];
  if (!readExactly(input, stored, 4)) return endsEarly();
  if (readLe32(stored) != indexCrc) return damaged("its index's CRC does not match");

  // Pass: the stream footer (CRC-32, the index size, the same flags, magic).
  unsigned char footer[12];
  if (!readExactly(input, footer, sizeof footer)) return endsEarly();
  if (std::memcmp(footer + 10, footerMagic, 2) != 0) return damaged("no XZ stream footer");
  // Here the CRC comes first and covers the four size bytes and two flag bytes after it.
  if (crc32Of(Bytes(footer + 4, 6)) != readLe32(footer)) return damaged("its stream footer's CRC does not match");
  if (footer[8] != header[6] || footer[9] != header[7]) return damaged("its stream footer's flags differ from its header's");
  // The footer stores the index size in units of four, minus one: a 16-byte index is stored as 3.
  if ((std::uint64_t{readLe32(footer + 4)} + 1) * 4 != indexSize) return damaged("its stream footer gives a wrong index size");
  return tessel::Ok();
}

tessel::Result<void> XzDecoder::decodeBlock(int sizeByte, unsigned checkId, CompressedInput& input,
                                            std::uint64_t outputSize) {
  // Pass: the block header, whole in memory, with its CRC-32.
  std::size_t headerSize = (static_cast<std::size_t>(sizeByte) + 1) * 4;
  unsigned char header[1024];
  header[0] = static_cast<unsigned char>(sizeByte);
  if (!readExactly(input, header + 1, headerSize - 1)) return endsEarly();
  if (crc32Of(Bytes(header, headerSize - 4)) != readLe32(header + headerSize - 4))
    return damaged("a block header's CRC does not match");
  const unsigned flags = header[1];
  // This decoder gives these bits no meaning, so any set bit refuses the data.
  if (flags & 0x3C) return tessel::newError("its XZ data uses block flags this program does not know");
  // The fields start after the size and flag bytes and stop before the four CRC bytes.
  VliReader fields(Bytes(header + 2, headerSize - 6));
  std::optional<std::uint64_t> declaredCompressed, declaredUncompressed;
  if (flags & 0x40) {
    declaredCompressed = fields.Next();
    if (!declaredCompressed || *declaredCompressed == 0) return damaged("a block header's compressed size is invalid");
  }
  if (flags & 0x80) {
    declaredUncompressed = fields.Next();
    if (!declaredUncompressed) return damaged("a block header's uncompressed size is invalid");
  }

  // Pass: the filter chain, which must be LZMA2 alone.
  const unsigned filters = (flags & 3) + 1;
  std::optional<std::uint32_t> dictionary;
  for (unsigned i = 0; i < filters; ++i) {
    auto id = fields.Next();
    auto propertiesSize = id ? fields.Next() : std::nullopt;
    // The properties must fit in what is left of the header before any id is compared.
    if (!id || !propertiesSize || *propertiesSize > fields.Rest().size() || *id > vliMax)
      return damaged("a block header's filter list is invalid");
    Bytes properties = fields.Rest().first(static_cast<std::size_t>(*propertiesSize));
    fields.Skip(properties.size());
    if (*id != lzma2FilterId)
      return tessel::newError("its XZ data uses " + filterName(*id) + ", which this program cannot decode");
    // A non-LZMA2 filter is already refused above, so only a chain of LZMA2 alone gets through.
    if (i + 1 != filters) return damaged("LZMA2 is not the last filter");
    if (properties.size() != 1 || !(dictionary = Lzma2DictionarySize(properties[0])))
      return damaged("invalid LZMA2 properties");
  }
  // What follows the filters, up to the CRC, must be zero padding.
  for (unsigned char padding : fields.Rest())
    if (padding != 0) return damaged("a block header's padding is not zero");

  // Pass: the LZMA2 data into a window no larger than the entry needs.
  std::uint64_t windowSize = WindowSizeFor(*dictionary, outputSize);
  if (windowSize > maxDecoderMemory)
    return tessel::newError("its XZ dictionary of " + DescribeSize(windowSize) + " is larger than the " +
                            DescribeSize(maxDecoderMemory) + " limit");
  window_.Allocate(static_cast<std::size_t>(windowSize));
  check_.Start(checkId);
  blockOutput_ = 0;
  // The drop in Remaining gives the number of compressed bytes the LZMA2 data used.
  std::uint64_t before = input.Remaining();
  if (auto decoded = lzma2_.Decode(input, window_); !decoded) return decoded;
  std::uint64_t compressed = before - input.Remaining();
  // The sizes a block header declares are optional, but when present they must match exactly.
  if ((declaredCompressed && *declaredCompressed != compressed) ||
      (declaredUncompressed && *declaredUncompressed != blockOutput_))
    return damaged("a block's sizes differ from its header's");

  // Pass: block padding, then the check of the block's output.
  for (std::uint64_t i = compressed; i % 4 != 0; ++i) {
    int padding = input.Next();
    if (padding < 0) return endsEarly();
    if (padding != 0) return damaged("a block's padding is not zero");
  }
  // 64 bytes hold the largest stored check, that of ids 13..15.
  unsigned char stored[64];
  std::size_t checkSize = XzCheck::StoredSize(checkId);
  if (!readExactly(input, stored, checkSize)) return endsEarly();
  if (!check_.Matches(Bytes(stored, checkSize))) return damaged("a block's check does not match its data");
  // The unpadded size leaves out block padding, matching what the index records.
  std::uint64_t unpadded = headerSize + compressed + checkSize;
  addRecord(records_, unpadded, blockOutput_);
  ++blocks_;
  return tessel::Ok();
}

}  // namespace archiver
