/*
 * Keeps two objects of the data-sharing server, one registered as a source and one as an event
 * sink, and wraps the server's calls in plain C++ types. Connect creates and registers them in
 * that order and then subscribes to the sink's events, which DispatchServerEvent unpacks and
 * passes to the status log. The log group, archiving and channel queries go through the sink, so
 * they give their failure values until Connect has made it. Disconnect undoes the registrations
 * before it releases the objects.
 */
#include "app/shell/data_hub.h"

#include <algorithm>
#include <cstdio>

#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

Argument In(Variant value) { return Argument{std::move(value), false}; }
// The flag marks an argument the server may fill. Callers read the answer from the same position
// of the list after the call.
Argument Ref(Variant value) { return Argument{std::move(value), true}; }

// The VARIANT_BOOL elements of an array argument the server filled.
std::vector<bool> Flags(const Variant& value) {
  // A value that is no array gives an empty list. Any nonzero element counts as true, since
  // VARIANT_BOOL true is -1, not 1.
  std::vector<bool> flags;
  if (!value.IsArray()) return flags;
  for (int16_t flag : value.Array().Elements<int16_t>()) flags.push_back(flag != 0);
  return flags;
}

// Writes the code as a signed decimal, so E_INVALIDARG (0x80070057) gives "-2147024809 " and then
// the text. The longest number takes 11 characters plus the terminator, which fits the buffer.
std::string Describe(HRESULT hr, const std::string& text) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(hr));
  return std::string(number) + " " + text;
}

}  // namespace

HRESULT DispatchServerEvent(ServerEventLog* log, DispId dispid, ArgumentList& args) {
  // Reads argument k as a number; a missing or unconvertible one gives 0 and does not reject the
  // event.
  const auto i4 = [&](size_t k) {
    int32_t value = 0;
    return k < args.size() && SUCCEEDED(args[k].value.ToInt32(&value)) ? value : 0;
  };
  switch (dispid) {
    case kEventNewAlarmStatus:
      if (args.size() < 3) return E_INVALIDARG;
      log->OnAlarmStatus(i4(0), args[1].value.Bool(), i4(2));
      break;
    case kEventNewLogStatus:
      if (args.size() < 3) return E_INVALIDARG;
      log->OnLogStatus(i4(0), i4(1), i4(2));
      break;
    case kEventNewNetworkStatus:
    case kEventNewNetworkStatusDN: {
      std::string name;
      if (args.size() < 3 || FAILED(args[1].value.ToString(&name))) return E_INVALIDARG;
      log->OnNetworkStatus(name, i4(2));
      break;
    }
    case kEventNewTrips:
    case kEventNewTripEventDN: {
      if (args.size() < 4 || !args[1].value.IsArray() || !args[2].value.IsArray() ||
          !args[3].value.IsArray()) {
        return E_INVALIDARG;
      }
      const std::span<const int32_t> ids = args[1].value.Array().Elements<int32_t>();
      const std::span<const int16_t> numbers = args[2].value.Array().Elements<int16_t>();
      const std::span<const int16_t> flags = args[3].value.Array().Elements<int16_t>();
      // The count comes from the sender, so it is cut to the shortest array and a negative one
      // becomes 0. With a count of 5 and arrays of 4, 3 and 3 elements, three trips are read.
      const size_t n = std::min({static_cast<size_t>(std::max(i4(0), 0)), ids.size(),
                                 numbers.size(), flags.size()});
      std::vector<TripEntry> trips;
      for (size_t k = 0; k < n; ++k) trips.push_back({ids[k], numbers[k], flags[k] != 0});
      log->OnTrips(trips);
      break;
    }
    default:
      break;
  }
  return S_OK;
}


bool RpcDataHub::Connect(std::string* error) {
  ActivationOptions options;
  options.home = home_;
  if (source_ == nullptr) {
    std::string why;
    const HRESULT hr = CreateObject(kDataShareProgId, &source_, &why, options);
    if (FAILED(hr)) {
      // Keeps the pointer null after a failed creation, so that the next Connect tries again.
      source_.reset();
      if (error != nullptr) *error = Describe(hr, why);
      return false;
    }
    ArgumentList args{In(Variant(kMainProgramSourceName))};
    const InvokeResult result = source_->Invoke(kDispRegisterSource, args);
    if (FAILED(result.hr)) {
      if (error != nullptr) *error = Describe(result.hr, result.error_text);
      return false;
    }
    // Disconnect needs both this identifier and the flag to unregister the source; an identifier
    // of 0 is not sent back.
    source_id_ = result.value.I4();
    registered_ = true;
  }
  if (sink_ == nullptr) {
    std::string why;
    const HRESULT hr = CreateObject(kDataShareProgId, &sink_, &why, options);
    if (FAILED(hr)) {
      sink_.reset();
      if (error != nullptr) *error = Describe(hr, why);
      return false;
    }
    // The interval travels as CURRENCY milliseconds: value × 10000.
    ArgumentList args{In(Variant(kMainSinkMask)),
                      In(Variant::Currency(kMainSinkIntervalMs * 10000))};
    const InvokeResult result = sink_->Invoke(kDispRegisterSinkType, args);
    if (FAILED(result.hr)) {
      if (error != nullptr) *error = Describe(result.hr, result.error_text);
      return false;
    }
    if (event_log_ != nullptr) {
      // The handler captures the log pointer itself, not this object, so a later SetEventLog does
      // not redirect a subscription that already exists.
      ServerEventLog* log = event_log_;
      const HRESULT advised = sink_->Advise(
          [log](DispId dispid, ArgumentList& event) { return DispatchServerEvent(log, dispid, event); },
          &cookie_, executor_);
      if (FAILED(advised)) {
        if (error != nullptr) *error = Describe(advised, "the server's events cannot be received");
        return false;
      }
    }
  }
  return true;
}

// Results are ignored so that the teardown runs to its end even when the server no longer answers.
// Null checks make a repeated call harmless, which the destructor relies on after an explicit
// Disconnect.
void RpcDataHub::Disconnect() {
  if (source_ != nullptr) {
    if (registered_ && source_id_ != 0) {
      ArgumentList args{In(Variant(source_id_))};
      (void)source_->Invoke(kDispUnregisterSource, args);
    }
    registered_ = false;
    source_->Release();
    source_.reset();
  }
  if (sink_ != nullptr) {
    // The subscription ends before the sink is unregistered and released; a cookie of 0 means
    // there is none.
    if (cookie_ != 0) (void)sink_->Unadvise(cookie_);
    cookie_ = 0;
    ArgumentList args;
    (void)sink_->Invoke(kDispUnregisterSink, args);
    sink_->Release();
    sink_.reset();
  }
}

InvokeResult RpcDataHub::CallSink(DispIdNumber dispid, ArgumentList& args) {
  if (sink_ == nullptr) return InvokeResult{E_UNEXPECTED, Variant(), "not connected"};
  return sink_->Invoke(dispid, args);
}

bool RpcDataHub::GetLogGroupActivation(std::vector<bool>* in_use, std::vector<bool>* active,
                                       int32_t* count) {
  ArgumentList args{Ref(Variant()), Ref(Variant())};
  const InvokeResult result = CallSink(kDispGetLogGroupActivation, args);
  // On failure the three outputs keep what the caller had in them.
  if (FAILED(result.hr)) return false;
  *in_use = Flags(args[0].value);
  *active = Flags(args[1].value);
  *count = result.value.I4();
  return true;
}

int32_t RpcDataHub::LogGroupCount() {
  ArgumentList args;
  const InvokeResult result = CallSink(kDispLogGroupCount, args);
  int16_t count = 0;
  // A failed call also reads as 0, so the caller cannot tell it from a server without groups.
  return SUCCEEDED(result.hr) && SUCCEEDED(result.value.ToInt16(&count)) ? count : 0;
}

std::string RpcDataHub::LogGroupName(int16_t group) {
  // The server's method takes six arguments by position. Only the name at index 1 is used, but the
  // others must be passed as well.
  ArgumentList args{In(Variant(group)), Ref(Variant("")), Ref(Variant(int32_t{0})),
                    Ref(Variant()), Ref(Variant(int16_t{0})), Ref(Variant())};
  const InvokeResult result = CallSink(kDispGetLogGroup, args);
  std::string name;
  if (FAILED(result.hr) || !result.value.Bool() || FAILED(args[1].value.ToString(&name))) return "";
  return name;
}

void RpcDataHub::RemoveLogGroup(int16_t group) {
  ArgumentList args{In(Variant(group))};
  (void)CallSink(kDispRemoveLogGroup, args);
}

bool RpcDataHub::IsArchivingDisabled() {
  ArgumentList args;
  const InvokeResult result = CallSink(kDispIsArchivingDisabled, args);
  // A failed call or a missing connection reads as archiving not disabled.
  return SUCCEEDED(result.hr) && result.value.Bool();
}

void RpcDataHub::DisableArchiving(bool disable) {
  ArgumentList args{In(Variant(disable))};
  (void)CallSink(kDispDisableArchiving, args);
}

std::optional<std::string> RpcDataHub::ChannelName(int32_t channel_id) {
  ArgumentList args{In(Variant(channel_id)), Ref(Variant("")),       Ref(Variant("")),
                    Ref(Variant("")),        Ref(Variant(int16_t{0})), Ref(Variant(0.0)),
                    Ref(Variant(0.0))};
  const InvokeResult result = CallSink(kDispGetChannelInformation, args);
  std::string name;
  // The call can succeed and still answer False for an unknown channel, so both are checked. A
  // known channel with an empty name gives "", not nullopt.
  if (FAILED(result.hr) || !result.value.Bool() || FAILED(args[1].value.ToString(&name))) {
    return std::nullopt;
  }
  return name;
}

}  // namespace mv
