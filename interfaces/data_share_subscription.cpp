/*
 * Wraps a remote DataShare object so that typed C++ calls become dispatch calls. A call packs its
 * arguments in the order the server expects, invokes by DISPID and reads the answer from the
 * return value or the by-reference arguments. Events come the other way: the callback given to
 * Advise looks up the handler in a shared target, which RegisterSinkType fills and UnregisterSink
 * or the destructor empties. The cookie, zero until the first successful Advise, decides whether a
 * sink is still to be advised and whether there is one to unadvise.
 */
#include "interfaces/data_share_subscription.h"

#include <algorithm>

#include "interfaces/class_ids.h"
#include "interfaces/data_share_arguments.h"
#include "interfaces/data_share_methods.h"
#include "platform/safe_array.h"

namespace mv {

HRESULT DataShareSubscription::Open(EventExecutor executor,
                                    std::unique_ptr<DataShareSubscription>* out,
                                    std::string* error, const ActivationOptions& options) {
  std::shared_ptr<RemoteObject> object;
  const HRESULT hr = CreateObject(kDataShareProgId, &object, error, options);
  if (FAILED(hr)) return hr;
  out->reset(new DataShareSubscription(std::move(object), std::move(executor)));
  return S_OK;
}

DataShareSubscription::DataShareSubscription(std::shared_ptr<RemoteObject> object,
                                             EventExecutor executor)
    : object_(std::move(object)), executor_(std::move(executor)) {}

DataShareSubscription::~DataShareSubscription() {
  // Emptied before the remote calls below, so an event task that runs while they are under way
  // finds no handler.
  target_->handler = nullptr;
  // Teardown: a server that has gone cannot be told any more.
  if (cookie_ != 0) (void)object_->Unadvise(cookie_);
  object_->Release();
}

HRESULT DataShareSubscription::RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                                EventHandler handler) {
  target_->handler = std::move(handler);
  // UnregisterSink leaves the cookie set, so registering again reuses the advised sink and only
  // swaps the handler. A second Advise would overwrite the first cookie, and the destructor could
  // then no longer unadvise that sink.
  if (cookie_ == 0) {
    // Held weakly because an event may arrive after this object is gone: lock() then gives null
    // and the event ends with S_OK. A captured `this` would dangle there.
    std::weak_ptr<Target> weak = target_;
    const HRESULT hr = object_->Advise(
        [weak](DispId dispid, ArgumentList& args) {
          std::shared_ptr<Target> target = weak.lock();
          // A copy: the handler may stop the sink, which drops the target's.
          const EventHandler handler = target ? target->handler : nullptr;
          return handler ? handler(dispid, args) : S_OK;
        },
        &cookie_, executor_);
    if (FAILED(hr)) return hr;
  }
  // The interval travels as CURRENCY milliseconds: value × 10000.
  ArgumentList args{InArgument(Variant(mask)),
                    InArgument(Variant::Currency(min_interval_ms * 10000))};
  return object_->Invoke(kDispRegisterSinkType, args).hr;
}

HRESULT DataShareSubscription::UnregisterSink() {
  target_->handler = nullptr;
  ArgumentList args;
  return object_->Invoke(kDispUnregisterSink, args).hr;
}

HRESULT DataShareSubscription::SinkChannels(DispId dispid, std::span<const int32_t> ids) {
  if (ids.empty()) return S_OK;
  const std::vector<int32_t> list(ids.begin(), ids.end());
  // The count goes first, then the array by reference: ids {3, 7} travel as 2 and a VT_I4 array of
  // two elements.
  ArgumentList args{InArgument(Variant(static_cast<int32_t>(list.size()))),
                    RefArgument(Variant(SafeArray::FromVector(VT_I4, list)))};
  return object_->Invoke(dispid, args).hr;
}

HRESULT DataShareSubscription::ChannelCount(int32_t* count) {
  ArgumentList args;
  InvokeResult r = object_->Invoke(kDispChannelCount, args);
  if (FAILED(r.hr)) return r.hr;
  return r.value.ToInt32(count);
}

HRESULT DataShareSubscription::GetChannelIDs(int32_t max_count, std::vector<int32_t>* ids) {
  ids->clear();
  if (max_count <= 0) return S_OK;
  // The array is sent at full size, giving the server max_count elements to fill.
  ArgumentList args{
      InArgument(Variant(max_count)),
      RefArgument(Variant(SafeArray::Vector(VT_I4, static_cast<uint32_t>(max_count))))};
  InvokeResult r = object_->Invoke(kDispGetChannelIDs, args);
  if (FAILED(r.hr)) return r.hr;
  int32_t returned = 0;
  if (FAILED(r.value.ToInt32(&returned))) returned = 0;
  // The smallest of three limits wins, so neither the array nor the caller's limit is overrun:
  // with max_count 10, a returned 12 and an array of 10, n is 10. A negative count becomes 0
  // before the cast, which would otherwise turn -1 into a huge size_t.
  const size_t n = std::min({static_cast<size_t>(std::max(returned, 0)),
                             ArrayLength(args[1].value), static_cast<size_t>(max_count)});
  *ids = ArrayElements<int32_t>(args[1].value, n, ToInt32Element);
  return S_OK;
}

HRESULT DataShareSubscription::GetChannelInformation(int32_t id, DataShareChannelInfo* info,
                                                     bool* found) {
  // The placeholders set the type of each by-reference argument; their positions 1 to 6 are the
  // ones read back below.
  ArgumentList args{InArgument(Variant(id)),         RefArgument(Variant("")),
                    RefArgument(Variant("")),        RefArgument(Variant("")),
                    RefArgument(Variant(int16_t{0})), RefArgument(Variant(0.0)),
                    RefArgument(Variant(0.0))};
  InvokeResult r = object_->Invoke(kDispGetChannelInformation, args);
  if (FAILED(r.hr)) return r.hr;
  *found = false;
  (void)r.value.ToBool(found);
  if (!*found) return S_OK;
  (void)args[1].value.ToString(&info->name);
  (void)args[2].value.ToString(&info->description);
  (void)args[3].value.ToString(&info->units);
  (void)args[4].value.ToInt16(&info->preferred_exponent);
  (void)args[5].value.ToDouble(&info->lower_limit);
  (void)args[6].value.ToDouble(&info->upper_limit);
  return S_OK;
}

}  // namespace mv
