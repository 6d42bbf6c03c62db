// Extracting a whole archive into the output folder: every entry in the
// order of the central directory, each one checked and written on its own,
// so that a bad entry costs only itself.
#pragma once

#include "archiver/command_line.h"
#include "archiver/reporter.h"

namespace archiver {

// Extracts the archive the options name; everything that goes wrong is told
// to the reporter, whose exit code then sums up the run.
void ExtractArchive(const Options& options, Reporter& reporter);

}  // namespace archiver
