// kernel32.dll: threads, last error, modules, resources, versions, global memory, locales.
#pragma once

#include "sysbind/library.h"

namespace sysbind {

extern Library kernel32;

extern Export<decltype(&::GetLastError)> GetLastError;
extern Export<decltype(&::GetModuleFileNameW)> GetModuleFileName;
extern Export<decltype(&::FindResourceW)> FindResource;
extern Export<decltype(&::LoadResource)> LoadResource;
extern Export<decltype(&::LockResource)> LockResource;
extern Export<decltype(&::SizeofResource)> SizeofResource;

}  // namespace sysbind
