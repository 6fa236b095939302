#include "trips_control/remote_trips_server.h"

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

// Element `i` of a one-dimensional array converted by `convert`; `fallback`
// when the array is shorter or the element does not convert.
template <typename T, typename Convert>
T ElementOf(const Variant& array, size_t i, T fallback, Convert convert) {
  Variant element;
  if (!array.IsArray() || FAILED(array.Array().GetFlat(i, &element))) return fallback;
  T out = fallback;
  if (FAILED(convert(element, &out))) return fallback;
  return out;
}

HRESULT ToInt32(const Variant& v, int32_t* out) { return v.ToInt32(out); }
HRESULT ToInt16(const Variant& v, int16_t* out) { return v.ToInt16(out); }
HRESULT ToDouble(const Variant& v, double* out) { return v.ToDouble(out); }
HRESULT ToBool(const Variant& v, bool* out) { return v.ToBool(out); }
HRESULT ToText(const Variant& v, std::string* out) { return v.ToString(out); }
HRESULT ToRawCurrency(const Variant& v, int64_t* out) {
  if (v.vt() == VT_CY) {
    *out = v.CurrencyBits();
    return S_OK;
  }
  return v.ToInt64(out);
}
HRESULT ToByte(const Variant& v, uint8_t* out) { return v.ToUInt8(out); }

template <typename T, typename Convert>
std::vector<T> VectorOf(const Variant& array, size_t count, Convert convert) {
  std::vector<T> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(ElementOf<T>(array, i, T{}, convert));
  return out;
}

size_t LengthOf(const Variant& array) { return array.IsArray() ? array.Array().ElementCount() : 0; }

}  // namespace

HRESULT RemoteTripsServer::Create(EventExecutor executor, std::unique_ptr<TripsServer>* out,
                                  std::string* error) {
  std::shared_ptr<RemoteObject> object;
  const HRESULT hr = CreateObject(kDataShareProgId, &object, error);
  if (FAILED(hr)) return hr;
  out->reset(new RemoteTripsServer(std::move(object), std::move(executor)));
  return S_OK;
}

RemoteTripsServer::RemoteTripsServer(std::shared_ptr<RemoteObject> object, EventExecutor executor)
    : object_(std::move(object)), executor_(std::move(executor)) {}

RemoteTripsServer::~RemoteTripsServer() {
  target_->events = nullptr;
  if (cookie_ != 0) (void)object_->Unadvise(cookie_);
  object_->Release();
}

HRESULT RemoteTripsServer::RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                            TripsServerEvents* events) {
  target_->events = events;
  if (cookie_ == 0) {
    std::weak_ptr<Target> weak = target_;
    const HRESULT hr = object_->Advise(
        [weak](DispId dispid, ArgumentList& args) {
          std::shared_ptr<Target> target = weak.lock();
          return target ? Deliver(*target, dispid, args) : S_OK;
        },
        &cookie_, executor_);
    if (FAILED(hr)) return hr;
  }
  ArgumentList args{In(Variant(mask)), In(Variant::Currency(min_interval_ms * 10000))};
  return object_->Invoke(kDispRegisterSinkType, args).hr;
}

HRESULT RemoteTripsServer::UnregisterSink() {
  target_->events = nullptr;
  ArgumentList args;
  return object_->Invoke(kDispUnregisterSink, args).hr;
}

HRESULT RemoteTripsServer::ChannelCount(int32_t* count) {
  ArgumentList args;
  InvokeResult r = object_->Invoke(kDispChannelCount, args);
  if (FAILED(r.hr)) return r.hr;
  return r.value.ToInt32(count);
}

HRESULT RemoteTripsServer::GetChannelIDs(int32_t max_count, std::vector<int32_t>* ids) {
  ids->clear();
  if (max_count <= 0) return S_OK;
  ArgumentList args{In(Variant(max_count)),
                    Ref(Variant(SafeArray::Vector(VT_I4, static_cast<uint32_t>(max_count))))};
  InvokeResult r = object_->Invoke(kDispGetChannelIDs, args);
  if (FAILED(r.hr)) return r.hr;
  int32_t returned = 0;
  if (FAILED(r.value.ToInt32(&returned))) returned = 0;
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max(returned, 0)),
                                    std::min<size_t>(LengthOf(args[1].value),
                                                     static_cast<size_t>(max_count)));
  *ids = VectorOf<int32_t>(args[1].value, n, ToInt32);
  return S_OK;
}

HRESULT RemoteTripsServer::GetChannelInformation(int32_t id, ServerChannelInfo* info,
                                                 bool* found) {
  ArgumentList args{In(Variant(id)),         Ref(Variant("")),         Ref(Variant("")),
                    Ref(Variant("")),        Ref(Variant(int16_t{0})), Ref(Variant(0.0)),
                    Ref(Variant(0.0))};
  InvokeResult r = object_->Invoke(kDispGetChannelInformation, args);
  if (FAILED(r.hr)) return r.hr;
  (void)r.value.ToBool(found);
  (void)args[1].value.ToString(&info->name);
  (void)args[2].value.ToString(&info->description);
  (void)args[3].value.ToString(&info->units);
  (void)args[4].value.ToInt16(&info->preferred_exponent);
  return S_OK;
}

HRESULT RemoteTripsServer::GetTripInformation(int32_t id, ServerTripInfo* info, bool* found) {
  ArgumentList args{In(Variant(id)), In(Variant(int16_t{kTripsPerChannel})),
                    Ref(Variant()),  Ref(Variant()),
                    Ref(Variant()),  Ref(Variant()),
                    Ref(Variant())};
  InvokeResult r = object_->Invoke(kDispGetTripInformation, args);
  if (FAILED(r.hr)) return r.hr;
  (void)r.value.ToBool(found);
  for (size_t i = 0; i < kTripsPerChannel; ++i) {
    info->types[i] = ElementOf<int16_t>(args[2].value, i, 0, ToInt16);
    info->names[i] = ElementOf<std::string>(args[3].value, i, "", ToText);
    info->levels[i] = ElementOf<double>(args[4].value, i, 0.0, ToDouble);
    info->hysteresis[i] = ElementOf<double>(args[5].value, i, 0.0, ToDouble);
    info->active[i] = ElementOf<bool>(args[6].value, i, false, ToBool);
  }
  return S_OK;
}

HRESULT RemoteTripsServer::GetTripList(std::vector<ServerTrip>* trips) {
  trips->clear();
  ArgumentList args;
  for (int i = 0; i < 7; ++i) args.push_back(Ref(Variant()));
  InvokeResult r = object_->Invoke(kDispGetTripList, args);
  if (FAILED(r.hr)) return r.hr;
  int32_t count = 0;
  if (FAILED(r.value.ToInt32(&count)) || count <= 0) return S_OK;
  size_t n = static_cast<size_t>(count);
  for (const Argument& a : args) n = std::min(n, LengthOf(a.value));
  for (size_t i = 0; i < n; ++i) {
    ServerTrip trip;
    trip.channel = ElementOf<int32_t>(args[0].value, i, 0, ToInt32);
    trip.trip_number = ElementOf<int16_t>(args[1].value, i, 0, ToInt16);
    trip.type = ElementOf<int16_t>(args[2].value, i, 0, ToInt16);
    trip.name = ElementOf<std::string>(args[3].value, i, "", ToText);
    trip.level = ElementOf<double>(args[4].value, i, 0.0, ToDouble);
    trip.hysteresis = ElementOf<double>(args[5].value, i, 0.0, ToDouble);
    trip.active = ElementOf<bool>(args[6].value, i, false, ToBool);
    trips->push_back(std::move(trip));
  }
  return S_OK;
}

HRESULT RemoteTripsServer::Deliver(Target& target, DispId dispid, ArgumentList& args) {
  TripsServerEvents* events = target.events;
  if (events == nullptr) return S_OK;
  auto arg = [&args](size_t i) -> const Variant& {
    static const Variant kEmpty;
    return i < args.size() ? args[i].value : kEmpty;
  };
  int32_t id = 0;
  switch (dispid) {
    case kEventNewMeasValue: {
      double value = 0;
      int64_t time = 0;
      uint8_t quality = 0;
      if (FAILED(arg(0).ToInt32(&id)) || FAILED(arg(1).ToDouble(&value))) return S_OK;
      (void)ToRawCurrency(arg(2), &time);
      (void)arg(3).ToUInt8(&quality);
      events->OnNewMeasValue(id, value, time, quality);
      return S_OK;
    }
    case kEventNewMeasValues: {
      int32_t count = 0;
      if (FAILED(arg(0).ToInt32(&count)) || count < 1) return S_OK;
      size_t n = static_cast<size_t>(count);
      for (size_t i = 1; i <= 4; ++i) n = std::min(n, LengthOf(arg(i)));
      const auto ids = VectorOf<int32_t>(arg(1), n, ToInt32);
      const auto values = VectorOf<double>(arg(2), n, ToDouble);
      const auto times = VectorOf<int64_t>(arg(3), n, ToRawCurrency);
      const auto qualities = VectorOf<uint8_t>(arg(4), n, ToByte);
      events->OnNewMeasValues(static_cast<int32_t>(n), ids, values, times, qualities);
      return S_OK;
    }
    case kEventChannelChanged:
      if (SUCCEEDED(arg(0).ToInt32(&id))) events->OnChannelChanged(id);
      return S_OK;
    case kEventTripInformationChanged:
      if (SUCCEEDED(arg(0).ToInt32(&id))) events->OnTripInformationChanged(id);
      return S_OK;
    case kEventNewTrips: {
      int32_t count = 0;
      if (FAILED(arg(0).ToInt32(&count)) || count < 1) return S_OK;
      size_t n = static_cast<size_t>(count);
      for (size_t i = 1; i <= 5; ++i) n = std::min(n, LengthOf(arg(i)));
      const auto ids = VectorOf<int32_t>(arg(1), n, ToInt32);
      const auto numbers = VectorOf<int16_t>(arg(2), n, ToInt16);
      const auto active = VectorOf<bool>(arg(3), n, ToBool);
      const auto times = VectorOf<int64_t>(arg(4), n, ToRawCurrency);
      const auto values = VectorOf<double>(arg(5), n, ToDouble);
      // std::vector<bool> has no contiguous storage: hand over a plain array.
      const std::unique_ptr<bool[]> flags(new bool[n]);
      for (size_t i = 0; i < n; ++i) flags[i] = active[i];
      events->OnNewTrips(static_cast<int32_t>(n), ids, numbers,
                         std::span<const bool>(flags.get(), n), times, values);
      return S_OK;
    }
    default:
      return S_OK;
  }
}

}  // namespace mv
