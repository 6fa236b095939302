#ifndef MV_SERVER_CORE_DIAGNOSTICS_LOG_FILES_H_
#define MV_SERVER_CORE_DIAGNOSTICS_LOG_FILES_H_

#include <string>
#include <string_view>

#include "platform/filetime.h"

namespace mv {

// Calendar fields of a FILETIME in the local time zone.
struct LocalTimeParts {
  int year = 1601, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTimeParts ToLocalTime(FileTime time);

// Creates `directory` and its missing parents with mode 0700 (the logs are
// the user's own); true when it exists afterwards.
bool MakePrivateDirectories(const std::string& directory);

// Appends `text` to `path` (created 0600 when missing); false when any byte
// could not be written. Opened and closed per call so that no descriptor
// outlives a rotation.
[[nodiscard]] bool AppendToFile(const std::string& path, std::string_view text);

// The size of `path` in bytes, or 0 when it does not exist.
long long FileSizeOf(const std::string& path);

}  // namespace mv

#endif  // MV_SERVER_CORE_DIAGNOSTICS_LOG_FILES_H_
