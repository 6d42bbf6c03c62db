#include "archiver/command_line.h"

namespace archiver {

const char* const usageText =
    "usage: 7za x [-y] [-o<folder>] <archive.zip>\n"
    "  x          extract with full paths; the volumes .z01, .z02, ... of a split archive\n"
    "             are read from beside the .zip\n"
    "  -y         replace existing files (without it they are kept, with a warning)\n"
    "  -o<folder> extract into <folder> (created if missing); default: the current folder\n"
    "exit codes: 0 success; 1 warning (an existing file kept, a time not restored);\n"
    "  2 error (an entry refused for an unsafe name or not extracted, or the archive\n"
    "  unreadable; the other entries are still extracted); 7 command-line error;\n"
    "  8 out of memory";

tessel::Result<Options> ParseCommandLine(std::span<const std::string> arguments) {
  if (arguments.empty()) return tessel::newError("no command given");
  if (arguments[0] != "x" && arguments[0] != "X")
    return tessel::newError("unknown command '" + arguments[0] + "' (only x is supported)");
  Options options;
  bool haveYes = false, haveOutput = false, haveArchive = false;
  for (const std::string& argument : arguments.subspan(1)) {
    if (argument.size() >= 2 && argument[0] == '-') {
      char letter = argument[1];
      if ((letter == 'y' || letter == 'Y') && argument.size() == 2) {
        if (haveYes) return tessel::newError("-y is given twice");
        haveYes = options.overwrite = true;
      } else if (letter == 'o' || letter == 'O') {
        if (haveOutput) return tessel::newError("-o is given twice");
        if (argument.size() == 2) return tessel::newError("-o needs the folder joined to it, as in -oC:\\folder");
        options.outputFolder = argument.substr(2);
        haveOutput = true;
      } else {
        return tessel::newError("unknown switch '" + argument + "'");
      }
    } else {
      if (argument.empty()) return tessel::newError("the archive name is empty");
      if (haveArchive) return tessel::newError("more than one archive given ('" + argument + "')");
      options.archive = argument;
      haveArchive = true;
    }
  }
  if (!haveArchive) return tessel::newError("no archive given");
  return options;
}

}  // namespace archiver
