// kernel32.dll: threads, last error, modules, versions, global memory, locales.
#pragma once

#include "sysbind/library.h"

namespace sysbind {

extern Library kernel32;

extern Export<decltype(&::GetLastError)> GetLastError;
extern Export<decltype(&::GetModuleFileNameW)> GetModuleFileName;

}  // namespace sysbind
