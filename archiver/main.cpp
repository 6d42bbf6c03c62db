// 7za: the archiver the downloader carries. Extracts a split or single ZIP
// archive: 7za x -y -o<folder> <archive.zip>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "archiver/command_line.h"
#include "archiver/extraction.h"
#include "archiver/platform.h"
#include "archiver/reporter.h"

namespace {

// Parses the arguments, extracts, and returns the exit code.
int run(const std::vector<std::string>& arguments) {
  auto options = archiver::ParseCommandLine(arguments);
  if (!options) {
    archiver::WriteErrorLine("7za: command-line error: " + options.error().Message());
    archiver::WriteErrorLine(archiver::usageText);
    return archiver::exitCommandLine;
  }
  archiver::Reporter reporter(options->archive);
  archiver::ExtractArchive(*options, reporter);
  reporter.Summarize(options->outputFolder);
  return reporter.ExitCode();
}

// run, with running out of memory turned into its exit code.
int guardedRun(const std::vector<std::string>& arguments) {
  try {
    return run(arguments);
  } catch (const std::bad_alloc&) {
    archiver::WriteErrorLine("7za: error: out of memory");
    return archiver::exitOutOfMemory;
  } catch (const std::exception& fault) {
    archiver::WriteErrorLine(std::string("7za: error: internal fault: ") + fault.what());
    return archiver::exitFatal;
  }
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  archiver::RestrictLibrarySearch();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(archiver::WideToUtf8(argv[i]));
  return guardedRun(arguments);
}
#else
int main(int argc, char** argv) { return guardedRun(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
