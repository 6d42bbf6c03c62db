// A child process for the process tests: reports, to the file named first,
// whether it runs inside a job and whether the handle whose value is given
// second was inherited.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  BOOL inJob = FALSE;
  const bool asked = IsProcessInJob(GetCurrentProcess(), nullptr, &inJob);
  const HANDLE other = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 10)));
  DWORD flags = 0;
  const bool inherited = GetHandleInformation(other, &flags);
  FILE* out = _wfopen(argv[1], L"wb");
  if (!out) return 3;
  std::fprintf(out, "in a job: %s\nthe other handle: %s\n", !asked ? "unknown" : inJob ? "yes" : "no",
               inherited ? "inherited" : "not inherited");
  std::fclose(out);
  return 0;
}
