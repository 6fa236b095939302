#ifndef MV_APP_SHELL_DATA_HUB_H_
#define MV_APP_SHELL_DATA_HUB_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/server_events.h"
#include "interfaces/interface_types.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// The name the main program registers as a source under.
inline constexpr char kMainProgramSourceName[] = "Tessavo|Tessa";
// The main window's event sink: log, alarm and network status, and trips,
// at most once a second.
inline constexpr int32_t kMainSinkMask = 0x02 | 0x04;
inline constexpr int64_t kMainSinkIntervalMs = 1000;

// Hands one event of the main window's sink to the status log's handlers:
// alarm, log, network status and trips; other events are not selected by the
// sink's mask and are ignored. E_INVALIDARG, with nothing written, for an
// event whose arguments are missing; array arguments shorter than the count
// give as many entries as every array holds.
HRESULT DispatchServerEvent(ServerEventLog* log, DispId dispid, ArgumentList& args);

// The main program's connection to the data-sharing server while a
// configuration is open: one object registered as the program's source
// (gDataShare, gSourceID) and one registered as the main window's event sink
// (ds). User-interface thread only.
class DataHub {
 public:
  virtual ~DataHub() = default;
  // Creates and registers whichever of the two objects is missing; a second
  // call changes nothing. False with `error` set when the server could not
  // be reached or refused; what was made stays until Disconnect.
  [[nodiscard]] virtual bool Connect(std::string* error) = 0;
  // Unregisters the source and the sink and releases both objects.
  virtual void Disconnect() = 0;
  // The source identifier of the last registration (0 before the first);
  // kept after Disconnect until the next registration.
  virtual int32_t source_id() const = 0;
  // The source object (null while not connected), for callers that publish
  // or ask the server.
  virtual std::shared_ptr<RemoteObject> source() const = 0;

  // --- The server's log groups, asked through the event sink ---
  // The in-use and active flag of each log group and the number of groups.
  // False while not connected or when the server refused.
  [[nodiscard]] virtual bool GetLogGroupActivation(std::vector<bool>* in_use,
                                                   std::vector<bool>* active,
                                                   int32_t* count) = 0;
  virtual int32_t LogGroupCount() = 0;
  // The name of log group `group`; "" when there is none.
  virtual std::string LogGroupName(int16_t group) = 0;
  virtual void RemoveLogGroup(int16_t group) = 0;
  virtual bool IsArchivingDisabled() = 0;
  // Switches archiving off (true) or on again (false).
  virtual void DisableArchiving(bool /*disable*/) {}
  // The server's name of a channel; nothing when it does not know it.
  virtual std::optional<std::string> ChannelName(int32_t /*channel_id*/) { return std::nullopt; }
  // True when a connection was made and the server has gone since (it
  // ended or died): nothing reaches it, nor its archive, any more.
  virtual bool ServerGone() const { return false; }
};

// A DataHub over the suite's local-server transport (the server starts on
// the first creation).
class RpcDataHub : public DataHub {
 public:
  // `home`: the suite home, empty for the default.
  explicit RpcDataHub(std::string home = "") : home_(std::move(home)) {}
  ~RpcDataHub() override { Disconnect(); }

  bool Connect(std::string* error) override;
  void Disconnect() override;
  int32_t source_id() const override { return source_id_; }
  std::shared_ptr<RemoteObject> source() const override { return source_; }
  bool GetLogGroupActivation(std::vector<bool>* in_use, std::vector<bool>* active,
                             int32_t* count) override;
  int32_t LogGroupCount() override;
  std::string LogGroupName(int16_t group) override;
  void RemoveLogGroup(int16_t group) override;
  bool IsArchivingDisabled() override;
  void DisableArchiving(bool disable) override;
  std::optional<std::string> ChannelName(int32_t channel_id) override;
  bool ServerGone() const override {
    return (source_ != nullptr && !source_->connected()) || (sink_ != nullptr && !sink_->connected());
  }

  // The sink's status and trips events go to `log` (not owned; it must
  // outlive the connection), each run by `executor` (the window posts them
  // to its thread; none: on the delivery thread). Takes effect at the next
  // connection.
  void SetEventLog(ServerEventLog* log, EventExecutor executor) {
    event_log_ = log;
    executor_ = std::move(executor);
  }

 private:
  // Calls `dispid` on the sink object; a failed InvokeResult while not
  // connected.
  InvokeResult CallSink(DispIdNumber dispid, ArgumentList& args);

  std::string home_;
  std::shared_ptr<RemoteObject> source_;
  std::shared_ptr<RemoteObject> sink_;
  int32_t source_id_ = 0;
  bool registered_ = false;
  ServerEventLog* event_log_ = nullptr;
  EventExecutor executor_;
  uint32_t cookie_ = 0;
};

}  // namespace mv

#endif  // MV_APP_SHELL_DATA_HUB_H_
