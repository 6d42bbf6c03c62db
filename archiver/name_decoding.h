// The names stored in ZIP headers, decoded to UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archiver/byte_reader.h"
#include "tessel/result.h"

namespace archiver {

// General-purpose flag bit 11: name and comment are UTF-8.
inline constexpr std::uint16_t utf8NameFlag = 0x0800;

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Decodes bytes of the OEM code page to UTF-8, or fails.
using OemDecoder = tessel::Result<std::string> (*)(Bytes bytes);

// The host system byte of "version made by" for Unix.
inline constexpr std::uint8_t unixHost = 3;

// The entry name as UTF-8: the raw name when the UTF-8 flag is set, else the
// name of a valid Info-ZIP Unicode path field, else the raw name decoded from
// the OEM code page. Unix tools write UTF-8 names without the flag, so a name
// from a Unix host that is valid UTF-8 is taken as such, and so is any name
// that the OEM code page cannot decode but UTF-8 can. Invalid UTF-8 under the
// flag, a name valid in neither, and a zero byte in the name are errors.
tessel::Result<std::string> DecodeEntryName(Bytes rawName, std::uint16_t flags, std::uint8_t hostSystem,
                                            Bytes extra, OemDecoder oemToUtf8);

}  // namespace archiver
