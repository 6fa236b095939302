#ifndef MV_CONTROLS_LOGGING_ARCHIVE_CLEANER_H_
#define MV_CONTROLS_LOGGING_ARCHIVE_CLEANER_H_

#include <cstdint>
#include <vector>

#include "platform/hresult.h"

namespace mv {

// The server call of the clean-archives dialog: IDataShare.CleanArchives,
// which removes the archived values of `channels` between `start` and
// `stop` (CURRENCY time stamps, FILETIME bits).
class ArchiveCleaner {
 public:
  virtual ~ArchiveCleaner() = default;
  [[nodiscard]] virtual HRESULT CleanArchives(const std::vector<int32_t>& channels, int64_t start,
                                              int64_t stop) = 0;
  // IDataShare.GetChannelIDs: the identifiers of at most `max` channels the
  // server knows. Cleaning passes over every other channel.
  [[nodiscard]] virtual HRESULT GetChannelIDs(int32_t max, std::vector<int32_t>* ids) = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_ARCHIVE_CLEANER_H_
