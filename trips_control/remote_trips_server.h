#ifndef MV_TRIPS_CONTROL_REMOTE_TRIPS_SERVER_H_
#define MV_TRIPS_CONTROL_REMOTE_TRIPS_SERVER_H_

#include <memory>
#include <string>

#include "interfaces/data_share_subscription.h"
#include "platform/rpc/rpc_client.h"
#include "trips_control/trips_server.h"

namespace mv {

// TripsServer over a DataShare object of the running valdock (started on
// demand through the class registry). Events are handed to `executor`,
// which must run them on the control's thread (a window host posts them to
// its UI thread; tests queue and drain them).
class RemoteTripsServer final : public TripsServer {
 public:
  // Creates the DataShare object. `error` tells why it failed.
  [[nodiscard]] static HRESULT Create(EventExecutor executor,
                                      std::unique_ptr<TripsServer>* out, std::string* error);
  ~RemoteTripsServer() override;

  [[nodiscard]] HRESULT RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                         TripsServerEvents* events) override;
  [[nodiscard]] HRESULT UnregisterSink() override;
  HRESULT ChannelCount(int32_t* count) override;
  [[nodiscard]] HRESULT GetChannelIDs(int32_t max_count, std::vector<int32_t>* ids) override;
  HRESULT GetChannelInformation(int32_t id, ServerChannelInfo* info, bool* found) override;
  [[nodiscard]] HRESULT GetTripInformation(int32_t id, ServerTripInfo* info, bool* found) override;
  HRESULT GetTripList(std::vector<ServerTrip>* trips) override;

 private:
  explicit RemoteTripsServer(std::unique_ptr<DataShareSubscription> data_share)
      : data_share_(std::move(data_share)) {}
  // Hands one server event to `events`; other events are ignored, and so
  // are arguments that do not convert.
  [[nodiscard]] static HRESULT Deliver(TripsServerEvents* events, DispId dispid,
                                       ArgumentList& args);

  std::unique_ptr<DataShareSubscription> data_share_;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_REMOTE_TRIPS_SERVER_H_
