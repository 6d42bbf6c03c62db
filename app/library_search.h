// The downloader's library search: System32 only.
#pragma once

namespace app {

// Restricts where this process loads libraries from to System32, so that a
// DLL planted beside the program (typically in Downloads) is never loaded,
// also when a system library loads another one late. The program's first
// act; a system without the call keeps its defaults (the bindings load
// their own libraries from System32 anyway).
void RestrictLibrarySearch();

}  // namespace app
