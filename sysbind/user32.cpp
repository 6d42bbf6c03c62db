#include "sysbind/user32.h"

namespace sysbind {

constinit Library user32{L"user32.dll"};

constinit Export<decltype(&::MessageBoxW)> MessageBox{user32, "MessageBoxW"};

}  // namespace sysbind
