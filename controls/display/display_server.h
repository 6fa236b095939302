#ifndef MV_CONTROLS_DISPLAY_DISPLAY_SERVER_H_
#define MV_CONTROLS_DISPLAY_DISPLAY_SERVER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/quality.h"
#include "interfaces/data_share_channel_info.h"
#include "platform/hresult.h"

namespace mv {

// Sink-type bits the display controls register with.
inline constexpr int32_t kDisplaySinkChannelChanges = 0x01;
inline constexpr int32_t kDisplaySinkValues = 0x08;
inline constexpr int32_t kDisplaySinkArchiveAnswers = 0x20;
inline constexpr int32_t kDisplaySinkSelectedChannels = 0x40;

// What the server tells about one channel.
using DisplayChannelInfo = DataShareChannelInfo;

// The server events a display control handles, on the control's thread.
// Times are FILETIME counts (100 ns since 1601, UTC). The spans of one call
// have the same length.
class DisplayServerEvents {
 public:
  virtual ~DisplayServerEvents() = default;
  virtual void OnNewMeasValues(std::span<const int32_t> ids, std::span<const double> values,
                               std::span<const int64_t> times,
                               std::span<const uint8_t> qualities) = 0;
  virtual void OnChannelChanged(int32_t /*id*/) {}
  // The answer to RequestArchiveTimeSpan for one channel.
  virtual void OnArchiveValues(int32_t /*id*/, std::span<const double> /*values*/,
                               std::span<const int64_t> /*times*/,
                               std::span<const uint8_t> /*qualities*/) {}
};

// A display control's own connection to the data-sharing server: one sink
// per control. Used from the control's thread only.
class DisplayServer {
 public:
  virtual ~DisplayServer() = default;
  // Sends the events selected by `mask` to `events` from now on (null stops
  // them); values of one channel come at most once per `min_interval_ms`.
  [[nodiscard]] virtual HRESULT RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                                 DisplayServerEvents* events) = 0;
  [[nodiscard]] virtual HRESULT RegisterSinkChannels(std::span<const int32_t> ids) = 0;
  [[nodiscard]] virtual HRESULT UnregisterSinkChannels(std::span<const int32_t> ids) = 0;
  [[nodiscard]] virtual HRESULT UnregisterSink() = 0;
  // Every identifier the server knows, in its order.
  [[nodiscard]] virtual HRESULT GetChannelIDs(std::vector<int32_t>* ids) = 0;
  // *found is false for a channel the server does not know.
  [[nodiscard]] virtual HRESULT GetChannelInformation(int32_t id, DisplayChannelInfo* info,
                                                      bool* found) = 0;
  // Asks for at most `max_values` archived values of `id` from `start` to
  // `end`; they arrive as OnArchiveValues.
  [[nodiscard]] virtual HRESULT RequestArchiveTimeSpan(int32_t id, int32_t max_values,
                                                       int64_t start, int64_t end) = 0;
};

// Makes the connection of one control; null (with the reason in *error)
// when the server cannot be reached.
using DisplayServerFactory =
    std::function<std::unique_ptr<DisplayServer>(std::string* error)>;

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_DISPLAY_SERVER_H_
