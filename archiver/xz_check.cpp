/*
 * Computes the three XZ block checks: CRC-64 from a table built at compile time, SHA-256 over
 * 64-byte blocks, and CRC-32 through zlib. XzCheck keeps one running value per kind. Start picks
 * the kind and resets them, Update feeds the block's output, and Matches compares the result with
 * the stored bytes.
 */
#include "archiver/xz_check.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace archiver {

namespace {

struct Crc64Table {
  std::uint64_t entries[256];
  constexpr Crc64Table() : entries() {
    for (unsigned i = 0; i < 256; ++i) {
      std::uint64_t value = i;
      // Each entry is the byte value shifted through eight rounds of the reflected CRC, so a whole
      // byte can later be folded in with one lookup.
      for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (value & 1 ? 0xC96C5795D7870F42ull : 0);
      entries[i] = value;
    }
  }
};
constexpr Crc64Table crc64Table;

constexpr std::uint32_t shaRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t rotateRight(std::uint32_t value, unsigned count) {
  return (value >> count) | (value << (32 - count));
}

}  // namespace

std::uint64_t UpdateCrc64(std::uint64_t crc, Bytes bytes) noexcept {
  // The register is inverted on entry and on exit, so 0 starts a CRC and a previous result can be
  // passed back to continue it.
  crc = ~crc;
  for (unsigned char byte : bytes) crc = crc64Table.entries[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void Sha256::Reset() noexcept {
  static constexpr std::uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::copy(std::begin(initial), std::end(initial), state_);
  filled_ = 0;
  length_ = 0;
}

void Sha256::compress(const unsigned char* block) noexcept {
  std::uint32_t w[64];
  // Message words are read big-endian.
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t{block[4 * i]} << 24 | block[4 * i + 1] << 16 | block[4 * i + 2] << 8 | block[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    std::uint32_t s0 = rotateRight(w[i - 15], 7) ^ rotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
    std::uint32_t s1 = rotateRight(w[i - 2], 17) ^ rotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t t1 = h + (rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25)) + ((e & f) ^ (~e & g)) +
                       shaRoundConstants[i] + w[i];
    std::uint32_t t2 = (rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void Sha256::Update(Bytes bytes) noexcept {
  length_ += bytes.size();
  while (!bytes.empty()) {
    // With the buffer empty, whole 64-byte blocks are hashed straight from the input without
    // copying.
    if (filled_ == 0 && bytes.size() >= 64) {
      compress(bytes.data());
      bytes = bytes.subspan(64);
      continue;
    }
    std::size_t count = std::min(bytes.size(), 64 - filled_);
    std::memcpy(block_ + filled_, bytes.data(), count);
    filled_ += count;
    bytes = bytes.subspan(count);
    if (filled_ == 64) {
      compress(block_);
      filled_ = 0;
    }
  }
}

std::array<unsigned char, 32> Sha256::Finish() noexcept {
  // The bit length is taken before the padding below is fed through Update, which adds to length_.
  std::uint64_t bits = length_ * 8;
  unsigned char padding[72] = {0x80};
  // Padding fills a block up to 56 bytes, and 8 length bytes follow. For example, filled_ 10 needs
  // 46 bytes, while filled_ 60 needs 60, so the length lands in the next block.
  std::size_t padLength = (filled_ < 56 ? 56 : 120) - filled_;
  for (int i = 0; i < 8; ++i) padding[padLength + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  Update(Bytes(padding, padLength + 8));
  std::array<unsigned char, 32> digest;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<unsigned char>(state_[i] >> (24 - 8 * j));
  return digest;
}

// Ids come in threes that share a size, doubling per group: 1-3 give 4 bytes, 4-6 give 8, 10-12
// give 32 and 13-15 give 64.
std::size_t XzCheck::StoredSize(unsigned id) noexcept {
  if (id == 0) return 0;
  return std::size_t{4} << ((id + 2) / 3 - 1);
}

void XzCheck::Start(unsigned id) noexcept {
  id_ = id;
  crc32_ = 0;
  crc64_ = 0;
  sha_.Reset();
}

void XzCheck::Update(Bytes bytes) noexcept {
  switch (id_) {
    // zlib's crc32 handles its own inversion, so this running value also starts at 0.
    case Crc32: crc32_ = static_cast<std::uint32_t>(crc32(crc32_, bytes.data(), static_cast<uInt>(bytes.size()))); break;
    case Crc64: crc64_ = UpdateCrc64(crc64_, bytes); break;
    case Sha256Digest: sha_.Update(bytes); break;
    default: break;
  }
}

bool XzCheck::Matches(Bytes stored) noexcept {
  auto littleEndian = [&](std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
      if (stored[i] != static_cast<unsigned char>(value >> (8 * i))) return false;
    return true;
  };
  switch (id_) {
    // No check means nothing is stored, so any block passes.
    case None: return true;
    case Crc32: return littleEndian(crc32_, 4);
    case Crc64: return littleEndian(crc64_, 8);
    case Sha256Digest: {
      // Finish pads and updates the hash state, so a Sha256 check can be compared only once per
      // Start.
      auto digest = sha_.Finish();
      return std::equal(digest.begin(), digest.end(), stored.begin());
    }
    default: return false;
  }
}

}  // namespace archiver
