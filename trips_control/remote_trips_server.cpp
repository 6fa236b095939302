/*
 * Forwards the trips control's server calls to a DataShare subscription and turns the variant
 * arguments that come back into typed channel and trip records. Create opens the subscription and
 * hands it to the new object, which owns it from then on. Requests go out through it and fill the
 * caller's outputs. Events come the other way, through the callback set in RegisterSinkType, and
 * reach the receiver by way of Deliver. No channel or trip data is kept between calls, so each
 * query asks the subscription again.
 */
#include "trips_control/remote_trips_server.h"

#include <algorithm>

#include "interfaces/data_share_arguments.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"

namespace mv {
// `*out` is replaced only after the open succeeds, so a failure leaves whatever the caller held
// there. Plain new is needed because the constructor is private and std::make_unique could not
// reach it.
HRESULT RemoteTripsServer::Create(EventExecutor executor, std::unique_ptr<TripsServer>* out,
                                  std::string* error) {
  std::unique_ptr<DataShareSubscription> data_share;
  const HRESULT hr = DataShareSubscription::Open(std::move(executor), &data_share, error);
  if (FAILED(hr)) return hr;
  out->reset(new RemoteTripsServer(std::move(data_share)));
  return S_OK;
}

RemoteTripsServer::~RemoteTripsServer() = default;

// The callback holds the bare `events` pointer, so the receiver must stay alive for as long as
// events can still arrive. It does not capture this object, as Deliver is static.
HRESULT RemoteTripsServer::RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                            TripsServerEvents* events) {
  return data_share_->RegisterSinkType(
      mask, min_interval_ms,
      [events](DispId dispid, ArgumentList& args) { return Deliver(events, dispid, args); });
}

HRESULT RemoteTripsServer::UnregisterSink() { return data_share_->UnregisterSink(); }

HRESULT RemoteTripsServer::ChannelCount(int32_t* count) {
  return data_share_->ChannelCount(count);
}

HRESULT RemoteTripsServer::GetChannelIDs(int32_t max_count, std::vector<int32_t>* ids) {
  return data_share_->GetChannelIDs(max_count, ids);
}

HRESULT RemoteTripsServer::GetChannelInformation(int32_t id, ServerChannelInfo* info,
                                                 bool* found) {
  DataShareChannelInfo channel;
  const HRESULT hr = data_share_->GetChannelInformation(id, &channel, found);
  // `*found` is read only once the call has succeeded. For an unknown channel the success code
  // goes back with `*info` untouched, so callers must test both the result and `*found`.
  if (FAILED(hr) || !*found) return hr;
  info->name = std::move(channel.name);
  info->description = std::move(channel.description);
  info->units = std::move(channel.units);
  info->preferred_exponent = channel.preferred_exponent;
  return S_OK;
}

HRESULT RemoteTripsServer::GetTripInformation(int32_t id, ServerTripInfo* info, bool* found) {
  // Positions matter: 0 is the identifier, 1 the number of trips asked for, and 2 to 6 receive the
  // types, names, levels, hysteresis and active flags, one array each. The indexes in the loop
  // below depend on this order.
  ArgumentList args{InArgument(Variant(id)), InArgument(Variant(int16_t{kTripsPerChannel})),
                    RefArgument(Variant()),  RefArgument(Variant()),
                    RefArgument(Variant()),  RefArgument(Variant()),
                    RefArgument(Variant())};
  InvokeResult r = data_share_->Invoke(kDispGetTripInformation, args);
  if (FAILED(r.hr)) return r.hr;
  (void)r.value.ToBool(found);
  for (size_t i = 0; i < kTripsPerChannel; ++i) {
    info->types[i] = ArrayElement<int16_t>(args[2].value, i, 0, ToInt16Element);
    info->names[i] = ArrayElement<std::string>(args[3].value, i, "", ToTextElement);
    info->levels[i] = ArrayElement<double>(args[4].value, i, 0.0, ToDoubleElement);
    info->hysteresis[i] = ArrayElement<double>(args[5].value, i, 0.0, ToDoubleElement);
    info->active[i] = ArrayElement<bool>(args[6].value, i, false, ToBoolElement);
  }
  return S_OK;
}

HRESULT RemoteTripsServer::GetTripList(std::vector<ServerTrip>* trips) {
  trips->clear();
  ArgumentList args;
  for (int i = 0; i < 7; ++i) args.push_back(RefArgument(Variant()));
  InvokeResult r = data_share_->Invoke(kDispGetTripList, args);
  if (FAILED(r.hr)) return r.hr;
  int32_t count = 0;
  // A count that does not convert, or is not positive, gives an empty list and success. This also
  // keeps a negative number out of the cast to size_t, where it would become huge.
  if (FAILED(r.value.ToInt32(&count)) || count <= 0) return S_OK;
  size_t n = static_cast<size_t>(count);
  // The shortest column decides: with a count of 5 and one array of only 3 elements, 3 trips are
  // read, so no trip is built from a partly missing row.
  for (const Argument& a : args) n = std::min(n, ArrayLength(a.value));
  for (size_t i = 0; i < n; ++i) {
    ServerTrip trip;
    trip.channel = ArrayElement<int32_t>(args[0].value, i, 0, ToInt32Element);
    trip.trip_number = ArrayElement<int16_t>(args[1].value, i, 0, ToInt16Element);
    trip.type = ArrayElement<int16_t>(args[2].value, i, 0, ToInt16Element);
    trip.name = ArrayElement<std::string>(args[3].value, i, "", ToTextElement);
    trip.level = ArrayElement<double>(args[4].value, i, 0.0, ToDoubleElement);
    trip.hysteresis = ArrayElement<double>(args[5].value, i, 0.0, ToDoubleElement);
    trip.active = ArrayElement<bool>(args[6].value, i, false, ToBoolElement);
    trips->push_back(std::move(trip));
  }
  return S_OK;
}

// Returns S_OK on every path, so to the caller a dropped event looks the same as a delivered one.
HRESULT RemoteTripsServer::Deliver(TripsServerEvents* events, DispId dispid, ArgumentList& args) {
  if (events == nullptr) return S_OK;
  // Declared before the switch because two cases share it, and a jump past an initialised variable
  // to a later case label would not compile.
  int32_t id = 0;
  switch (dispid) {
    case kEventNewMeasValue: {
      EventMeasValue one;
      if (!ReadNewMeasValue(args, &one)) return S_OK;
      events->OnNewMeasValue(one.id, one.value, one.time, one.quality);
      return S_OK;
    }
    case kEventNewMeasValues: {
      EventMeasValues batch;
      if (!ReadNewMeasValues(args, &batch)) return S_OK;
      events->OnNewMeasValues(static_cast<int32_t>(batch.ids.size()), batch.ids, batch.values,
                              batch.times, batch.qualities);
      return S_OK;
    }
    case kEventChannelChanged:
      if (SUCCEEDED(ArgumentAt(args, 0).ToInt32(&id))) events->OnChannelChanged(id);
      return S_OK;
    case kEventTripInformationChanged:
      if (SUCCEEDED(ArgumentAt(args, 0).ToInt32(&id))) events->OnTripInformationChanged(id);
      return S_OK;
    case kEventNewTrips: {
      int32_t count = 0;
      if (FAILED(ArgumentAt(args, 0).ToInt32(&count)) || count < 1) return S_OK;
      size_t n = static_cast<size_t>(count);
      // Arguments 1 to 5 are parallel columns, cut to the shortest: a count of 4 with 3 active
      // flags reports 3 trips.
      for (size_t i = 1; i <= 5; ++i) n = std::min(n, ArrayLength(ArgumentAt(args, i)));
      const auto ids = ArrayElements<int32_t>(ArgumentAt(args, 1), n, ToInt32Element);
      const auto numbers = ArrayElements<int16_t>(ArgumentAt(args, 2), n, ToInt16Element);
      const auto active = ArrayElements<bool>(ArgumentAt(args, 3), n, ToBoolElement);
      const auto times = ArrayElements<int64_t>(ArgumentAt(args, 4), n, ToTimeStamp);
      const auto values = ArrayElements<double>(ArgumentAt(args, 5), n, ToDoubleElement);
      // std::vector<bool> has no contiguous storage: hand over a plain array.
      const std::unique_ptr<bool[]> flags(new bool[n]);
      for (size_t i = 0; i < n; ++i) flags[i] = active[i];
      // The columns are locals of this case, so the receiver must copy what it wants to keep after
      // the call.
      events->OnNewTrips(static_cast<int32_t>(n), ids, numbers,
                         std::span<const bool>(flags.get(), n), times, values);
      return S_OK;
    }
    default:
      return S_OK;
  }
}

}  // namespace mv
