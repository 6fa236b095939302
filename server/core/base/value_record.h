#ifndef MV_SERVER_CORE_BASE_VALUE_RECORD_H_
#define MV_SERVER_CORE_BASE_VALUE_RECORD_H_

#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/quality.h"

namespace mv {

// One measured value as the server holds it: the item of a channel's ring,
// the unit handed to the archive and the entry of every value message.
// Values are single-precision whatever the channel's data type; wider forms
// exist only at the client boundary.
struct ValueRecord {
  float value = 0.0f;
  FileTime time = 0;
  Quality quality = 0;

  friend bool operator==(const ValueRecord&, const ValueRecord&) = default;
};

// The values of one channel run, oldest first: what one channel contributes
// to a batch and what sinks and the virtual-channel server receive for it.
struct ChannelValues {
  ChannelID id = 0;
  std::vector<ValueRecord> records;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_VALUE_RECORD_H_
