// Extracting a whole archive into the output folder: every entry checked in
// the order of the central directory and written on its own, so that a bad
// entry costs only itself. Files are decoded on several threads at once
// (Options::threads); what is written and told is the same as one after the other.
#pragma once

#include "archiver/command_line.h"
#include "archiver/reporter.h"

namespace archiver {

// Extracts the archive the options name; everything that goes wrong is told
// to the reporter, whose exit code then sums up the run.
void ExtractArchive(const Options& options, Reporter& reporter);

}  // namespace archiver
