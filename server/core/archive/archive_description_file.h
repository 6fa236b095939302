#ifndef MV_SERVER_CORE_ARCHIVE_ARCHIVE_DESCRIPTION_FILE_H_
#define MV_SERVER_CORE_ARCHIVE_ARCHIVE_DESCRIPTION_FILE_H_

#include <cstdint>
#include <string>

#include "common/channel_id.h"
#include "server/core/base/channel_definition.h"
#include "server/core/archive/archive_fs.h"

namespace mv {

// The nine lines of the description file, each ended by "\n": name,
// description, units, data type, exponent, lower and upper limit (printed
// like "%f", always with "." as decimal point), digits, post-comma digits.
// A line break inside a text is stored as a space so that the nine-line
// layout holds.
std::string FormatDescriptionFile(const ChannelDefinition& d);

// Writes "<directory><letter><7 hex>.DES" whole, through a temporary and a
// rename; a file that already holds exactly this content is left alone. A
// replacement of an existing file is synced before the rename; a channel's
// first description is not (see doc/archive_format.md). Does nothing, and
// returns false, when it cannot be written.
[[nodiscard]] bool WriteDescriptionFile(ArchiveFs& fs, const std::string& directory, ChannelID id,
                          const ChannelDefinition& d);

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_ARCHIVE_DESCRIPTION_FILE_H_
