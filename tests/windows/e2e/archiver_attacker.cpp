// A program of the same user attacking the downloader's archiver file while
// the downloader holds it: for a while it keeps trying to delete it, rename
// it, copy a stranger's program over it, move one into its place and open it
// for writing. It writes how often it tried and what succeeded.
//
//   archiver_attacker <archiver file> <stranger's program> <seconds> <report file>
//
// The report's first line is "<tries> <successes>"; one line per success follows.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  const std::wstring target = argv[1];
  const std::wstring stranger = argv[2];
  const DWORD until = GetTickCount() + static_cast<DWORD>(_wtoi(argv[3])) * 1000;
  const std::wstring moved = target + L".moved";
  const std::wstring staged = target + L".staged";
  int tries = 0;
  std::wstring successes;
  auto attempt = [&](const wchar_t* what, bool succeeded) {
    ++tries;
    if (succeeded) successes += std::wstring(what) + L"\n";
  };
  while (static_cast<int>(until - GetTickCount()) > 0) {
    attempt(L"deleted", DeleteFileW(target.c_str()));
    attempt(L"renamed", MoveFileExW(target.c_str(), moved.c_str(), 0));
    attempt(L"copied over", CopyFileW(stranger.c_str(), target.c_str(), FALSE));
    attempt(L"replaced by a move",
            CopyFileW(stranger.c_str(), staged.c_str(), FALSE) &&
                MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
    HANDLE writer = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    attempt(L"opened for writing", writer != INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    Sleep(10);
  }
  DeleteFileW(staged.c_str());
  FILE* report = _wfopen(argv[4], L"w");
  if (!report) return 3;
  std::fprintf(report, "%d %d\n%ls", tries, static_cast<int>(std::count(successes.begin(), successes.end(), L'\n')),
               successes.c_str());
  std::fclose(report);
  return 0;
}
