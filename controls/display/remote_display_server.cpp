#include "controls/display/remote_display_server.h"

#include <algorithm>

#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

Argument In(Variant v) { return {std::move(v), false}; }
Argument Ref(Variant v) { return {std::move(v), true}; }

size_t LengthOf(const Variant& array) { return array.IsArray() ? array.Array().ElementCount() : 0; }

// Elements 0..count-1 of an array, each converted by `convert`; `T{}` for an
// element that does not convert.
template <typename T, typename Convert>
std::vector<T> VectorOf(const Variant& array, size_t count, Convert convert) {
  std::vector<T> out(count);
  if (!array.IsArray()) return out;
  Variant element;
  for (size_t i = 0; i < count; ++i) {
    if (FAILED(array.Array().GetFlat(i, &element))) continue;
    T value{};
    if (SUCCEEDED(convert(element, &value))) out[i] = value;
  }
  return out;
}

HRESULT ToInt32(const Variant& v, int32_t* out) { return v.ToInt32(out); }
HRESULT ToDouble(const Variant& v, double* out) { return v.ToDouble(out); }
HRESULT ToByte(const Variant& v, uint8_t* out) { return v.ToUInt8(out); }
// A CURRENCY time carries the FILETIME bits unchanged.
HRESULT ToTime(const Variant& v, int64_t* out) {
  if (v.vt() == VT_CY) {
    *out = v.CurrencyBits();
    return S_OK;
  }
  return v.ToInt64(out);
}

}  // namespace

HRESULT RemoteDisplayServer::Create(EventExecutor executor, std::unique_ptr<DisplayServer>* out,
                                    std::string* error) {
  std::shared_ptr<RemoteObject> object;
  const HRESULT hr = CreateObject(kDataShareProgId, &object, error);
  if (FAILED(hr)) return hr;
  out->reset(new RemoteDisplayServer(std::move(object), std::move(executor)));
  return S_OK;
}

DisplayServerFactory RemoteDisplayServerFactory(EventExecutor executor) {
  return [executor](std::string* error) -> std::unique_ptr<DisplayServer> {
    std::unique_ptr<DisplayServer> server;
    if (FAILED(RemoteDisplayServer::Create(executor, &server, error))) return nullptr;
    return server;
  };
}

RemoteDisplayServer::RemoteDisplayServer(std::shared_ptr<RemoteObject> object,
                                         EventExecutor executor)
    : object_(std::move(object)), executor_(std::move(executor)) {}

RemoteDisplayServer::~RemoteDisplayServer() {
  target_->events = nullptr;
  if (cookie_ != 0) (void)object_->Unadvise(cookie_);
  object_->Release();
}

HRESULT RemoteDisplayServer::RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                              DisplayServerEvents* events) {
  target_->events = events;
  if (cookie_ == 0) {
    std::weak_ptr<Target> weak = target_;
    const HRESULT hr = object_->Advise(
        [weak](DispId dispid, ArgumentList& args) {
          std::shared_ptr<Target> target = weak.lock();
          return target ? DispatchDisplayEvent(target->events, dispid, args) : S_OK;
        },
        &cookie_, executor_);
    if (FAILED(hr)) return hr;
  }
  ArgumentList args{In(Variant(mask)), In(Variant::Currency(min_interval_ms * 10000))};
  return object_->Invoke(kDispRegisterSinkType, args).hr;
}

HRESULT RemoteDisplayServer::SinkChannels(DispId dispid, std::span<const int32_t> ids) {
  if (ids.empty()) return S_OK;
  const std::vector<int32_t> list(ids.begin(), ids.end());
  ArgumentList args{In(Variant(static_cast<int32_t>(list.size()))),
                    Ref(Variant(SafeArray::FromVector(VT_I4, list)))};
  return object_->Invoke(dispid, args).hr;
}

HRESULT RemoteDisplayServer::RegisterSinkChannels(std::span<const int32_t> ids) {
  return SinkChannels(kDispRegisterSinkChannels, ids);
}

HRESULT RemoteDisplayServer::UnregisterSinkChannels(std::span<const int32_t> ids) {
  return SinkChannels(kDispUnregisterSinkChannels, ids);
}

HRESULT RemoteDisplayServer::UnregisterSink() {
  target_->events = nullptr;
  ArgumentList args;
  return object_->Invoke(kDispUnregisterSink, args).hr;
}

HRESULT RemoteDisplayServer::GetChannelIDs(std::vector<int32_t>* ids) {
  ids->clear();
  ArgumentList none;
  InvokeResult counted = object_->Invoke(kDispChannelCount, none);
  if (FAILED(counted.hr)) return counted.hr;
  int32_t count = 0;
  if (FAILED(counted.value.ToInt32(&count)) || count <= 0) return S_OK;
  ArgumentList args{In(Variant(count)),
                    Ref(Variant(SafeArray::Vector(VT_I4, static_cast<uint32_t>(count))))};
  InvokeResult r = object_->Invoke(kDispGetChannelIDs, args);
  if (FAILED(r.hr)) return r.hr;
  int32_t returned = 0;
  if (FAILED(r.value.ToInt32(&returned))) returned = 0;
  const size_t n = std::min({static_cast<size_t>(std::max(returned, 0)),
                             LengthOf(args[1].value), static_cast<size_t>(count)});
  *ids = VectorOf<int32_t>(args[1].value, n, ToInt32);
  return S_OK;
}

HRESULT RemoteDisplayServer::GetChannelInformation(int32_t id, DisplayChannelInfo* info,
                                                   bool* found) {
  ArgumentList args{In(Variant(id)),         Ref(Variant("")),  Ref(Variant("")),
                    Ref(Variant("")),        Ref(Variant(int16_t{0})), Ref(Variant(0.0)),
                    Ref(Variant(0.0))};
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

HRESULT RemoteDisplayServer::RequestArchiveTimeSpan(int32_t id, int32_t max_values,
                                                    int64_t start, int64_t end) {
  ArgumentList args{In(Variant(id)), In(Variant(max_values)), In(Variant::Currency(start)),
                    In(Variant::Currency(end))};
  return object_->Invoke(kDispRequestArchiveTimeSpan, args).hr;
}

HRESULT DispatchDisplayEvent(DisplayServerEvents* events, DispId dispid, ArgumentList& args) {
  if (events == nullptr) return S_OK;
  auto arg = [&args](size_t i) -> const Variant& {
    static const Variant kEmpty;
    return i < args.size() ? args[i].value : kEmpty;
  };
  switch (dispid) {
    case kEventNewMeasValues: {
      int32_t count = 0;
      if (FAILED(arg(0).ToInt32(&count)) || count < 1) return S_OK;
      size_t n = static_cast<size_t>(count);
      for (size_t i = 1; i <= 4; ++i) n = std::min(n, LengthOf(arg(i)));
      const auto ids = VectorOf<int32_t>(arg(1), n, ToInt32);
      const auto values = VectorOf<double>(arg(2), n, ToDouble);
      const auto times = VectorOf<int64_t>(arg(3), n, ToTime);
      const auto qualities = VectorOf<uint8_t>(arg(4), n, ToByte);
      events->OnNewMeasValues(ids, values, times, qualities);
      return S_OK;
    }
    case kEventNewMeasValue: {
      int32_t id = 0;
      double value = 0;
      int64_t time = 0;
      uint8_t quality = 0;
      if (FAILED(arg(0).ToInt32(&id)) || FAILED(arg(1).ToDouble(&value))) return S_OK;
      (void)ToTime(arg(2), &time);
      (void)arg(3).ToUInt8(&quality);
      events->OnNewMeasValues(std::span(&id, 1), std::span(&value, 1), std::span(&time, 1),
                              std::span(&quality, 1));
      return S_OK;
    }
    case kEventChannelChanged: {
      int32_t id = 0;
      if (SUCCEEDED(arg(0).ToInt32(&id))) events->OnChannelChanged(id);
      return S_OK;
    }
    case kEventRequestedArchiveValues: {
      int32_t count = 0;
      int32_t id = 0;
      if (FAILED(arg(0).ToInt32(&count)) || count < 1 || FAILED(arg(1).ToInt32(&id))) return S_OK;
      size_t n = static_cast<size_t>(count);
      for (size_t i = 2; i <= 4; ++i) n = std::min(n, LengthOf(arg(i)));
      const auto values = VectorOf<double>(arg(2), n, ToDouble);
      const auto times = VectorOf<int64_t>(arg(3), n, ToTime);
      const auto qualities = VectorOf<uint8_t>(arg(4), n, ToByte);
      events->OnArchiveValues(id, values, times, qualities);
      return S_OK;
    }
    default:
      return S_OK;
  }
}

}  // namespace mv
