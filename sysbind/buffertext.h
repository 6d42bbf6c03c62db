// Text that a system function writes into a caller's buffer.
#pragma once

#include <string>

namespace sysbind {

// The text a system call writes into a buffer, for calls that answer the
// length written (without the terminating null), the size needed (with it)
// when the buffer is too short, and 0 on failure: call(buffer, size).
// Empty on failure (the call's last error stays for the caller).
template <class Call>
std::wstring TextFromBuffer(Call call) {
  std::wstring text(260, L'\0');
  for (;;) {
    const unsigned long length = call(text.data(), static_cast<unsigned long>(text.size()));
    if (length == 0) return {};
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length);
  }
}

}  // namespace sysbind
