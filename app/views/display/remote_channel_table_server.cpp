/*
 * Carries the channel table's requests to a DataShare object and brings its events back. Requests
 * are packed into an argument list and invoked by dispatch id, with array results read back from
 * the same list. Events arrive as a dispatch id with arguments, which DispatchChannelTableEvent
 * checks and unpacks before it calls the receiver. Instances come from Create, so each starts with
 * a subscription whose opening did not fail.
 */
#include "app/views/display/remote_channel_table_server.h"

#include <algorithm>
#include <cstdio>

#include "interfaces/data_share_arguments.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

// A missing argument or one that is no array gives an empty span. The result is a view and not a
// copy, so use it while `args` is alive.
template <typename T>
std::span<const T> ElementsOf(const ArgumentList& args, size_t k) {
  if (k >= args.size() || !args[k].value.IsArray()) return {};
  return args[k].value.Array().Elements<T>();
}

}  // namespace

std::unique_ptr<ChannelTableServer> RemoteChannelTableServer::Create(EventExecutor executor,
                                                                     std::string* error,
                                                                     const std::string& home) {
  ActivationOptions options;
  options.home = home;
  std::unique_ptr<DataShareSubscription> data_share;
  std::string why;
  const HRESULT hr = DataShareSubscription::Open(std::move(executor), &data_share, &why, options);
  if (FAILED(hr)) {
    if (error != nullptr) {
      // A 32-bit number in signed decimal needs at most 11 characters and the terminator: E_FAIL
      // reads "-2147467259".
      char number[16];
      std::snprintf(number, sizeof number, "%d", static_cast<int>(hr));
      *error = std::string(number) + " " + why;
    }
    return nullptr;
  }
  // The constructor is private, which std::make_unique cannot reach.
  return std::unique_ptr<ChannelTableServer>(new RemoteChannelTableServer(std::move(data_share)));
}

RemoteChannelTableServer::~RemoteChannelTableServer() = default;

HRESULT RemoteChannelTableServer::RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                                   ChannelTableEvents* events) {
  // The handler keeps the bare `events` pointer, so the receiver must live as long as events can
  // still arrive.
  return data_share_->RegisterSinkType(
      mask, min_interval_ms, [events](DispId dispid, ArgumentList& args) {
        return DispatchChannelTableEvent(events, dispid, args);
      });
}

HRESULT RemoteChannelTableServer::UnregisterSink() { return data_share_->UnregisterSink(); }

HRESULT RemoteChannelTableServer::GetChannelLogActivation(std::span<const int32_t> ids,
                                                          std::vector<bool>* active) {
  // Sized and cleared first: after a failed call or a short answer, the channels without a flag
  // read as inactive.
  active->assign(ids.size(), false);
  if (ids.empty()) return S_OK;
  std::vector<int32_t> list(ids.begin(), ids.end());
  const auto count = static_cast<uint32_t>(ids.size());
  // The count, the identifiers and an equally long flag array for the answer, which is read from
  // position 2 after the call.
  ArgumentList args{InArgument(Variant(static_cast<int32_t>(count))),
                    RefArgument(Variant(SafeArray::FromVector(VT_I4, list))),
                    RefArgument(Variant(SafeArray::Vector(VT_BOOL, count)))};
  const InvokeResult result = data_share_->Invoke(kDispGetChannelLogActivation, args);
  if (FAILED(result.hr)) return result.hr;
  const std::span<const int16_t> flags = ElementsOf<int16_t>(args, 2);
  // A true VARIANT_BOOL is -1, so the test is for non-zero rather than for 1.
  for (size_t i = 0; i < flags.size() && i < active->size(); ++i) (*active)[i] = flags[i] != 0;
  return S_OK;
}

bool RemoteChannelTableServer::IsArchivingDisabled() {
  ArgumentList args;
  const InvokeResult result = data_share_->Invoke(kDispIsArchivingDisabled, args);
  // A failed call counts as archiving not disabled.
  return SUCCEEDED(result.hr) && result.value.Bool();
}

HRESULT DispatchChannelTableEvent(ChannelTableEvents* events, DispId dispid, ArgumentList& args) {
  if (events == nullptr) return S_OK;
  // A missing or unconvertible argument reads as 0.
  const auto i4 = [&](size_t k) {
    int32_t value = 0;
    return k < args.size() && SUCCEEDED(args[k].value.ToInt32(&value)) ? value : 0;
  };
  switch (dispid) {
    case kEventNewMeasValue: {
      int32_t id = 0;
      double value = 0;
      uint8_t quality = 0;
      if (args.size() < 4 || FAILED(args[0].value.ToInt32(&id)) ||
          FAILED(args[1].value.ToDouble(&value)) || FAILED(args[3].value.ToUInt8(&quality))) {
        return E_INVALIDARG;
      }
      // The time is taken as the raw 64 bits of a currency value; another type gives time 0 and
      // the value is still delivered.
      const int64_t time = args[2].value.vt() == VT_CY ? args[2].value.CurrencyBits() : 0;
      events->OnNewMeasValue(id, value, time, quality);
      return S_OK;
    }
    case kEventNewMeasValues: {
      const std::span<const int32_t> ids = ElementsOf<int32_t>(args, 1);
      const std::span<const double> values = ElementsOf<double>(args, 2);
      const std::span<const int64_t> times = ElementsOf<int64_t>(args, 3);
      const std::span<const uint8_t> qualities = ElementsOf<uint8_t>(args, 4);
      // A negative count becomes 0 before it can turn into a huge size_t. A count of 5 with arrays
      // of 4, 4, 3 and 4 elements gives n = 3.
      const size_t n = std::min({static_cast<size_t>(std::max(i4(0), 0)), ids.size(),
                                 values.size(), times.size(), qualities.size()});
      if (n == 0) return S_OK;
      events->OnNewMeasValues(ids.first(n), values.first(n), times.first(n), qualities.first(n));
      return S_OK;
    }
    case kEventNewLogStatus:
      if (args.size() < 3) return E_INVALIDARG;
      events->OnNewLogStatus(i4(0), i4(1), i4(2));
      return S_OK;
    default:
      return S_OK;
  }
}

}  // namespace mv
