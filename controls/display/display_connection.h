#ifndef MV_CONTROLS_DISPLAY_DISPLAY_CONNECTION_H_
#define MV_CONTROLS_DISPLAY_DISPLAY_CONNECTION_H_

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "controls/display/display_server.h"
#include "platform/clock.h"

namespace mv {

// What a display control gives and takes through its connection.
class DisplayConnectionClient {
 public:
  virtual ~DisplayConnectionClient() = default;
  virtual void OnValues(std::span<const int32_t> ids, std::span<const double> values,
                        std::span<const int64_t> times, std::span<const uint8_t> qualities) = 0;
  virtual void OnArchive(int32_t /*id*/, std::span<const double> /*values*/,
                         std::span<const int64_t> /*times*/,
                         std::span<const uint8_t> /*qualities*/) {}
  // The server's description of a shown channel (on registering it and
  // whenever the server says it changed).
  virtual void OnChannelInfo(int32_t /*id*/, const DisplayChannelInfo& /*info*/) {}
  // The channels the control shows now.
  virtual std::vector<int32_t> WantedChannels() const = 0;
};

// A display control's own sink at the data-sharing server: made on first
// need, registered for the channels the control shows (and only those),
// kept in step with them, and tried again at most every few seconds after
// the server could not be reached. User-interface thread only.
class DisplayConnection : private DisplayServerEvents {
 public:
  // Milliseconds between two attempts to reach the server.
  static constexpr uint64_t kRetryMillis = 5000;

  DisplayConnection(DisplayServerFactory factory, DisplayConnectionClient* client, int32_t mask,
                    int64_t min_interval_ms, const Clock& clock);
  ~DisplayConnection() override;
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;

  // Connects when needed and registers the wanted channels that are not yet
  // registered (and unregisters the others). True while connected.
  bool Sync();
  // A new thinning interval for the sink (registered again when connected).
  void SetMinInterval(int64_t min_interval_ms);
  // Asks for archived values of each channel; false when not connected.
  bool RequestArchive(const std::vector<int32_t>& ids, int64_t start, int64_t end,
                      int32_t max_values);
  // The server, connecting first; null when it cannot be reached.
  DisplayServer* server();
  bool connected() const { return server_ != nullptr; }
  const std::string& last_error() const { return last_error_; }

 private:
  bool Connect();
  void Drop(const std::string& why);
  // DisplayServerEvents.
  void OnNewMeasValues(std::span<const int32_t> ids, std::span<const double> values,
                       std::span<const int64_t> times, std::span<const uint8_t> qualities) override;
  void OnChannelChanged(int32_t id) override;
  void OnArchiveValues(int32_t id, std::span<const double> values, std::span<const int64_t> times,
                       std::span<const uint8_t> qualities) override;
  void Describe(int32_t id);

  DisplayServerFactory factory_;
  DisplayConnectionClient* client_;
  int32_t mask_;
  int64_t min_interval_ms_;
  const Clock& clock_;
  std::unique_ptr<DisplayServer> server_;
  std::set<int32_t> registered_;
  bool tried_ = false;
  uint64_t last_attempt_ms_ = 0;
  std::string last_error_;
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_DISPLAY_CONNECTION_H_
