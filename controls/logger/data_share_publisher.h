#ifndef MV_CONTROLS_LOGGER_DATA_SHARE_PUBLISHER_H_
#define MV_CONTROLS_LOGGER_DATA_SHARE_PUBLISHER_H_

#include <memory>
#include <string>

#include "controls/logger/value_publisher.h"
#include "platform/rpc/activation.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// Publishes to a running valdock through a DataShare object of the
// transport. Thread-safe (the remote object is).
class DataSharePublisher final : public ValuePublisher {
 public:
  // Uses `data_share`, already registered as the source `source_id` (the
  // main program hands over its own object and identifier).
  DataSharePublisher(std::shared_ptr<RemoteObject> data_share, uint32_t source_id);

  // Creates a "Valdock.DataShare.1" object (starting valdock when none
  // runs) and registers it as the source `source_name`. The failure of
  // either step with a text in `error`.
  [[nodiscard]] static HRESULT Connect(const std::string& source_name,
                                       std::unique_ptr<DataSharePublisher>* out,
                                       std::string* error,
                                       const ActivationOptions& options = {});

  uint32_t source_id() const override { return source_id_; }
  HRESULT AddChannel(int32_t id, const std::string& name, const std::string& units) override;
  HRESULT RemoveChannel(int32_t id) override;
  HRESULT AddValues(const std::vector<PublishedValue>& values) override;

 private:
  const std::shared_ptr<RemoteObject> data_share_;
  const uint32_t source_id_;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_DATA_SHARE_PUBLISHER_H_
