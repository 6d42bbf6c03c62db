// A stranger's program planted where the downloader writes its archiver: if
// it ever runs, it leaves "planted-ran" beside itself for the test to find.
#include <windows.h>

int wmain() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 3;
  wchar_t* slash = wcsrchr(path, L'\\');
  if (!slash) return 3;
  wcscpy(slash + 1, L"planted-ran");
  HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  return 0;
}
