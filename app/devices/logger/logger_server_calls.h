#ifndef MV_APP_DEVICES_LOGGER_LOGGER_SERVER_CALLS_H_
#define MV_APP_DEVICES_LOGGER_LOGGER_SERVER_CALLS_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "app/devices/logger/logger_services.h"
#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// One call of the program's DataShare object by DISPID.
using DataShareInvoker = std::function<InvokeResult(DispId dispid, ArgumentList& args)>;

// The data-sharing server's calls a logger makes during a retrieval and
// for its log state, over `invoke`. Each returns the call's HRESULT.
[[nodiscard]] HRESULT ForceArchivingAt(const DataShareInvoker& invoke, int32_t id, int32_t mask,
                                       bool on);
// The newest archive time stamp (FILETIME bits) of the selected channels;
// 0 when none.
[[nodiscard]] HRESULT MostRecentArchiveTimestampAt(const DataShareInvoker& invoke, int32_t id,
                                                   int32_t mask, int64_t* time);
// One state per identifier: true when the channel exists and is logged.
[[nodiscard]] HRESULT ChannelLogActivationAt(const DataShareInvoker& invoke,
                                             const std::vector<int32_t>& ids,
                                             std::vector<bool>* active);

// Points the three server members of `services` at `invoke`; an empty one
// clears them (no server object).
void ConnectLoggerServer(LoggerServices* services, DataShareInvoker invoke);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_LOGGER_SERVER_CALLS_H_
