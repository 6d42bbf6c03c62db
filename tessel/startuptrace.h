// Start-up tracing for benchmark builds. The steps on the way to the first
// window name themselves with TraceStartupStep; a benchmark build installs a
// recorder before main (bench/startup_trace_recorder.cpp) that writes each
// step's time. Every other build installs none, and a step then costs one
// relaxed atomic load and a comparison.
#pragma once

namespace tessel {

// Records one step; must be cheap and must not fail. Called on any thread.
using StartupTraceRecorder = void (*)(const char* step) noexcept;

// Installs the recorder (null removes it). Meant for static set-up, before main.
void SetStartupTraceRecorder(StartupTraceRecorder recorder) noexcept;

// Hands the step's name to the recorder, if one is installed.
void TraceStartupStep(const char* step) noexcept;

}  // namespace tessel
