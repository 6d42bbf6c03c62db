#include "sysbind/kernel32.h"

namespace sysbind {

constinit Library kernel32{L"kernel32.dll"};

constinit Export<decltype(&::GetLastError)> GetLastError{kernel32, "GetLastError"};
constinit Export<decltype(&::GetModuleFileNameW)> GetModuleFileName{kernel32, "GetModuleFileNameW"};
constinit Export<decltype(&::FindResourceW)> FindResource{kernel32, "FindResourceW"};
constinit Export<decltype(&::LoadResource)> LoadResource{kernel32, "LoadResource"};
constinit Export<decltype(&::LockResource)> LockResource{kernel32, "LockResource"};
constinit Export<decltype(&::SizeofResource)> SizeofResource{kernel32, "SizeofResource"};

}  // namespace sysbind
