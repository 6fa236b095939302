#ifndef MV_CONTROLS_LOGGING_EXTRACTION_FILE_H_
#define MV_CONTROLS_LOGGING_EXTRACTION_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/logging/archive_reader.h"

namespace mv {

// The text file of an extraction: a header line "Time" plus the channel
// names, then one line per time stamp (oldest first) holding the stamp as
// the program shows it and, tab-separated, each channel's value at that
// stamp (empty when the channel has none then). Values outside
// [start, stop] are left out. Names never carry a tab or a line break.
std::string ExtractionText(const std::vector<ArchivedChannel>& channels, int64_t start,
                           int64_t stop);

// True when `name` may name the extraction file: not empty, no path
// separator, no control character and not "." or "..", so it cannot lead
// out of the output folder.
bool IsValidDataName(std::string_view name);

// The path of the extraction file of `data_name` in `folder`:
// "<folder>/<data_name>.txt".
std::string ExtractionFilePath(const std::string& folder, const std::string& data_name);

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_EXTRACTION_FILE_H_
