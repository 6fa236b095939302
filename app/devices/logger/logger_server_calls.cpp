/*
 * Wraps three calls of the data-sharing server as plain functions and plugs them into
 * LoggerServices. Each function packs its arguments in the server's order, calls through the
 * invoker and unpacks the answer, passing a failed HRESULT straight back. ConnectLoggerServer
 * binds them to one invoker, so loggers need no knowledge of DISPIDs or variants.
 */
#include "app/devices/logger/logger_server_calls.h"

#include "interfaces/data_share_methods.h"
#include "platform/safe_array.h"

namespace mv {

HRESULT ForceArchivingAt(const DataShareInvoker& invoke, int32_t id, int32_t mask, bool on) {
  ArgumentList args{{Variant(id), false}, {Variant(mask), false}, {Variant(on), false}};
  return invoke(kDispForceArchiving, args).hr;
}

HRESULT MostRecentArchiveTimestampAt(const DataShareInvoker& invoke, int32_t id, int32_t mask,
                                     int64_t* time) {
  ArgumentList args{{Variant(id), false}, {Variant(mask), false}};
  const InvokeResult result = invoke(kDispGetMostRecentArchiveTimestamp, args);
  if (FAILED(result.hr)) return result.hr;
  // The time stamp arrives as a currency value, a 64-bit integer underneath; a failed conversion
  // is returned like a failed call.
  return result.value.ToCurrency(time);
}

HRESULT ChannelLogActivationAt(const DataShareInvoker& invoke, const std::vector<int32_t>& ids,
                               std::vector<bool>* active) {
  // Every state starts as false, so a failed call or a short answer reads as "not logged".
  active->assign(ids.size(), false);
  if (ids.empty()) return S_OK;
  // The flag beside each value marks it as by-reference; the server puts its answer into the empty
  // third argument.
  ArgumentList args{{Variant(static_cast<int32_t>(ids.size())), false},
                    {Variant(SafeArray::FromVector(VT_I4, ids)), true},
                    {Variant(), true}};
  const InvokeResult result = invoke(kDispGetChannelLogActivation, args);
  if (FAILED(result.hr)) return result.hr;
  if (!args[2].value.IsArray()) return DISP_E_TYPEMISMATCH;
  const auto states = args[2].value.Array().Elements<int16_t>();
  // The shorter length limits the copy: three identifiers with two states leave the third false.
  // Any nonzero state counts as true, including the -1 of VARIANT_TRUE.
  for (size_t i = 0; i < ids.size() && i < states.size(); ++i) (*active)[i] = states[i] != 0;
  return S_OK;
}

void ConnectLoggerServer(LoggerServices* services, DataShareInvoker invoke) {
  // Wrapping an empty invoker would give members that look set but throw when called, so they are
  // cleared instead.
  if (!invoke) {
    services->force_archiving = nullptr;
    services->most_recent_archive_timestamp = nullptr;
    services->channel_log_activation = nullptr;
    return;
  }
  services->force_archiving = [invoke](int32_t id, int32_t mask, bool on) {
    return ForceArchivingAt(invoke, id, mask, on);
  };
  services->most_recent_archive_timestamp = [invoke](int32_t id, int32_t mask, int64_t* time) {
    return MostRecentArchiveTimestampAt(invoke, id, mask, time);
  };
  services->channel_log_activation = [invoke](const std::vector<int32_t>& ids,
                                              std::vector<bool>* active) {
    return ChannelLogActivationAt(invoke, ids, active);
  };
}

}  // namespace mv
