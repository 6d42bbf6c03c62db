#include "sysbind/kernel32.h"

namespace sysbind {

constinit Library kernel32{L"kernel32.dll"};

constinit Export<decltype(&::GetLastError)> GetLastError{kernel32, "GetLastError"};
constinit Export<decltype(&::GetModuleFileNameW)> GetModuleFileName{kernel32, "GetModuleFileNameW"};

}  // namespace sysbind
