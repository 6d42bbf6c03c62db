/*
 * Validates UTF-8 by hand and chooses an entry name's encoding from the UTF-8 flag, the Unicode
 * path field, the host system and the OEM decoder, in that order.
 */
#include "archiver/name_decoding.h"

#include <algorithm>

#include "archiver/extra_fields.h"

namespace archiver {

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint32_t codePoint;
    // Leads 0xC0 and 0xC1 are left out since they only start overlong two-byte forms, and 0xF5 and
    // above since they start values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07;
    } else {
      return false;  // a continuation byte, or a lead byte of an overlong or too large form
    }
    if (size - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
    }
    // Overlong three- and four-byte forms are caught after decoding: E0 80 80 yields 0 and F4 90
    // 80 80 yields 0x110000; two-byte forms need no check since lead 0xC2 already gives at least
    // 0x80.
    if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

namespace {
std::string_view asText(Bytes bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

bool isAscii(Bytes bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](unsigned char byte) { return byte < 0x80; });
}
}  // namespace

tessel::Result<std::string> DecodeEntryName(Bytes rawName, std::uint16_t flags, std::uint8_t hostSystem,
                                            Bytes extra, OemDecoder oemToUtf8) {
  std::string name;
  if (flags & utf8NameFlag) {
    if (!IsValidUtf8(asText(rawName))) return tessel::newError("name is marked UTF-8 but is not valid UTF-8");
    name = asText(rawName);
  } else if (auto unicode = UnicodePathName(extra, rawName); unicode && IsValidUtf8(asText(*unicode))) {
    name = asText(*unicode);
  } else if (isAscii(rawName) || (hostSystem == unixHost && IsValidUtf8(asText(rawName)))) {
    name = asText(rawName);  // ASCII reads the same in every code page
  } else {
    auto decoded = oemToUtf8(rawName);
    if (decoded) {
      name = std::move(*decoded);
    } else if (IsValidUtf8(asText(rawName))) {
      name = asText(rawName);
    } else {
      return tessel::newError("name is neither valid in the OEM code page nor UTF-8");
    }
  }
  // Checked after every branch, since a string_view copies embedded zeros into the name.
  if (name.find('\0') != std::string::npos) return tessel::newError("name contains a zero byte");
  return name;
}

}  // namespace archiver
