// Streaming one entry's data out of the archive: the local header, then
// Store, Deflate or another method's decoder (method_decoder.h) through fixed
// buffers into a sink, with the sizes and the CRC-32 checked against the
// central directory.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "archiver/byte_reader.h"
#include "archiver/central_directory.h"
#include "archiver/volume_source.h"
#include "tessel/result.h"

namespace archiver {

class MethodDecoder;

// Receives an entry's decoded bytes in order.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  virtual tessel::Result<void> Write(Bytes bytes) = 0;
};

// Why an entry cannot be decoded at all (encryption, another method), without
// reading its data; success when it can.
tessel::Result<void> CheckDecodable(const CentralEntry& entry);

// Decodes entries one after the other, reusing its buffers and inflate state.
// One thread at a time.
class EntryDecoder {
 public:
  EntryDecoder();
  ~EntryDecoder();
  EntryDecoder(const EntryDecoder&) = delete;
  EntryDecoder& operator=(const EntryDecoder&) = delete;

  // Streams the entry's data into sink. Errors say what went wrong in plain
  // words (damaged data, CRC mismatch, truncated or missing volume); the sink
  // has then received data that must not be kept.
  tessel::Result<void> Decode(VolumeSource& volumes, const CentralEntry& entry, EntrySink& sink);

 private:
  tessel::Result<void> copyStored(class VolumeCursor& cursor, const CentralEntry& entry, EntrySink& sink,
                                  std::uint32_t& crc);
  tessel::Result<void> inflate(class VolumeCursor& cursor, const CentralEntry& entry, EntrySink& sink,
                               std::uint32_t& crc);

  tessel::Result<void> decodeOther(class VolumeCursor& cursor, const CentralEntry& entry, EntrySink& sink,
                                   std::uint32_t& crc);

  struct Inflater;
  std::unique_ptr<Inflater> inflater_;
  std::vector<unsigned char> input_;
  std::vector<unsigned char> output_;
  // The other methods' decoders, made on first use and kept for later entries.
  std::vector<std::pair<std::uint16_t, std::unique_ptr<MethodDecoder>>> decoders_;
};

}  // namespace archiver
