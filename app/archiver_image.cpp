/*
 * Each step's failure returns that call's last error under its name, and a zero size counts as
 * one; the returned span points straight at the resource data, which is not copied.
 */
#include "app/archiver_image.h"

#include "sysbind/kernel32.h"
#include "tessel/lasterror.h"

namespace app {

tessel::Result<std::span<const unsigned char>> ArchiverImage() {
  HRSRC resource = sysbind::FindResource(nullptr, L"ARCHIVER_IMAGE", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!resource) return tessel::lastError("FindResource");
  HGLOBAL loaded = sysbind::LoadResource(nullptr, resource);
  if (!loaded) return tessel::lastError("LoadResource");
  DWORD size = sysbind::SizeofResource(nullptr, resource);
  if (size == 0) return tessel::lastError("SizeofResource");
  const void* bytes = sysbind::LockResource(loaded);
  if (!bytes) return tessel::lastError("LockResource");
  return std::span(static_cast<const unsigned char*>(bytes), size);
}

}  // namespace app
