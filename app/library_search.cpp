/*
 * Sets this process's default DLL search to System32 alone; main calls it first.
 */
#include "app/library_search.h"

#include "sysbind/kernel32.h"

namespace app {

// The returned status is discarded, so a failed call leaves the default search order.
void RestrictLibrarySearch() { (void)sysbind::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace app
