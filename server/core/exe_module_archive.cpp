// The archive-directory services of the server module.
#include <algorithm>

#include "platform/mutex.h"
#include "server/core/exe_module.h"

namespace mv {

// Both sides of the match are masked, so mask 0 selects every channel and mask 0xFF00 with
// channel_id 0x1234 selects 0x12FF but not 0x1334.
void CExeModule::SetArchiveDirectory(const std::string& directory, ChannelID channel_id,
                                     uint32_t mask) {
  MutexLock lock(lock_);
  if (mask == 0) settings_.archive_directory = directory;
  bool changed = false;
  for (auto& [id, channel] : channels_) {
    if ((id & mask) != (channel_id & mask)) continue;
    // Set before the registration, which reads the channel's archive_params(). Channels that are
    // not archived take the directory too and skip only the registration.
    channel->set_archive_directory(directory);
    if (!channel->archived() || archive_ == nullptr) continue;
    channel->set_last_archived_time(
        archive_->RegisterChannel(id, channel->data_type(), channel->archive_params(), &changed));
  }
}

FileTime CExeModule::GetMostRecentArchiveTimestamp(ChannelID channel_id, uint32_t mask) const {
  MutexLock lock(lock_);
  // Zero is the lowest start for the maximum, so it is also the answer when nothing matches.
  FileTime latest = 0;
  for (const auto& [id, channel] : channels_) {
    if ((id & mask) == (channel_id & mask)) {
      latest = std::max(latest, channel->last_archived_time());
    }
  }
  return latest;
}

}  // namespace mv
