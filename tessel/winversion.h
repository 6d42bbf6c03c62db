// Reading the system version that GetVersion reports. Platform-neutral.
#pragma once

#include <cstdint>

namespace tessel {

// Whether a GetVersion result (major version in the low byte, minor in the
// next) is Windows 7 (6.1) or later: the taskbar's button messages and
// progress indicator exist from then on.
constexpr bool isWindows7OrLater(std::uint32_t version) noexcept {
  const std::uint32_t major = version & 0xFF;
  const std::uint32_t minor = (version >> 8) & 0xFF;
  return major > 6 || (major == 6 && minor >= 1);
}

}  // namespace tessel
