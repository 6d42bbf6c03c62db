// Error values for failed WinHTTP calls that say in words what went wrong:
// the system keeps no texts for WinHTTP's codes that every system can show.
#pragma once

#include <cstdint>
#include <string_view>

#include "tessel/error.h"

namespace app {

// What a WinHTTP error code means, in a few words; "" for codes not listed.
std::string_view WinHttpErrorText(std::uint32_t code);

// "function: Error <code> (<text>)" from the thread's last error, the text
// left out when there is none. Call it right after the failing call.
tessel::Error winHttpError(std::string_view function);

}  // namespace app
