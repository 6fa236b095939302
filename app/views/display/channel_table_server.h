#ifndef MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_SERVER_H_
#define MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_SERVER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/hresult.h"

namespace mv {

// The channel table's sink: status events and double-valued value events of
// every channel, thinned to one value per channel and 100 ms.
inline constexpr int32_t kChannelTableSinkMask = 0x02 | 0x08;
inline constexpr int64_t kChannelTableSinkIntervalMs = 100;

// The server events the channel table handles, on its own thread, one at a
// time. Batch arrays hold exactly `ids.size()` elements each.
class ChannelTableEvents {
 public:
  virtual ~ChannelTableEvents() = default;
  virtual void OnNewMeasValue(int32_t id, double value, int64_t time, uint8_t quality) = 0;
  virtual void OnNewMeasValues(std::span<const int32_t> ids, std::span<const double> values,
                               std::span<const int64_t> times,
                               std::span<const uint8_t> qualities) = 0;
  virtual void OnNewLogStatus(int32_t message_type, int32_t group, int32_t rule) = 0;
};

// The channel table's own DataShare object at the data-sharing server.
class ChannelTableServer {
 public:
  virtual ~ChannelTableServer() = default;
  // Sends the events of `mask` to `events` from now on (not owned; null
  // stops them), values thinned to one per `min_interval_ms`.
  [[nodiscard]] virtual HRESULT RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                                 ChannelTableEvents* events) = 0;
  [[nodiscard]] virtual HRESULT UnregisterSink() = 0;
  // One flag per identifier: the channel is being archived now.
  [[nodiscard]] virtual HRESULT GetChannelLogActivation(std::span<const int32_t> ids,
                                                        std::vector<bool>* active) = 0;
  virtual bool IsArchivingDisabled() = 0;
};

// Makes the table's server object; null with `error` (the error number, a
// blank and its text) when it cannot be created.
using ChannelTableServerMaker =
    std::function<std::unique_ptr<ChannelTableServer>(std::string* error)>;

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_SERVER_H_
