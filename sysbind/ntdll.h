// ntdll.dll: the native file calls that kernel32 has no counterpart for
// (creating and opening relative to a held folder handle).
#pragma once

#include <winternl.h>

#include "sysbind/library.h"

namespace sysbind {

extern Library ntdll;

// Files and folders named relative to an open folder (OBJECT_ATTRIBUTES'
// RootDirectory), and the Win32 code for an NTSTATUS.
extern Export<decltype(&::NtCreateFile)> NtCreateFile;
extern Export<decltype(&::RtlNtStatusToDosError)> RtlNtStatusToDosError;

}  // namespace sysbind
