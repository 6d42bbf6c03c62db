/*
 * Parses the LZMA properties byte, sizes windows, words sizes and holds the LZMA decoding loop.
 * Decode copies the decoder's state into locals and decodes in steps, each ending at the buffer's
 * end or the limit. When the buffer fills, the window is flushed and wraps. The state, including a
 * match left unfinished in pending_, is written back so that the next call (the next LZMA2 chunk)
 * continues. DecodeEndMarker then checks that the one symbol after the limit is the end marker.
 */
#include "archiver/lzma_decoder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace archiver {

namespace {

// When decodeDistance returns all ones, it marks the end of the stream instead of a match.
constexpr std::uint32_t endMarkerDistance = 0xFFFFFFFFu;
// Lengths are offsets from 2: the low tree gives 2..9, the mid tree 10..17 and the high tree
// 18..273.
constexpr unsigned minMatch = 2;

// The state after a literal, a match, a repeated match and a short repeat.
unsigned afterLiteral(unsigned state) { return state < 4 ? 0 : state < 10 ? state - 3 : state - 6; }
// States 0..6 follow a literal. A match moves to 7, or to 10 when the symbol before was already a
// match kind.
unsigned afterMatch(unsigned state) { return state < 7 ? 7 : 10; }
unsigned afterRep(unsigned state) { return state < 7 ? 8 : 11; }
unsigned afterShortRep(unsigned state) { return state < 7 ? 9 : 11; }

// Sets `count` probabilities to the range coder's starting value.
void fill(std::uint16_t* first, std::size_t count) { std::fill(first, first + count, RangeCoder::initialProbability); }

}  // namespace

std::optional<LzmaLiteralBits> ParseLiteralBits(unsigned char byte) {
  // There are 9 * 5 * 5 = 225 combinations; for example, byte 93 gives lc 3, lp 0, pb 2.
  if (byte >= 9 * 5 * 5) return std::nullopt;
  return LzmaLiteralBits{byte % 9u, byte / 9u % 5u, byte / 45u};
}

std::uint64_t WindowSizeFor(std::uint64_t dictionarySize, std::uint64_t outputSize) {
  // For example, a 5000-byte dictionary rounds up to 5008, and any dictionary beyond a 1000-byte
  // entry gives 1000. An empty output still yields 1.
  std::uint64_t dictionary = (std::max<std::uint64_t>(dictionarySize, 4096) + 15) & ~std::uint64_t{15};
  return std::max<std::uint64_t>(std::min(dictionary, outputSize), 1);
}

std::string DescribeSize(std::uint64_t bytes) {
  constexpr std::uint64_t kb = 1024, mb = kb * 1024, gb = mb * 1024;
  // Gigabytes are used only when whole; otherwise megabytes round up, so 3 GB plus 1 byte reads
  // "3073 MB".
  if (bytes >= gb && bytes % gb == 0) return std::to_string(bytes / gb) + " GB";
  if (bytes >= mb) return std::to_string((bytes + mb - 1) / mb) + " MB";
  if (bytes >= kb) return std::to_string((bytes + kb - 1) / kb) + " KB";
  return std::to_string(bytes) + " bytes";
}

void LzmaDecoder::SetLiteralBits(LzmaLiteralBits bits) {
  bits_ = bits;
  // There are 0x300 probabilities for each of the 2^(lc+lp) literal contexts; lc 3 and lp 0 give
  // 6144.
  literals_.resize(std::size_t{0x300} << (bits.lc + bits.lp));
}

void LzmaDecoder::ResetState() {
  fill(reinterpret_cast<std::uint16_t*>(&model_), sizeof(Model) / sizeof(std::uint16_t));  // all of it probabilities
  fill(literals_.data(), literals_.size());
  state_ = 0;
  // The distances restart at 0 and no match is pending. processed_ stays, because position bits
  // restart only through ResetPosition.
  std::fill(std::begin(reps_), std::end(reps_), 0);
  pending_ = 0;
}

[[gnu::always_inline]] inline unsigned LzmaDecoder::decodeLength(RangeCoder& coder, RangeInput& in,
                                                                 LengthModel& model, unsigned positionState) {
  if (coder.Bit(model.choice, in) == 0) return minMatch + coder.Tree(model.low[positionState], 3, in);
  if (coder.Bit(model.choice2, in) == 0) return minMatch + 8 + coder.Tree(model.mid[positionState], 3, in);
  return minMatch + 16 + coder.Tree(model.high, 8, in);
}

[[gnu::always_inline]] inline std::uint32_t LzmaDecoder::decodeDistance(RangeCoder& coder, RangeInput& in,
                                                                        unsigned length) {
  // Lengths 2, 3, 4 and 5-or-more each have their own slot tree.
  unsigned lengthState = std::min(length - minMatch, 3u);
  unsigned slot = coder.Tree(model_.slot[lengthState], 6, in);
  if (slot < 4) return slot;
  // Slots 0..3 are the distance itself. From slot 4 on, the slot gives the top two bits and (slot
  // / 2 - 1) low bits follow; for example, slot 9 gives 24 plus 3 bits.
  unsigned directBits = (slot >> 1) - 1;
  std::uint32_t distance = (2u | (slot & 1u)) << directBits;
  // Below slot 14, the low bits come from reverse trees in `special`. From slot 14 on, all but the
  // lowest four are direct bits, and the last four use the align tree.
  if (slot < 14) return distance + coder.ReverseTree(model_.special + distance - slot, directBits, in);
  distance += coder.Direct(directBits - 4, in) << 4;
  return distance + coder.ReverseTree(model_.align, 4, in);
}

tessel::Result<LzmaDecoder::Stop> LzmaDecoder::Decode(RangeCoder& coderState, RangeInput& in, LzWindow& window,
                                                      std::uint64_t limit) {
  // The loop's state lives in locals, so that the compiler keeps it in registers
  // although the window's bytes may alias anything.
  RangeCoder rc = coderState;
  unsigned char* const dic = window.Data();
  const std::size_t size = window.Size();
  std::size_t pos = window.Position();
  bool full = window.Full();
  unsigned state = state_;
  std::uint32_t rep0 = reps_[0], rep1 = reps_[1], rep2 = reps_[2], rep3 = reps_[3];
  std::uint32_t processed = processed_;
  std::uint32_t pending = pending_;
  const unsigned lc = bits_.lc;
  // With lp 0 the mask is 0, so every position shares one set of literal contexts.
  const std::uint32_t lpMask = (1u << bits_.lp) - 1;
  const std::uint32_t pbMask = (1u << bits_.pb) - 1;
  std::uint16_t* const literals = literals_.data();
  Model& m = model_;
  std::uint64_t remaining = limit;
  Stop stop = Stop::Limit;
  const char* damage = nullptr;

  // Copies up to `length` bytes of the match at rep0, no further than stepEnd; the count copied.
  auto copyMatch = [&](std::uint32_t length, std::size_t stepEnd) -> std::uint32_t {
    // The copy never goes past stepEnd, so it stays inside the buffer; the caller keeps what is
    // left as pending.
    std::size_t count = std::min<std::size_t>(length, stepEnd - pos);
    // The source wraps to the buffer's end when rep0 reaches back past 0; for example, pos 2, rep0
    // 4 and size 100 give 97.
    std::size_t from = pos > rep0 ? pos - rep0 - 1 : pos + size - rep0 - 1;
    unsigned char* to = dic + pos;
    if (from + count <= size) {
      const unsigned char* source = dic + from;
      const std::size_t distance = std::size_t{rep0} + 1;
      if (distance >= count) {
        std::memcpy(to, source, count);  // no overlap: the bytes exist already
      } else if (distance == 1) {
        std::memset(to, *source, count);  // a run of one byte
      } else {
        // Here the source overlaps the destination, so each byte written is read again later,
        // repeating a pattern of `distance` bytes.
        for (std::size_t i = 0; i < count; ++i) to[i] = source[i];
      }
    } else {
      // When the source crosses the buffer's end, the bytes are copied one by one with the index
      // wrapping.
      for (std::size_t i = 0; i < count; ++i) {
        to[i] = dic[from];
        if (++from == size) from = 0;
      }
    }
    pos += count;
    processed += static_cast<std::uint32_t>(count);
    return static_cast<std::uint32_t>(count);
  };

  for (;;) {
    // One step: up to the end of the buffer or of the limit, whichever comes first.
    const std::size_t stepStart = pos;
    // For example, size 100, pos 90 and remaining 30 give a stepEnd of 100; the other 20 follow
    // after the flush wraps pos to 0.
    const std::size_t stepEnd = pos + static_cast<std::size_t>(std::min<std::uint64_t>(remaining, size - pos));
    // A match left unfinished by the previous step or call is finished first.
    if (pending) pending -= copyMatch(pending, stepEnd);
    while (pos < stepEnd && !in.Failed()) {
      const unsigned posState = processed & pbMask;
      if (rc.Bit(m.isMatch[state * maxPositionStates + posState], in) == 0) {
        // This is the previous byte for the literal context; at the start of an empty dictionary
        // it counts as zero.
        unsigned previous = pos > 0 ? dic[pos - 1] : full ? dic[size - 1] : 0;
        std::uint16_t* probs = literals + 0x300 * (((processed & lpMask) << lc) + (previous >> (8 - lc)));
        unsigned symbol = 1;
        if (state < 7) {
          // Eight bits go down a binary tree, with the leading 1 marking the depth. The symbol
          // ends in 0x100..0x1FF, and the cast keeps its low byte.
          do symbol = (symbol << 1) | rc.Bit(probs[symbol], in);
          while (symbol < 0x100);
        } else {
          // After a match the byte at rep0 predicts the literal: its bits choose
          // the probabilities (offset 0x100 or 0x200) until the first bit that
          // differs, after which `offset` is zero and the plain ones are used.
          unsigned matchByte = dic[pos > rep0 ? pos - rep0 - 1 : pos + size - rep0 - 1];
          unsigned offset = 0x100;
          do {
            matchByte <<= 1;
            unsigned matchBit = offset;
            offset &= matchByte;
            unsigned bit = rc.Bit(probs[offset + matchBit + symbol], in);
            symbol = (symbol << 1) | bit;
            offset ^= bit ? 0 : matchBit;
          } while (symbol < 0x100);
        }
        dic[pos++] = static_cast<unsigned char>(symbol);
        ++processed;
        state = afterLiteral(state);
        continue;
      }
      unsigned length;
      if (rc.Bit(m.isRep[state], in) == 0) {
        length = decodeLength(rc, in, m.length, posState);
        state = afterMatch(state);
        std::uint32_t distance = decodeDistance(rc, in, length);
        // The end marker writes no bytes; the caller learns of it through stop.
        if (distance == endMarkerDistance) {
          stop = Stop::EndMarker;
          break;
        }
        rep3 = rep2;
        rep2 = rep1;
        rep1 = rep0;
        rep0 = distance;
      } else {
        if (rc.Bit(m.isRepG0[state], in) == 0) {
          if (rc.Bit(m.isRep0Long[state * maxPositionStates + posState], in) == 0) {
            // A short repeat copies one byte from rep0. Before the buffer wraps, rep0 must point
            // within the pos bytes written so far.
            if (!full && rep0 >= pos) {
              damage = "its LZMA data refers to bytes before its start (damaged data)";
              break;
            }
            state = afterShortRep(state);
            dic[pos] = dic[pos > rep0 ? pos - rep0 - 1 : pos + size - rep0 - 1];
            ++pos;
            ++processed;
            continue;
          }
        } else {
          std::uint32_t distance;
          // The chosen older distance moves to the front, and the ones before it shift back one
          // place.
          if (rc.Bit(m.isRepG1[state], in) == 0) {
            distance = rep1;
          } else {
            if (rc.Bit(m.isRepG2[state], in) == 0) {
              distance = rep2;
            } else {
              distance = rep3;
              rep3 = rep2;
            }
            rep2 = rep1;
          }
          rep1 = rep0;
          rep0 = distance;
        }
        length = decodeLength(rc, in, m.repLength, posState);
        state = afterRep(state);
      }
      // This check applies to new and repeated distances alike. After a wrap, any distance below
      // size reaches history; before a wrap, only distances below pos do.
      if (full ? rep0 >= size : rep0 >= pos) {
        damage = "its LZMA data refers to bytes before its start or beyond its dictionary (damaged data)";
        break;
      }
      // The part that does not fit before stepEnd stays pending for the next step.
      pending = length - copyMatch(length, stepEnd);
    }
    remaining -= pos - stepStart;
    if (damage || stop == Stop::EndMarker || in.Failed()) break;
    // The buffer is full: the flush hands it on and wraps pos to 0, which sets full.
    if (pos == size) {
      window.SetPosition(pos);
      if (auto flushed = window.Flush(); !flushed) {
        coderState = rc;
        return flushed.error();
      }
      pos = window.Position();
      full = window.Full();
    }
    // Reaching the limit with match bytes still owed means the match runs past the declared size.
    if (remaining == 0) {
      if (pending) damage = "its LZMA data has a match running past the end of its data (damaged data)";
      break;
    }
  }

  coderState = rc;
  state_ = state;
  reps_[0] = rep0;
  reps_[1] = rep1;
  reps_[2] = rep2;
  reps_[3] = rep3;
  processed_ = processed;
  pending_ = pending;
  window.SetPosition(pos);
  // On damage, the call returns before flushing, so this step's bytes are not handed to the
  // target.
  if (damage) return tessel::newError(damage);
  // This flushes the last partial step, so the target has every decoded byte when Decode returns.
  if (auto flushed = window.Flush(); !flushed) return flushed.error();
  return stop;
}

tessel::Result<void> LzmaDecoder::DecodeEndMarker(RangeCoder& coder, RangeInput& in, LzWindow&) {
  const unsigned posState = processed_ & ((1u << bits_.pb) - 1);
  // The end marker is a plain match (isMatch 1, isRep 0) whose distance decodes to all ones.
  // Anything else means more data follows the declared size.
  if (coder.Bit(model_.isMatch[state_ * maxPositionStates + posState], in) == 0 ||
      coder.Bit(model_.isRep[state_], in) == 1)
    return tessel::newError("its LZMA data goes on past the size its header declares (damaged data)");
  unsigned length = decodeLength(coder, in, model_.length, posState);
  if (decodeDistance(coder, in, length) != endMarkerDistance)
    return tessel::newError("its LZMA data goes on past the size its header declares (damaged data)");
  return tessel::Ok();
}

}  // namespace archiver
