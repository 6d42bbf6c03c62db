// A program that calls user32 directly, bypassing sysbind: imports_test.sh
// must reject it and name USER32.dll. It is only inspected, never run.
#include <windows.h>

int main() { return MessageBoxW(nullptr, L"", L"", MB_OK); }
