// The archiver's command line: 7za x [-y] [-o<folder>] [-mmt=<threads>] <archive.zip>
#pragma once

#include <span>
#include <string>

#include "tessel/result.h"

namespace archiver {

// Threads that -mmt may ask for, and the most that one per core gives
// (each worker holds about half a megabyte of buffers).
inline constexpr unsigned maxThreads = 64;
inline constexpr unsigned defaultMaxThreads = 8;

struct Options {
  std::string archive;              // the volume holding the central directory (the ".zip")
  std::string outputFolder = ".";   // -o<folder>, joined without a space
  bool overwrite = false;           // -y: replace existing files without asking
  unsigned threads = 0;             // -mmt=N: entries decoded side by side; 0: one per core
};

// The usage text printed with a command-line error.
extern const char* const usageText;

// Parses the arguments after the program name: the command "x", the switches
// -y, -o<folder> and -mmt=<threads> (each at most once, anywhere after the command, letters
// in either case), and exactly one archive. Anything else is an error whose
// text says what is wrong.
tessel::Result<Options> ParseCommandLine(std::span<const std::string> arguments);

}  // namespace archiver
