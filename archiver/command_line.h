// The archiver's command line: 7za x [-y] [-o<folder>] <archive.zip>
#pragma once

#include <span>
#include <string>

#include "tessel/result.h"

namespace archiver {

struct Options {
  std::string archive;              // the volume holding the central directory (the ".zip")
  std::string outputFolder = ".";   // -o<folder>, joined without a space
  bool overwrite = false;           // -y: replace existing files without asking
};

// The usage text printed with a command-line error.
extern const char* const usageText;

// Parses the arguments after the program name: the command "x", the switches
// -y and -o<folder> (each at most once, anywhere after the command, letters
// in either case), and exactly one archive. Anything else is an error whose
// text says what is wrong.
tessel::Result<Options> ParseCommandLine(std::span<const std::string> arguments);

}  // namespace archiver
