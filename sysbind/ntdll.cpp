/*
 * Binds the ntdll exports; constinit makes each descriptor ready before any dynamic initialiser in
 * the program runs.
 */
#include "sysbind/ntdll.h"

namespace sysbind {

constinit Library ntdll{L"ntdll.dll"};

constinit Export<decltype(&::NtCreateFile)> NtCreateFile{ntdll, "NtCreateFile"};
constinit Export<decltype(&::RtlNtStatusToDosError)> RtlNtStatusToDosError{ntdll, "RtlNtStatusToDosError"};

}  // namespace sysbind
