#ifndef MV_INTERFACES_DATA_SHARE_SUBSCRIPTION_H_
#define MV_INTERFACES_DATA_SHARE_SUBSCRIPTION_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "interfaces/data_share_channel_info.h"
#include "platform/rpc/activation.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// A client's DataShare object of the running valdock (started on demand
// through the class registry) with the one sink a display control, the trips
// control or a channel table keeps on it. Events are handed to the executor,
// which must run them on the client's thread; there they go to the handler
// of the last RegisterSinkType until UnregisterSink or the destructor. The
// handler is shared with queued event tasks, so a task that runs after the
// sink stopped finds none. Used on the client's thread.
class DataShareSubscription {
 public:
  // Creates the DataShare object; `error` tells why it failed.
  [[nodiscard]] static HRESULT Open(EventExecutor executor,
                                    std::unique_ptr<DataShareSubscription>* out,
                                    std::string* error, const ActivationOptions& options = {});
  // Stops the events, unadvises the sink and releases the object.
  ~DataShareSubscription();
  DataShareSubscription(const DataShareSubscription&) = delete;
  DataShareSubscription& operator=(const DataShareSubscription&) = delete;

  // Sends events from now on to `handler`, advising the sink on first use,
  // and registers the sink for the events of `mask`, at most one batch each
  // `min_interval_ms`.
  [[nodiscard]] HRESULT RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                         EventHandler handler);
  // Stops the events (at once, also those already queued) and tells the server.
  [[nodiscard]] HRESULT UnregisterSink();

  // Adds or removes channels of the sink (kDispRegisterSinkChannels or
  // kDispUnregisterSinkChannels); nothing is sent for no channels.
  [[nodiscard]] HRESULT SinkChannels(DispId dispid, std::span<const int32_t> ids);
  // The server's number of channels; a failure when it gave none.
  [[nodiscard]] HRESULT ChannelCount(int32_t* count);
  // At most `max_count` channel ids (none for max_count <= 0).
  [[nodiscard]] HRESULT GetChannelIDs(int32_t max_count, std::vector<int32_t>* ids);
  // The information of channel `id` into `info`, when `found` (the server
  // knows the channel); `info` is left alone otherwise.
  [[nodiscard]] HRESULT GetChannelInformation(int32_t id, DataShareChannelInfo* info,
                                              bool* found);

  // Any other method of the object.
  InvokeResult Invoke(DispId dispid, ArgumentList& args) { return object_->Invoke(dispid, args); }

 private:
  struct Target {
    EventHandler handler;
  };

  DataShareSubscription(std::shared_ptr<RemoteObject> object, EventExecutor executor);

  std::shared_ptr<RemoteObject> object_;
  EventExecutor executor_;
  std::shared_ptr<Target> target_ = std::make_shared<Target>();
  uint32_t cookie_ = 0;
};

}  // namespace mv

#endif  // MV_INTERFACES_DATA_SHARE_SUBSCRIPTION_H_
