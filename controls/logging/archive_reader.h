#ifndef MV_CONTROLS_LOGGING_ARCHIVE_READER_H_
#define MV_CONTROLS_LOGGING_ARCHIVE_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"

namespace mv {

// One archived value of a channel: its time stamp (CURRENCY bits, that is
// FILETIME) and its value.
struct ArchivedValue {
  int64_t time = 0;
  double value = 0.0;
};

// A channel's name and its archived values, oldest first.
struct ArchivedChannel {
  std::string name;
  std::vector<ArchivedValue> values;
};

// ReadArchive's answer for a channel the server does not know (one removed
// from the configuration, or never published): the extraction leaves it out
// and goes on with the others.
inline constexpr HRESULT kUnknownArchiveChannel = static_cast<HRESULT>(0x80040210u);

// The server's reading of archives for the extraction: the archived values
// of `channel` between `start` and `stop` (CURRENCY time stamps).
// kUnknownArchiveChannel for a channel the server does not know; any other
// failure means the archive could not be read.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  [[nodiscard]] virtual HRESULT ReadArchive(int32_t channel, int64_t start, int64_t stop,
                                            ArchivedChannel* out) = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_ARCHIVE_READER_H_
