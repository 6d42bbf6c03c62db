// A tiny library for the loading tests: they copy it beside the test program
// and into the system directory to see which copy the bindings load.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI TesselProbeValue() { return 4711; }
