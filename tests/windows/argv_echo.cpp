// A child process for the process tests: writes the arguments it received
// (after the output path), one per line in UTF-8, to the file named first.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  FILE* out = _wfopen(argv[1], L"wb");
  if (!out) return 3;
  for (int i = 2; i < argc; ++i) {
    char text[4096];
    const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text, sizeof text, nullptr, nullptr);
    if (n > 0) std::fwrite(text, 1, static_cast<std::size_t>(n - 1), out);
    std::fputc('\n', out);
  }
  std::fclose(out);
  return argc - 2;  // the exit code tells how many arguments arrived
}
