#include "server/data_share.h"

#include <utility>

#include "interfaces/data_share_methods.h"
#include "platform/mutex.h"
#include "server/core/diagnostics/exception_guard.h"
#include "server/event_forwarder.h"
#include "server/fault_context.h"

namespace mv {

// Methods the interface leaves without a guard of their own: the two time
// conversions and the two selected-channel calls.
const CDataShare::Entry CDataShare::kEntries[] = {
    {kDispRegisterSource, &CDataShare::RegisterSource, true},
    {kDispRegisterSink, &CDataShare::RegisterSink, true},
    {kDispUnregisterSource, &CDataShare::UnregisterSource, true},
    {kDispUnregisterSink, &CDataShare::UnregisterSink, true},
    {kDispAddChannel, &CDataShare::AddChannel, true},
    {kDispRemoveChannel, &CDataShare::RemoveChannel, true},
    {kDispAddValue, &CDataShare::AddValue, true},
    {kDispAddValues, &CDataShare::AddValues, true},
    {kDispAddValuesSingleChannel, &CDataShare::AddValuesSingleChannel, true},
    {kDispAddValuesSingleTime, &CDataShare::AddValuesSingleTime, true},
    {kDispAddValuesSingleChannelAndQuality, &CDataShare::AddValuesSingleChannelAndQuality, true},
    {kDispAddValuesSingleTimeAndQuality, &CDataShare::AddValuesSingleTimeAndQuality, true},
    {kDispGetChannelInformation, &CDataShare::GetChannelInformation, true},
    {kDispChannelCount, &CDataShare::ChannelCount, true},
    {kDispGetChannelIDs, &CDataShare::GetChannelIDs, true},
    {kDispGetChannelHistory, &CDataShare::GetChannelHistory, true},
    {kDispAddTyChannel, &CDataShare::AddTyChannel, true},
    {kDispAddTyValue, &CDataShare::AddTyValue, true},
    {kDispAddTyValues, &CDataShare::AddTyValues, true},
    {kDispAddTyValuesSingleChannel, &CDataShare::AddTyValuesSingleChannel, true},
    {kDispAddTyValuesSingleTime, &CDataShare::AddTyValuesSingleTime, true},
    {kDispAddTyValuesSingleChannelAndQuality, &CDataShare::AddTyValuesSingleChannelAndQuality,
     true},
    {kDispAddTyValuesSingleTimeAndQuality, &CDataShare::AddTyValuesSingleTimeAndQuality, true},
    {kDispGetTyChannelInformation, &CDataShare::GetTyChannelInformation, true},
    {kDispGetTyChannelHistory, &CDataShare::GetTyChannelHistory, true},
    {kDispRequestArchiveTimeSpan, &CDataShare::RequestArchiveTimeSpan, true},
    {kDispMSecTimeToDate, &CDataShare::MSecTimeToDate, false},
    {kDispDateToMSecTime, &CDataShare::DateToMSecTime, false},
    {kDispNewTrips, &CDataShare::NewTrips, true},
    {kDispSetTripInformation, &CDataShare::SetTripInformation, true},
    {kDispGetTripInformation, &CDataShare::GetTripInformation, true},
    {kDispGetTripList, &CDataShare::GetTripList, true},
    {kDispLogGroupCount, &CDataShare::LogGroupCount, true},
    {kDispLogRuleCount, &CDataShare::LogRuleCount, true},
    {kDispGetLogGroup, &CDataShare::GetLogGroup, true},
    {kDispGetLogRule, &CDataShare::GetLogRule, true},
    {kDispRemoveLogGroup, &CDataShare::RemoveLogGroup, true},
    {kDispRemoveLogRule, &CDataShare::RemoveLogRule, true},
    {kDispRemoveAllLogGroupsAndRules, &CDataShare::RemoveAllLogGroupsAndRules, true},
    {kDispAddLogGroup, &CDataShare::AddLogGroup, true},
    {kDispAddLogRule, &CDataShare::AddLogRule, true},
    {kDispGetLogGroupActivation, &CDataShare::GetLogGroupActivation, true},
    {kDispGetChannelLogActivation, &CDataShare::GetChannelLogActivation, true},
    {kDispCleanArchives, &CDataShare::CleanArchives, true},
    {kDispRegisterSinkType, &CDataShare::RegisterSinkType, true},
    {kDispActiveLogChannelsForSource, &CDataShare::ActiveLogChannelsForSource, true},
    {kDispSetArchiveDirectory, &CDataShare::SetArchiveDirectory, true},
    {kDispActivateManualLogRule, &CDataShare::ActivateManualLogRule, true},
    {kDispSetChannelDescription, &CDataShare::SetChannelDescription, true},
    {kDispGetMostRecentArchiveTimestamp, &CDataShare::GetMostRecentArchiveTimestamp, true},
    {kDispForceArchiving, &CDataShare::ForceArchiving, true},
    {kDispGetNetworkStatus, &CDataShare::GetNetworkStatus, true},
    {kDispGetManualLogChannelIDs, &CDataShare::GetManualLogChannelIDs, true},
    {kDispRegisterSinkChannels, &CDataShare::RegisterSinkChannels, false},
    {kDispUnregisterSinkChannels, &CDataShare::UnregisterSinkChannels, false},
    {kDispAddChannelEx, &CDataShare::AddChannelEx, true},
    {kDispAddChannelWithFormat, &CDataShare::AddChannelWithFormat, true},
    {kDispGetChannelInformationWithFormat, &CDataShare::GetChannelInformationWithFormat, true},
    {kDispGetLogRuleWithReduction, &CDataShare::GetLogRuleWithReduction, true},
    {kDispAddLogRuleWithReduction, &CDataShare::AddLogRuleWithReduction, true},
    {kDispInjectValues, &CDataShare::InjectValues, true},
    // The DN twins take the same bits as their CURRENCY twins.
    {kDispAddValueDN, &CDataShare::AddValue, true},
    {kDispAddValuesDN, &CDataShare::AddValues, true},
    {kDispAddValuesSingleChannelDN, &CDataShare::AddValuesSingleChannel, true},
    {kDispAddValuesSingleTimeDN, &CDataShare::AddValuesSingleTime, true},
    {kDispAddValuesSingleChannelAndQualityDN, &CDataShare::AddValuesSingleChannelAndQuality,
     true},
    {kDispAddValuesSingleTimeAndQualityDN, &CDataShare::AddValuesSingleTimeAndQuality, true},
    {kDispGetChannelHistoryDN, &CDataShare::GetChannelHistoryDN, true},
    {kDispRequestArchiveTimeSpanDN, &CDataShare::RequestArchiveTimeSpan, true},
    {kDispNewTripsDN, &CDataShare::NewTrips, true},
    {kDispGetLogRuleDN, &CDataShare::GetLogRule, true},
    {kDispAddLogRuleDN, &CDataShare::AddLogRule, true},
    {kDispCleanArchivesDN, &CDataShare::CleanArchives, true},
    {kDispRegisterSinkTypeDN, &CDataShare::RegisterSinkTypeDN, true},
    {kDispGetMostRecentArchiveTimestampDN, &CDataShare::GetMostRecentArchiveTimestamp, true},
    {kDispGetNetworkStatusDN, &CDataShare::GetNetworkStatusDN, true},
    {kDispDisableArchiving, &CDataShare::DisableArchiving, true},
    {kDispIsArchivingDisabled, &CDataShare::IsArchivingDisabled, true},
    {kDispGetLogRuleWithReductionDN, &CDataShare::GetLogRuleWithReduction, true},
    {kDispAddLogRuleWithReductionDN, &CDataShare::AddLogRuleWithReduction, true},
    {kDispInjectValuesDN, &CDataShare::InjectValues, true},
};

CDataShare::CDataShare(const DataShareServices& services)
    : services_(services),
      module_(*services.module),
      mask_(std::make_shared<std::atomic<int32_t>>(0)),
      sink_(*services.module) {
  static_assert(std::size(kEntries) == kDataShareMethodCount);
  if (services_.directory != nullptr) {
    MutexLock lock(module_.global_lock());
    requester_ = services_.directory->Add(&sink_);
  }
}

CDataShare::~CDataShare() {
  // Gone from the directory before the sink goes, so no answer from another
  // PC can reach it any more.
  if (services_.directory != nullptr) {
    MutexLock lock(module_.global_lock());
    services_.directory->Remove(requester_);
  }
  // A source released without unregistering (its program ended or crashed
  // and the transport released its objects) gives its slot back.
  if (const uint32_t id = source_id(); id != 0) {
    MutexLock lock(module_.global_lock());
    (void)module_.source_slots().UnregisterSource(id, module_.settings().computer_id);
  }
}

const CDataShare::Entry* CDataShare::FindEntry(DispIdNumber dispid) {
  for (const Entry& e : kEntries) {
    if (e.dispid == dispid) return &e;
  }
  return nullptr;
}

InvokeResult CDataShare::Invoke(DispId dispid, ArgumentList& args) {
  InvokeResult result;
  const MethodInfo* method = FindDataShareMethod(dispid);
  const Entry* entry = FindEntry(dispid);
  if (method == nullptr || entry == nullptr) {
    result.hr = DISP_E_MEMBERNOTFOUND;
    return result;
  }
  CallArgs call;
  result.hr = call.Bind(*method, args);
  if (FAILED(result.hr)) return result;
  Variant* ret = RetvalOf(*method) != nullptr ? &result.value : nullptr;
  if (entry->guarded) {
    result.hr = GuardedCall([&] { return FaultContext(dispid, call, source_id()); },
                            [&] { return (this->*(entry->handler))(call, ret); });
  } else {
    result.hr = (this->*(entry->handler))(call, ret);
  }
  if (result.hr == RPC_E_SERVERFAULT) {
    if (std::optional<ErrorInfo> info = TakeThreadErrorInfo()) {
      result.error_text = info->description;
    }
  }
  return result;
}

HRESULT CDataShare::Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  *cookie = sink_.Advise(std::make_shared<EventForwarder>(std::move(sink), mask_));
  return *cookie != 0 ? S_OK : E_FAIL;
}

HRESULT CDataShare::Unadvise(uint32_t cookie) {
  return sink_.Unadvise(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
}

HRESULT CDataShare::NeedSource() const { return source_id() == 0 ? E_ACCESSDENIED : S_OK; }

HRESULT CDataShare::NeedOwnChannel(ChannelID id) const {
  const uint32_t source = source_id();
  if (source == 0) return E_ACCESSDENIED;
  return ChannelBelongsToSource(id, source) ? S_OK : E_HANDLE;
}

}  // namespace mv
