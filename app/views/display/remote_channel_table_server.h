#ifndef MV_APP_VIEWS_DISPLAY_REMOTE_CHANNEL_TABLE_SERVER_H_
#define MV_APP_VIEWS_DISPLAY_REMOTE_CHANNEL_TABLE_SERVER_H_

#include <memory>
#include <string>

#include "app/views/display/channel_table_server.h"
#include "interfaces/data_share_subscription.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// Hands one server event to `events`: NewMeasValue, NewMeasValues (the
// arrays cut to the shortest of them and the count) and NewLogStatus; other
// events are ignored. E_INVALIDARG for an event of those three that lacks
// its arguments.
HRESULT DispatchChannelTableEvent(ChannelTableEvents* events, DispId dispid, ArgumentList& args);

// ChannelTableServer over a DataShare object of the running valdock (started
// on demand). Events are handed to `executor`, which runs them on the
// table's thread (the window posts them to its thread).
class RemoteChannelTableServer final : public ChannelTableServer {
 public:
  // Creates the DataShare object; null with *error when that fails.
  // `home`: the suite home, empty for the default.
  static std::unique_ptr<ChannelTableServer> Create(EventExecutor executor, std::string* error,
                                                    const std::string& home = "");
  ~RemoteChannelTableServer() override;

  HRESULT RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                           ChannelTableEvents* events) override;
  HRESULT UnregisterSink() override;
  HRESULT GetChannelLogActivation(std::span<const int32_t> ids,
                                  std::vector<bool>* active) override;
  bool IsArchivingDisabled() override;

 private:
  explicit RemoteChannelTableServer(std::unique_ptr<DataShareSubscription> data_share)
      : data_share_(std::move(data_share)) {}

  std::unique_ptr<DataShareSubscription> data_share_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_REMOTE_CHANNEL_TABLE_SERVER_H_
