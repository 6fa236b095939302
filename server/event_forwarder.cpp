#include "server/event_forwarder.h"

#include <vector>

#include "common/server_types.h"
#include "interfaces/data_share_events.h"
#include "platform/byte_io.h"
#include "platform/mutex.h"
#include "platform/safe_array.h"
#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {
namespace {

Argument ByValue(Variant v) { return Argument{std::move(v), false}; }
Argument ByRef(Variant v) { return Argument{std::move(v), true}; }
// Arrays of the CURRENCY events travel by reference, those of the DN
// events by value.
Argument ArrayArg(SafeArray array, bool currency) {
  return Argument{Variant(std::move(array)), currency};
}

Variant Int(int32_t v) { return Variant(v); }

SafeArray IdArray(std::span<const ChannelID> ids) {
  SafeArray a = SafeArray::Vector(VT_I4, static_cast<uint32_t>(ids.size()));
  auto e = a.Elements<int32_t>();
  for (size_t i = 0; i < ids.size(); ++i) e[i] = static_cast<int32_t>(ids[i]);
  return a;
}

SafeArray QualityArray(std::span<const Quality> qualities) {
  SafeArray a = SafeArray::Vector(VT_UI1, static_cast<uint32_t>(qualities.size()));
  auto e = a.Elements<uint8_t>();
  for (size_t i = 0; i < qualities.size(); ++i) e[i] = qualities[i];
  return a;
}

// CURRENCY sinks get one VT_CY per time; the others 8 little-endian bytes
// per time in a byte array.
SafeArray TimeArray(std::span<const FileTime> times, bool currency) {
  if (currency) {
    SafeArray a = SafeArray::Vector(VT_CY, static_cast<uint32_t>(times.size()));
    auto e = a.Elements<int64_t>();
    for (size_t i = 0; i < times.size(); ++i) e[i] = FileTimeToCurrencyBits(times[i]);
    return a;
  }
  SafeArray a = SafeArray::Vector(VT_UI1, static_cast<uint32_t>(times.size() * 8));
  auto e = a.Elements<uint8_t>();
  for (size_t i = 0; i < times.size(); ++i) PutU64(e.data() + i * 8, times[i]);
  return a;
}

SafeArray DoubleArray(std::span<const double> values) {
  SafeArray a = SafeArray::Vector(VT_R8, static_cast<uint32_t>(values.size()));
  auto e = a.Elements<double>();
  for (size_t i = 0; i < values.size(); ++i) e[i] = values[i];
  return a;
}

SafeArray FloatVariantArray(std::span<const float> values) {
  SafeArray a = SafeArray::Vector(VT_VARIANT, static_cast<uint32_t>(values.size()));
  auto e = a.Elements<Variant>();
  for (size_t i = 0; i < values.size(); ++i) e[i] = Variant(values[i]);
  return a;
}

}  // namespace

HRESULT EventForwarder::NewMeasValue(ChannelID id, double value, FileTime t, Quality q) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(id))), ByValue(Variant(value)),
                    ByValue(Variant::Currency(FileTimeToCurrencyBits(t))), ByValue(Variant(q))};
  return Raise(kEventNewMeasValue, std::move(args), "Fire_NewMeasValue");
}

HRESULT EventForwarder::NewMeasValues(std::span<const ChannelID> ids,
                                      std::span<const double> values,
                                      std::span<const FileTime> times,
                                      std::span<const Quality> qualities) {
  return Values(kEventNewMeasValues, "Fire_NewMeasValues", true, ids, values, times, qualities);
}

HRESULT EventForwarder::NewMeasValuesDN(std::span<const ChannelID> ids,
                                        std::span<const double> values,
                                        std::span<const FileTime> times,
                                        std::span<const Quality> qualities) {
  return Values(kEventNewMeasValuesDN, "Fire_NewMeasValues", false, ids, values, times, qualities);
}

HRESULT EventForwarder::NewArchivedValues(std::span<const ChannelID> ids,
                                          std::span<const double> values,
                                          std::span<const FileTime> times,
                                          std::span<const Quality> qualities) {
  return Values(kEventNewArchivedValues, "Fire_NewArchivedValues", true, ids, values, times, qualities);
}

HRESULT EventForwarder::NewArchivedValuesDN(std::span<const ChannelID> ids,
                                            std::span<const double> values,
                                            std::span<const FileTime> times,
                                            std::span<const Quality> qualities) {
  return Values(kEventNewArchivedValuesDN, "Fire_NewArchivedValues", false, ids, values, times, qualities);
}

HRESULT EventForwarder::Values(DispId dispid, const char* context, bool currency, std::span<const ChannelID> ids,
                               std::span<const double> values, std::span<const FileTime> times,
                               std::span<const Quality> qualities) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(ids.size()))),
                    ArrayArg(IdArray(ids), currency), ArrayArg(DoubleArray(values), currency),
                    ArrayArg(TimeArray(times, currency), currency),
                    ArrayArg(QualityArray(qualities), currency)};
  return Raise(dispid, std::move(args), context);
}

HRESULT EventForwarder::ChannelChanged(ChannelID id) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(id)))};
  return Raise(kEventChannelChanged, std::move(args), "Fire_ChannelChanged");
}

HRESULT EventForwarder::TripInformationChanged(ChannelID id) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(id)))};
  return Raise(kEventTripInformationChanged, std::move(args), "Fire_TripInformationChanged");
}

HRESULT EventForwarder::NewTyMeasValue(ChannelID id, float value, FileTime t, Quality q) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(id))), ByValue(Variant(value)),
                    ByValue(Variant::Currency(FileTimeToCurrencyBits(t))), ByValue(Variant(q))};
  return Raise(kEventNewTyMeasValue, std::move(args), "Fire_NewTyMeasValue");
}

HRESULT EventForwarder::NewTyMeasValues(std::span<const ChannelID> ids,
                                        std::span<const float> values,
                                        std::span<const FileTime> times,
                                        std::span<const Quality> qualities) {
  const bool currency = (mask_->load() & dsskCurrencyTimes) != 0;
  // Declared with arrays by reference whatever the time form.
  ArgumentList args{ByValue(Int(static_cast<int32_t>(ids.size()))), ByRef(Variant(IdArray(ids))),
                    ByRef(Variant(FloatVariantArray(values))),
                    ByRef(Variant(TimeArray(times, currency))),
                    ByRef(Variant(QualityArray(qualities)))};
  return Raise(kEventNewTyMeasValues, std::move(args), "Fire_NewTyMeasValues");
}

HRESULT EventForwarder::RequestedArchiveValues(ChannelID id, std::span<const float> values,
                                               std::span<const FileTime> times,
                                               std::span<const Quality> qualities) {
  return Archive(kEventRequestedArchiveValues, "Fire_RequestedArchiveValues", true, id, values, times, qualities);
}

HRESULT EventForwarder::RequestedArchiveValuesDN(ChannelID id, std::span<const float> values,
                                                 std::span<const FileTime> times,
                                                 std::span<const Quality> qualities) {
  return Archive(kEventRequestedArchiveValuesDN, "Fire_RequestedArchiveValues", false, id, values, times, qualities);
}

HRESULT EventForwarder::Archive(DispId dispid, const char* context, bool currency, ChannelID id,
                                std::span<const float> values, std::span<const FileTime> times,
                                std::span<const Quality> qualities) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(values.size()))),
                    ByValue(Int(static_cast<int32_t>(id))),
                    ArrayArg(FloatVariantArray(values), currency),
                    ArrayArg(TimeArray(times, currency), currency),
                    ArrayArg(QualityArray(qualities), currency)};
  return Raise(dispid, std::move(args), context);
}

HRESULT EventForwarder::NewTrips(std::span<const TripEvent> events) {
  return Trips(kEventNewTrips, "Fire_NewTrips", true, events);
}

HRESULT EventForwarder::NewTripEventDN(std::span<const TripEvent> events) {
  return Trips(kEventNewTripEventDN, "Fire_NewTrips", false, events);
}

HRESULT EventForwarder::Trips(DispId dispid, const char* context, bool currency, std::span<const TripEvent> events) {
  const uint32_t n = static_cast<uint32_t>(events.size());
  std::vector<ChannelID> ids(n);
  std::vector<FileTime> times(n);
  std::vector<double> values(n);
  SafeArray numbers = SafeArray::Vector(VT_I2, n);
  SafeArray active = SafeArray::Vector(VT_BOOL, n);
  for (uint32_t i = 0; i < n; ++i) {
    ids[i] = events[i].id;
    times[i] = events[i].time;
    values[i] = events[i].value;
    numbers.Elements<int16_t>()[i] = events[i].trip_number;
    active.Elements<int16_t>()[i] = events[i].activation != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  }
  ArgumentList args{ByValue(Int(static_cast<int32_t>(n))), ArrayArg(IdArray(ids), currency),
                    ArrayArg(std::move(numbers), currency), ArrayArg(std::move(active), currency),
                    ArrayArg(TimeArray(times, currency), currency),
                    ArrayArg(DoubleArray(values), currency)};
  return Raise(dispid, std::move(args), context);
}

HRESULT EventForwarder::NewLogStatus(int32_t type, int32_t group, int32_t rule) {
  ArgumentList args{ByValue(Int(type)), ByValue(Int(group)), ByValue(Int(rule))};
  return Raise(kEventNewLogStatus, std::move(args), "Fire_NewLogStatus");
}

HRESULT EventForwarder::NewAlarmStatus(EAlarmTypes type, bool active, ChannelID id) {
  ArgumentList args{ByValue(Int(type)), ByValue(Variant(active)),
                    ByValue(Int(static_cast<int32_t>(id)))};
  return Raise(kEventNewAlarmStatus, std::move(args), "Fire_NewAlarmStatus");
}

HRESULT EventForwarder::NewNetworkStatus(int32_t pc, const std::string& name, int32_t info,
                                         FileTime t) {
  return Network(kEventNewNetworkStatus, "Fire_NewNetworkStatus", true, pc, name, info, t);
}

HRESULT EventForwarder::NewNetworkStatusDN(int32_t pc, const std::string& name, int32_t info,
                                           FileTime t) {
  return Network(kEventNewNetworkStatusDN, "Fire_NewNetworkStatus", false, pc, name, info, t);
}

HRESULT EventForwarder::Network(DispId dispid, const char* context, bool currency, int32_t pc,
                                const std::string& name, int32_t info, FileTime t) {
  ArgumentList args{ByValue(Int(pc)), ByValue(Variant(name)), ByValue(Int(info)),
                    ByValue(currency ? Variant::Currency(FileTimeToCurrencyBits(t))
                                     : Variant(FileTimeToDN(t)))};
  return Raise(dispid, std::move(args), context);
}

HRESULT EventForwarder::Raise(DispId dispid, ArgumentList args, const char* context) {
  {
    MutexLock lock(outstanding_->mutex);
    ++outstanding_->count;
  }
  sink_->Post(dispid, std::move(args), [outstanding = outstanding_, context](HRESULT hr) {
    if (FAILED(hr)) LogComError(context, hr);
    MutexLock lock(outstanding->mutex);
    --outstanding->count;
    outstanding->answered.NotifyAll();
  });
  return S_OK;
}

void EventForwarder::Drain(std::chrono::milliseconds timeout) {
  Outstanding& o = *outstanding_;
  MutexLock lock(o.mutex);
  (void)o.answered.WaitFor(o.mutex, timeout, [&o]() REQUIRES(o.mutex) { return o.count == 0; });
}

}  // namespace mv
