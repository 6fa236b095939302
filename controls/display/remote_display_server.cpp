/*
 * Each call of the display interface becomes a call on a DataShare subscription, and each event
 * coming back becomes a call on a DisplayServerEvents sink. The factory wraps Create, which opens
 * the subscription and hands it to a new server object that owns it. RegisterSinkType ties the
 * sink to DispatchDisplayEvent, which unpacks the arguments by DISPID. Archive values take both
 * ways: they are requested by one call and arrive later as an event.
 */
#include "controls/display/remote_display_server.h"

#include <algorithm>

#include "interfaces/data_share_arguments.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"

namespace mv {

HRESULT RemoteDisplayServer::Create(EventExecutor executor, std::unique_ptr<DisplayServer>* out,
                                    std::string* error) {
  // `out` is assigned only after the open succeeded, so on failure the caller's pointer keeps what
  // it held.
  std::unique_ptr<DataShareSubscription> data_share;
  const HRESULT hr = DataShareSubscription::Open(std::move(executor), &data_share, error);
  if (FAILED(hr)) return hr;
  out->reset(new RemoteDisplayServer(std::move(data_share)));
  return S_OK;
}

DisplayServerFactory RemoteDisplayServerFactory(EventExecutor executor) {
  // The executor is copied into each Create call, not moved, so one factory can be called again
  // for a later attempt. Failure shows as a null pointer, with `error` passed on to Create for the
  // reason.
  return [executor](std::string* error) -> std::unique_ptr<DisplayServer> {
    std::unique_ptr<DisplayServer> server;
    if (FAILED(RemoteDisplayServer::Create(executor, &server, error))) return nullptr;
    return server;
  };
}

RemoteDisplayServer::~RemoteDisplayServer() = default;

HRESULT RemoteDisplayServer::RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                              DisplayServerEvents* events) {
  // The callback captures the bare `events` pointer and takes no ownership, so the sink must
  // outlive the delivery of events.
  return data_share_->RegisterSinkType(
      mask, min_interval_ms,
      [events](DispId dispid, ArgumentList& args) {
        return DispatchDisplayEvent(events, dispid, args);
      });
}

HRESULT RemoteDisplayServer::RegisterSinkChannels(std::span<const int32_t> ids) {
  return data_share_->SinkChannels(kDispRegisterSinkChannels, ids);
}

HRESULT RemoteDisplayServer::UnregisterSinkChannels(std::span<const int32_t> ids) {
  return data_share_->SinkChannels(kDispUnregisterSinkChannels, ids);
}

HRESULT RemoteDisplayServer::UnregisterSink() { return data_share_->UnregisterSink(); }

HRESULT RemoteDisplayServer::GetChannelIDs(std::vector<int32_t>* ids) {
  // Clearing first means a failed count leaves an empty list, not the previous ids.
  ids->clear();
  ArgumentList none;
  InvokeResult counted = data_share_->Invoke(kDispChannelCount, none);
  if (FAILED(counted.hr)) return counted.hr;
  int32_t count = 0;
  // A count that does not convert, or is zero or negative, is reported as success with no
  // channels; the ids are fetched only for a positive count.
  if (FAILED(counted.value.ToInt32(&count)) || count <= 0) return S_OK;
  return data_share_->GetChannelIDs(count, ids);
}

HRESULT RemoteDisplayServer::GetChannelInformation(int32_t id, DisplayChannelInfo* info,
                                                   bool* found) {
  return data_share_->GetChannelInformation(id, info, found);
}

HRESULT RemoteDisplayServer::RequestArchiveTimeSpan(int32_t id, int32_t max_values,
                                                    int64_t start, int64_t end) {
  ArgumentList args{InArgument(Variant(id)), InArgument(Variant(max_values)),
                    InArgument(Variant::Currency(start)), InArgument(Variant::Currency(end))};
  // The result covers the request alone; the values come through OnArchiveValues.
  return data_share_->Invoke(kDispRequestArchiveTimeSpan, args).hr;
}

HRESULT DispatchDisplayEvent(DisplayServerEvents* events, DispId dispid, ArgumentList& args) {
  if (events == nullptr) return S_OK;
  switch (dispid) {
    case kEventNewMeasValues: {
      EventMeasValues batch;
      if (!ReadNewMeasValues(args, &batch)) return S_OK;
      events->OnNewMeasValues(batch.ids, batch.values, batch.times, batch.qualities);
      return S_OK;
    }
    case kEventNewMeasValue: {
      EventMeasValue one;
      if (!ReadNewMeasValue(args, &one)) return S_OK;
      // A single value takes the batch path as spans of length one. They point at the local `one`,
      // so the sink must copy what it wants to keep after the call.
      events->OnNewMeasValues(std::span(&one.id, 1), std::span(&one.value, 1),
                              std::span(&one.time, 1), std::span(&one.quality, 1));
      return S_OK;
    }
    case kEventChannelChanged: {
      int32_t id = 0;
      if (SUCCEEDED(ArgumentAt(args, 0).ToInt32(&id))) events->OnChannelChanged(id);
      return S_OK;
    }
    case kEventRequestedArchiveValues: {
      int32_t count = 0;
      int32_t id = 0;
      if (FAILED(ArgumentAt(args, 0).ToInt32(&count)) || count < 1 ||
          FAILED(ArgumentAt(args, 1).ToInt32(&id))) {
        return S_OK;
      }
      // The count is cut to the shortest of the three arrays, so that values, times and qualities
      // stay paired by index: a count of 100 with arrays of 100, 100 and 80 gives 80. The check
      // for `count < 1` above keeps a negative number from turning into a huge size_t.
      size_t n = static_cast<size_t>(count);
      for (size_t i = 2; i <= 4; ++i) n = std::min(n, ArrayLength(ArgumentAt(args, i)));
      const auto values = ArrayElements<double>(ArgumentAt(args, 2), n, ToDoubleElement);
      const auto times = ArrayElements<int64_t>(ArgumentAt(args, 3), n, ToTimeStamp);
      const auto qualities = ArrayElements<uint8_t>(ArgumentAt(args, 4), n, ToByteElement);
      events->OnArchiveValues(id, values, times, qualities);
      return S_OK;
    }
    default:
      return S_OK;
  }
}

}  // namespace mv
