#include "server/data_share.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "interfaces/data_share_methods.h"
#include "platform/mutex.h"
#include "server/core/diagnostics/exception_guard.h"
#include "server/event_forwarder.h"

namespace mv {

CDataShare::CDataShare(const DataShareServices& services)
    : services_(services),
      module_(*services.module),
      mask_(std::make_shared<std::atomic<int32_t>>(0)),
      sink_(*services.module) {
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

namespace {

// The batch methods: they only read their arrays, passed by reference as the
// interface declares them, so a client is not sent its batch back; and they
// wait for no client (the intake takes the global lock only, whose holders
// never wait for a client), so they run where the call was read.
constexpr DispIdNumber kBatchMethods[] = {
    kDispAddValues,
    kDispAddValuesSingleChannel,
    kDispAddValuesSingleTime,
    kDispAddValuesSingleChannelAndQuality,
    kDispAddValuesSingleTimeAndQuality,
    kDispAddTyValues,
    kDispAddTyValuesSingleChannel,
    kDispAddTyValuesSingleTime,
    kDispAddTyValuesSingleChannelAndQuality,
    kDispAddTyValuesSingleTimeAndQuality,
};

bool IsBatchMethod(DispId dispid) {
  return std::find(std::begin(kBatchMethods), std::end(kBatchMethods), dispid) !=
         std::end(kBatchMethods);
}

}  // namespace

bool CDataShare::RunsWhereRead(DispId dispid) const { return IsBatchMethod(dispid); }

InvokeResult CDataShare::Invoke(DispId dispid, ArgumentList& args) {
  InvokeResult result = InvokeDispatchRow(
      *this, Rows(), FindDataShareMethod(dispid), dispid, args,
      [](auto& text, auto& run, std::string*) { return GuardedCall(text, run); });
  result.arguments_unchanged = IsBatchMethod(dispid);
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
