// A look over all entries before anything is written: the bytes they declare
// (to compare with the free space of the output drive) and the entries whose
// stored ranges (local header, name, extra field and data) overlap another
// entry's, which only a crafted archive has (data read twice, a "bomb").
#pragma once

#include <cstdint>
#include <vector>

#include "archiver/central_directory.h"
#include "archiver/end_of_central_directory.h"
#include "archiver/volume_source.h"

namespace archiver {

struct EntrySurvey {
  std::uint64_t declaredBytes = 0;          // the sum of the entries' uncompressed sizes (saturating)
  std::vector<std::uint64_t> overlapping;  // directory indices (from 0) of overlapping entries, ascending

  // Whether the entry at this directory index overlaps another.
  bool Overlaps(std::uint64_t index) const;
};

// Reads the central directory and every entry's local header. Entries whose
// header cannot be read are left out of the overlap check (their extraction
// reports why); a damaged directory ends the survey where the extraction will
// stop as well.
EntrySurvey SurveyEntries(VolumeSource& volumes, const CentralDirectoryLocation& location);

}  // namespace archiver
