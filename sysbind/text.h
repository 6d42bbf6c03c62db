// UTF-8 <-> UTF-16 conversion for text that crosses into the system.
#pragma once

#include <string>
#include <string_view>

namespace sysbind {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring ToUtf16(std::string_view text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::wstring_view text);

}  // namespace sysbind
