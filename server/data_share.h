#ifndef MV_SERVER_DATA_SHARE_H_
#define MV_SERVER_DATA_SHARE_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "interfaces/interface_types.h"
#include "platform/rpc/rpc_dispatch.h"
#include "server/core/archive/disk_history.h"
#include "server/core/exe_module.h"
#include "server/core/peers/peer_network.h"
#include "server/core/delivery/sink.h"
#include "server/call_args.h"
#include "server/dispatch_table.h"
#include "server/peer_archive_context.h"
#include "server/requester_directory.h"

namespace mv {

// What every DataShare object of the process works on. All must outlive the
// objects; `history` may be null (no archive: archive reads answer false),
// `network` too (no peer links: the network status comes from the settings),
// and `directory` (no requester numbers: archives of other PCs cannot be
// asked for).
struct DataShareServices {
  CExeModule* module = nullptr;
  CDiskHistory* history = nullptr;
  const Clock* clock = nullptr;
  PeerNetwork* network = nullptr;
  RequesterDirectory* directory = nullptr;
};

// One client connection's DataShare object: the IDataShare methods bound to
// the server core. Invoke checks each call's arguments against the method
// table (interfaces/data_share_methods.h), then runs the method: its own
// argument checks, conversions outside the global lock, the core call, and
// the by-reference results written back into `args`. Every method body,
// except the few the interface leaves unguarded, runs under GuardedCall, so
// a fault becomes RPC_E_SERVERFAULT with a report and the server goes on.
//
// The object is a source once RegisterSource gave it an identifier, and a
// sink while registered (its CSink, whose delivery thread raises the events
// through the handlers advised here). Thread-safe: calls may arrive on
// several threads at once; the core's global lock serialises the work.
class CDataShare : public DispatchObject {
 public:
  // Takes a requester number from the directory (under the global lock).
  explicit CDataShare(const DataShareServices& services);
  // Gives the requester number back and stops the sink's delivery thread. A
  // source registration is kept (its slot stays in use until the server
  // ends, so the same name gets it back).
  ~CDataShare() override;

  CDataShare(const CDataShare&) = delete;
  CDataShare& operator=(const CDataShare&) = delete;

  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;
  // The value batch methods run where the call was read.
  bool RunsWhereRead(DispId dispid) const override;
  [[nodiscard]] HRESULT Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) override;
  HRESULT Unadvise(uint32_t cookie) override;

  // The source identifier; 0 while the object is no source.
  uint32_t source_id() const { return source_id_.load(); }

 private:
  // One row per method (data_share_table.cpp): DISPID, body, fault text.
  using Row = DispatchRow<CDataShare>;
  static std::span<const Row> Rows();

  // Source checks: E_ACCESSDENIED without a source; with `id`, E_HANDLE when
  // the channel lies outside the source's range.
  [[nodiscard]] HRESULT NeedSource() const;
  HRESULT NeedOwnChannel(ChannelID id) const;

  // --- Sources and sinks (data_share_sinks.cpp) ---
  [[nodiscard]] HRESULT RegisterSource(CallArgs& a, Variant* ret);
  HRESULT UnregisterSource(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT ActiveLogChannelsForSource(CallArgs& a, Variant* ret);
  HRESULT RegisterSink(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT UnregisterSink(CallArgs& a, Variant* ret);
  HRESULT RegisterSinkType(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT RegisterSinkTypeDN(CallArgs& a, Variant* ret);
  HRESULT RegisterSinkChannels(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT UnregisterSinkChannels(CallArgs& a, Variant* ret);
  void PublishMask();

  // --- Channels (data_share_channels.cpp) ---
  [[nodiscard]] HRESULT AddChannel(CallArgs& a, Variant* ret);
  HRESULT AddChannelEx(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT AddChannelWithFormat(CallArgs& a, Variant* ret);
  HRESULT AddTyChannel(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT AddChannelCommon(ChannelDefinition& setup, bool unique_name, Variant* name_out);
  HRESULT RemoveChannel(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT SetChannelDescription(CallArgs& a, Variant* ret);
  HRESULT GetChannelInformation(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetChannelInformationWithFormat(CallArgs& a, Variant* ret);
  HRESULT GetTyChannelInformation(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT ChannelCount(CallArgs& a, Variant* ret);
  HRESULT GetChannelIDs(CallArgs& a, Variant* ret);

  // --- Values (data_share_values.cpp) ---
  [[nodiscard]] HRESULT AddValue(CallArgs& a, Variant* ret);
  HRESULT AddTyValue(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT AddValues(CallArgs& a, Variant* ret);
  HRESULT AddValuesSingleChannel(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT AddValuesSingleTime(CallArgs& a, Variant* ret);
  HRESULT AddValuesSingleChannelAndQuality(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT AddValuesSingleTimeAndQuality(CallArgs& a, Variant* ret);
  HRESULT AddTyValues(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT AddTyValuesSingleChannel(CallArgs& a, Variant* ret);
  HRESULT AddTyValuesSingleTime(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT AddTyValuesSingleChannelAndQuality(CallArgs& a, Variant* ret);
  HRESULT AddTyValuesSingleTimeAndQuality(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT InjectValues(CallArgs& a, Variant* ret);
  HRESULT GetChannelHistory(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetTyChannelHistory(CallArgs& a, Variant* ret);
  HRESULT GetChannelHistoryDN(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT History(CallArgs& a, Variant* ret, VARTYPE value_vt, VARTYPE time_vt);

  // --- Archive control (data_share_archive.cpp) ---
  [[nodiscard]] HRESULT GetChannelLogActivation(CallArgs& a, Variant* ret);
  HRESULT ForceArchiving(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT DisableArchiving(CallArgs& a, Variant* ret);
  HRESULT IsArchivingDisabled(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT RequestArchiveTimeSpan(CallArgs& a, Variant* ret);
  HRESULT CleanArchives(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT SetArchiveDirectory(CallArgs& a, Variant* ret);
  HRESULT GetMostRecentArchiveTimestamp(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetNetworkStatus(CallArgs& a, Variant* ret);
  HRESULT GetNetworkStatusDN(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT NetworkStatus(CallArgs& a, Variant* ret, VARTYPE time_vt);
  HRESULT LinkStatus(CallArgs& a, Variant* ret, VARTYPE time_vt, int32_t n);
  [[nodiscard]] HRESULT MSecTimeToDate(CallArgs& a, Variant* ret);
  HRESULT DateToMSecTime(CallArgs& a, Variant* ret);

  // --- Trips, log groups and log rules (data_share_logs.cpp) ---
  [[nodiscard]] HRESULT NewTrips(CallArgs& a, Variant* ret);
  HRESULT SetTripInformation(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetTripInformation(CallArgs& a, Variant* ret);
  HRESULT GetTripList(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT LogGroupCount(CallArgs& a, Variant* ret);
  HRESULT LogRuleCount(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetLogGroup(CallArgs& a, Variant* ret);
  HRESULT GetLogRule(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetLogRuleWithReduction(CallArgs& a, Variant* ret);
  HRESULT LogRule(CallArgs& a, Variant* ret, bool with_reduction);
  [[nodiscard]] HRESULT RemoveLogGroup(CallArgs& a, Variant* ret);
  HRESULT RemoveLogRule(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT RemoveAllLogGroupsAndRules(CallArgs& a, Variant* ret);
  HRESULT AddLogGroup(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT AddLogRule(CallArgs& a, Variant* ret);
  HRESULT AddLogRuleWithReduction(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT NewLogRule(CallArgs& a, Variant* ret, bool with_reduction);
  HRESULT GetLogGroupActivation(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT ActivateManualLogRule(CallArgs& a, Variant* ret);
  HRESULT GetManualLogChannelIDs(CallArgs& a, Variant* ret);

  static const Row kRows[];

  const DataShareServices services_;
  CExeModule& module_;
  std::atomic<uint32_t> source_id_{0};
  // This object's number in archive requests to other PCs; 0 without a
  // directory.
  uint32_t requester_ = 0;
  // The sink's mask as the event forwarders read it (see PublishMask).
  const std::shared_ptr<std::atomic<int32_t>> mask_;
  CSink sink_;
};

}  // namespace mv

#endif  // MV_SERVER_DATA_SHARE_H_
