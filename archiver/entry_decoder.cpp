/*
 * Decodes one archive entry into an EntrySink and verifies it against the central directory's
 * CRC-32 and sizes. CheckDecodable rejects entries marked as damaged, encrypted entries,
 * unsupported methods and inconsistent stored sizes. Decode then reads the local header through a
 * VolumeCursor, which can cross volume boundaries, and skips the name and extra field. Stored data
 * is copied, method 8 goes through zlib's raw inflate, and any other method goes to a
 * MethodDecoder that is cached per method. The two 256 KB buffers, the zlib stream and the cached
 * decoders persist across Decode calls on one EntryDecoder.
 */
#include "archiver/entry_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <string>

#include "archiver/method_decoder.h"
#include "archiver/volume_cursor.h"

namespace archiver {

namespace {

// The local header's fixed part is 30 bytes, and this signature starts it. The name and extra
// field follow it.
constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::size_t localHeaderSize = 30;
// Large enough that system calls and zlib's per-call overhead vanish, small
// enough to stay in the processor's caches.
constexpr std::size_t bufferSize = 256 * 1024;

// Used only to name the method in the "not supported" error message.
std::string methodName(std::uint16_t method) {
  switch (method) {
    case 1: return "Shrink";
    case 6: return "Implode";
    case 9: return "Deflate64";
    case 12: return "BZip2";
    case 14: return "LZMA";
    case 93: return "Zstandard";
    case 95: return "XZ";
    case 98: return "PPMd";
    case 99: return "AES encryption";
    default: return "unknown";
  }
}

// Extends a running CRC-32 with zlib's crc32, starting from 0. Chunks never exceed the 256 KB
// buffers, so the uInt cast does not truncate.
std::uint32_t updateCrc(std::uint32_t crc, Bytes bytes) {
  return static_cast<std::uint32_t>(crc32(crc, bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace

tessel::Result<void> CheckDecodable(const CentralEntry& entry) {
  if (entry.damage) return entry.damage;
  // Method 99 counts as encrypted, as does the entry's own encryption flag.
  if (entry.IsEncrypted() || entry.method == 99) return tessel::newError("it is encrypted, which is not supported");
  // Store and Deflate are handled directly. Any other method is supported only if
  // MakeMethodDecoder returns a decoder for it.
  if (entry.method != storeMethod && entry.method != deflateMethod && !MakeMethodDecoder(entry.method))
    return tessel::newError("its compression method " + std::to_string(entry.method) + " (" +
                            methodName(entry.method) + ") is not supported");
  if (entry.method == storeMethod && entry.compressedSize != entry.uncompressedSize)
    return tessel::newError("it is stored, but its sizes differ (damaged header)");
  return tessel::Ok();
}

struct EntryDecoder::Inflater {
  z_stream stream{};
  bool ready = false;
  // A negative window-bits value tells zlib to read raw deflate with no header or checksum. If
  // initialization fails, ready stays false and inflate() throws bad_alloc.
  Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }  // raw deflate, no zlib wrapper
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
};

EntryDecoder::EntryDecoder()
    : inflater_(std::make_unique<Inflater>()), input_(bufferSize), output_(bufferSize) {}

EntryDecoder::~EntryDecoder() = default;

tessel::Result<void> EntryDecoder::Decode(VolumeSource& volumes, const CentralEntry& entry, EntrySink& sink) {
  if (auto decodable = CheckDecodable(entry); !decodable) return decodable;
  // diskStart counts from 0, but the message reports it counting from 1.
  if (entry.diskStart >= volumes.Count())
    return tessel::newError("its header names volume " + std::to_string(entry.diskStart + 1) + ", but the archive has " +
                            std::to_string(volumes.Count()));

  // Pass 1: find the data behind the local header.
  VolumeCursor cursor(volumes, entry.diskStart, entry.localHeaderOffset);
  unsigned char header[localHeaderSize];
  if (auto read = cursor.ReadExact(header); !read) return read;
  ByteReader fields(header);
  if (fields.U32() != localSignature)
    return tessel::newError("its local header is missing at offset " + std::to_string(entry.localHeaderOffset) +
                            " of volume '" + volumes.Name(entry.diskStart) + "' (damaged archive)");
  // Skips the version, flags, method, time, date, CRC and both sizes, so the name length at offset
  // 26 is read next. This code relies on the central directory's sizes and CRC rather than the
  // local header's.
  fields.Skip(22);
  std::uint16_t nameLength = fields.U16();
  std::uint16_t extraLength = fields.U16();
  // The local header's own name and extra lengths are used, since they may differ from the central
  // directory's.
  if (auto skipped = cursor.Skip(std::uint64_t{nameLength} + extraLength); !skipped) return skipped;

  // Pass 2: decode into the sink, computing the CRC on the way.
  std::uint32_t crc = 0;
  auto decoded = entry.method == storeMethod     ? copyStored(cursor, entry, sink, crc)
                 : entry.method == deflateMethod ? inflate(cursor, entry, sink, crc)
                                                 : decodeOther(cursor, entry, sink, crc);

  // Pass 3: an error in data that crossed into later volumes may come from a cut-short volume.
  if (!decoded) {
    // FirstDisk and Disk give the range of volumes that the entry's data was read from.
    std::string note = ShortVolumeNote(volumes, cursor.FirstDisk(), cursor.Disk());
    if (note.empty()) return decoded;
    return tessel::newError(decoded.error().Message() + "; " + note);
  }
  // The CRC is compared only after decoding succeeds. A stored entry is thus checked over exactly
  // compressedSize bytes.
  if (crc != entry.crc) {
    std::string note = ShortVolumeNote(volumes, cursor.FirstDisk(), cursor.Disk());
    return tessel::newError("CRC mismatch (damaged data)" + (note.empty() ? "" : "; " + note));
  }
  return tessel::Ok();
}

// Stored data is copied buffer by buffer until the compressed size is used up. If the archive ends
// first, this is an error rather than a short entry.
tessel::Result<void> EntryDecoder::copyStored(VolumeCursor& cursor, const CentralEntry& entry, EntrySink& sink,
                                              std::uint32_t& crc) {
  std::uint64_t remaining = entry.compressedSize;
  while (remaining > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, input_.size()));
    auto read = cursor.ReadSome(std::span(input_).first(want));
    if (!read) return read.error();
    if (*read == 0) return tessel::newError("its data ends early: the archive ends in the middle of it");
    Bytes chunk = Bytes(input_).first(*read);
    crc = updateCrc(crc, chunk);
    if (auto written = sink.Write(chunk); !written) return written;
    remaining -= *read;
  }
  return tessel::Ok();
}

tessel::Result<void> EntryDecoder::inflate(VolumeCursor& cursor, const CentralEntry& entry, EntrySink& sink,
                                           std::uint32_t& crc) {
  z_stream& stream = inflater_->stream;
  // Reset reuses the zlib state from earlier entries. Any failure of that state is treated as
  // running out of memory.
  if (!inflater_->ready || inflateReset(&stream) != Z_OK) throw std::bad_alloc();
  std::uint64_t unread = entry.compressedSize;
  std::uint64_t produced = 0;
  // Clearing avail_in makes the first pass of the loop read input before calling inflate.
  stream.avail_in = 0;
  for (;;) {
    // Input is read only once zlib has consumed the previous buffer completely, and never beyond
    // compressedSize.
    if (stream.avail_in == 0 && unread > 0) {
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(unread, input_.size()));
      auto read = cursor.ReadSome(std::span(input_).first(want));
      if (!read) return read.error();
      if (*read == 0) return tessel::newError("its data ends early: the archive ends in the middle of it");
      stream.next_in = input_.data();
      stream.avail_in = static_cast<uInt>(*read);
      unread -= *read;
    }
    stream.next_out = output_.data();
    stream.avail_out = static_cast<uInt>(output_.size());
    int status = ::inflate(&stream, Z_NO_FLUSH);
    std::size_t count = output_.size() - stream.avail_out;
    if (count > 0) {
      produced += count;
      // Checking after every chunk stops a stream that expands beyond its declared size before
      // more of it reaches the sink.
      if (produced > entry.uncompressedSize)
        return tessel::newError("its data is larger than its header says (damaged data)");
      Bytes chunk = Bytes(output_).first(count);
      crc = updateCrc(crc, chunk);
      if (auto written = sink.Write(chunk); !written) return written;
    }
    if (status == Z_STREAM_END) break;
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    // If there is no progress and no compressed bytes are left, the stream stopped before its end
    // marker.
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && unread == 0)
      return tessel::newError("its compressed data ends early (damaged data)");
    // Anything else but progress (a data error, a preset dictionary, no progress with input at hand).
    if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_in == 0))
      return tessel::newError("its compressed data is damaged");
  }
  // Output that is too large was rejected inside the loop, so here only a short result remains to
  // check.
  if (produced != entry.uncompressedSize)
    return tessel::newError("its data is smaller than its header says (damaged data)");
  return tessel::Ok();
}

tessel::Result<void> EntryDecoder::decodeOther(VolumeCursor& cursor, const CentralEntry& entry, EntrySink& sink,
                                               std::uint32_t& crc) {
  // Decoders are found by a linear search and created on first use, so each method's decoder and
  // its buffers are reused.
  auto known = std::find_if(decoders_.begin(), decoders_.end(),
                            [&](const auto& decoder) { return decoder.first == entry.method; });
  if (known == decoders_.end()) known = decoders_.insert(known, {entry.method, MakeMethodDecoder(entry.method)});
  // The method decoder reads through the cursor, limited to compressedSize and buffered in input_.
  CompressedInput input([&](std::span<unsigned char> buffer) { return cursor.ReadSome(buffer); },
                        entry.compressedSize, input_);
  DecodedOutput output(sink, entry.uncompressedSize);
  auto decoded = known->second->Decode(entry, input, output);
  // A read failure recorded by the input is reported in place of the decoder's own message, which
  // would otherwise describe the cut-off data as damaged.
  if (!decoded) return input.Failure() ? tessel::Result<void>(input.Failure()) : decoded;
  // DecodedOutput computes the CRC of whatever passes through it. Output larger than expected is
  // left for it to reject.
  crc = output.Crc();
  if (output.Produced() != entry.uncompressedSize)
    return tessel::newError("its data is smaller than its header says (damaged data)");
  return tessel::Ok();
}

}  // namespace archiver
