// Loads "version.dll" by its bare name, as a system library loading another
// one late would, after the library-search restriction of one of our
// programs (or none), and tells by its exit code which copy came:
//   library_search_probe none|downloader|archiver
// 10: the copy planted beside this program (it exports TesselProbeValue);
// 0: another one (the system's); 1: none; 2: a bad command line.
#include <windows.h>

#include <string>

#include "app/library_search.h"
#include "archiver/platform.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const std::wstring which = argv[1];
  if (which == L"downloader")
    app::RestrictLibrarySearch();
  else if (which == L"archiver")
    archiver::RestrictLibrarySearch();
  else if (which != L"none")
    return 2;
  HMODULE loaded = LoadLibraryW(L"version.dll");
  if (!loaded) return 1;
  return GetProcAddress(loaded, "TesselProbeValue") ? 10 : 0;
}
