/*
 * Turns the argument list into Options: the first argument must be the x command, followed in any
 * order by switches and exactly one archive name. Each switch may be given once. A repeat, an
 * unknown switch, a bad thread count or a second archive name ends parsing with an error message.
 * usageText spells out the accepted form and the exit codes.
 */
#include "archiver/command_line.h"

#include <string>

namespace archiver {

const char* const usageText =
    "usage: 7za x [-y] [-o<folder>] [-mmt=<threads>] <archive.zip>\n"
    "  x          extract with full paths; the volumes .z01, .z02, ... of a split archive\n"
    "             are read from beside the .zip\n"
    "  -y         replace existing files (without it they are kept, with a warning)\n"
    "  -o<folder> extract into <folder> (created if missing); default: the current folder\n"
    "  -mmt=<threads>  decode up to <threads> entries at once (1 to 64; -mmt=1 one after\n"
    "             the other); default: one per processor core, at most 8\n"
    "exit codes: 0 success; 1 warning (an existing file kept, a time not restored);\n"
    "  2 error (an entry refused for an unsafe name or not extracted, or the archive\n"
    "  unreadable; the other entries are still extracted); 7 command-line error;\n"
    "  8 out of memory";

namespace {

// Whether the argument is -mmt=..., letters in either case.
bool isThreadSwitch(const std::string& argument) {
  // Needs at least five characters with '=' as the fifth; the caller has already checked the
  // leading '-'. OR-ing with 0x20 folds ASCII capitals to lower case, so -MMT= and -Mmt= match
  // too.
  if (argument.size() < 5 || argument[4] != '=') return false;
  for (std::size_t i = 1; i < 4; ++i)
    if ((argument[i] | 0x20) != "-mmt"[i]) return false;
  return true;
}

// The number after -mmt=: a whole number from 1 to maxThreads.
tessel::Result<unsigned> threadCount(const std::string& digits) {
  unsigned value = 0;
  // Up to three digits are allowed, so the value cannot overflow before the range check. "0", ""
  // and "2x" are refused, and "08" gives 8.
  bool valid = !digits.empty() && digits.size() <= 3;
  for (char c : digits) {
    if (c < '0' || c > '9') valid = false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (!valid || value < 1 || value > maxThreads)
    return tessel::newError("-mmt needs a number of threads from 1 to " + std::to_string(maxThreads) + ", as in -mmt=2");
  return value;
}

}  // namespace

tessel::Result<Options> ParseCommandLine(std::span<const std::string> arguments) {
  if (arguments.empty()) return tessel::newError("no command given");
  if (arguments[0] != "x" && arguments[0] != "X")
    return tessel::newError("unknown command '" + arguments[0] + "' (only x is supported)");
  Options options;
  bool haveYes = false, haveOutput = false, haveThreads = false, haveArchive = false;
  for (const std::string& argument : arguments.subspan(1)) {
    // A lone "-" has fewer than two characters, so it is taken as the archive name.
    if (argument.size() >= 2 && argument[0] == '-') {
      char letter = argument[1];
      // Only exactly -y or -Y counts; "-yes" ends up as an unknown switch.
      if ((letter == 'y' || letter == 'Y') && argument.size() == 2) {
        if (haveYes) return tessel::newError("-y is given twice");
        haveYes = options.overwrite = true;
      } else if (letter == 'o' || letter == 'O') {
        if (haveOutput) return tessel::newError("-o is given twice");
        // The folder is the rest of the same argument, so "-oC:\out" gives C:\out. A bare -o
        // followed by a separate folder argument is refused here.
        if (argument.size() == 2) return tessel::newError("-o needs the folder joined to it, as in -oC:\\folder");
        options.outputFolder = argument.substr(2);
        haveOutput = true;
      } else if (isThreadSwitch(argument)) {
        if (haveThreads) return tessel::newError("-mmt is given twice");
        auto threads = threadCount(argument.substr(5));
        if (!threads) return threads.error();
        options.threads = *threads;
        haveThreads = true;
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
