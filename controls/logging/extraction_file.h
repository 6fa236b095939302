#ifndef MV_CONTROLS_LOGGING_EXTRACTION_FILE_H_
#define MV_CONTROLS_LOGGING_EXTRACTION_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/logging/archive_reader.h"

namespace mv {

// The kinds of extraction file, by the extractor's stored file type.
enum class ExtractionFormat : int32_t {
  kTabText = 0,  // "<data name>.txt", tab-separated, LF line ends
  kCsv = 1,      // "<data name>.csv", comma-separated values, CR LF line ends
};

// The format of a stored file type; none for a number that names no format.
std::optional<ExtractionFormat> ExtractionFormatOf(int32_t file_type);

// The text of an extraction file: a header line "Time" plus the channel
// names, then one line per time stamp (oldest first) holding the stamp as
// the program shows it and each channel's value at that stamp (empty when
// the channel has none then). Values outside [start, stop] are left out.
// Names never carry a tab or a line break (control characters become
// blanks). Tab text separates the fields by tabs; CSV separates them by
// commas and encloses a field holding a comma or a double quote in double
// quotes, doubling the quotes inside.
std::string ExtractionText(const std::vector<ArchivedChannel>& channels, int64_t start,
                           int64_t stop, ExtractionFormat format = ExtractionFormat::kTabText);

// True when `name` may name the extraction file: not empty, no path
// separator, no control character and not "." or "..", so it cannot lead
// out of the output folder.
bool IsValidDataName(std::string_view name);

// The path of the extraction file of `data_name` in `folder`:
// "<folder>/<data_name>.txt", or ".csv" for CSV.
std::string ExtractionFilePath(const std::string& folder, const std::string& data_name,
                               ExtractionFormat format = ExtractionFormat::kTabText);

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_EXTRACTION_FILE_H_
