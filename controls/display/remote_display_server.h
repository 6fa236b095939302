#ifndef MV_CONTROLS_DISPLAY_REMOTE_DISPLAY_SERVER_H_
#define MV_CONTROLS_DISPLAY_REMOTE_DISPLAY_SERVER_H_

#include <memory>
#include <string>

#include "controls/display/display_server.h"
#include "interfaces/data_share_subscription.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// DisplayServer over a DataShare object of the running valdock (started on
// demand through the class registry). Events are handed to `executor`,
// which must run them on the control's thread.
class RemoteDisplayServer final : public DisplayServer {
 public:
  // Creates the DataShare object; `error` tells why it failed.
  [[nodiscard]] static HRESULT Create(EventExecutor executor,
                                      std::unique_ptr<DisplayServer>* out, std::string* error);
  ~RemoteDisplayServer() override;

  [[nodiscard]] HRESULT RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                         DisplayServerEvents* events) override;
  [[nodiscard]] HRESULT RegisterSinkChannels(std::span<const int32_t> ids) override;
  [[nodiscard]] HRESULT UnregisterSinkChannels(std::span<const int32_t> ids) override;
  [[nodiscard]] HRESULT UnregisterSink() override;
  [[nodiscard]] HRESULT GetChannelIDs(std::vector<int32_t>* ids) override;
  [[nodiscard]] HRESULT GetChannelInformation(int32_t id, DisplayChannelInfo* info,
                                              bool* found) override;
  [[nodiscard]] HRESULT RequestArchiveTimeSpan(int32_t id, int32_t max_values, int64_t start,
                                               int64_t end) override;

 private:
  explicit RemoteDisplayServer(std::unique_ptr<DataShareSubscription> data_share)
      : data_share_(std::move(data_share)) {}

  std::unique_ptr<DataShareSubscription> data_share_;
};

// Decodes one event of a DataShare sink (values, a channel change or an
// archive answer) and hands it to `events`; other events are ignored, and
// so are arguments that do not convert. Runs on the control's thread.
HRESULT DispatchDisplayEvent(DisplayServerEvents* events, DispId dispid, ArgumentList& args);

// The factory the display controls use in the program: a remote server whose
// events run through `executor`.
DisplayServerFactory RemoteDisplayServerFactory(EventExecutor executor);

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_REMOTE_DISPLAY_SERVER_H_
