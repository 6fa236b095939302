/*
 * Turns typed calls into calls by DISPID on the data-sharing server. Each method packs its
 * parameters into a positional argument list, sends it through invoke_ and passes a failed call's
 * HRESULT straight back. Answers come either as the call's return value or in by-reference
 * arguments, which are read from the same list after the call. The methods that return lists or
 * names build them in locals first, so a failure leaves the caller's output as it was.
 */
#include "app/document/data_share_client.h"

#include <algorithm>

#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

Argument In(Variant value) { return Argument{std::move(value), false}; }
// Marks the argument as by reference, so what the server puts there can be read from the list
// after the call.
Argument Ref(Variant value) { return Argument{std::move(value), true}; }

// `T` has to fit `vt`: int32_t goes with VT_I4 and int16_t with VT_I2. Callers send the real
// element count as a separate argument, so an empty list travels as count 0 beside an array of two
// zeros.
template <typename T>
Variant ArrayOf(VARTYPE vt, std::vector<T> values) {
  // Arrays that may be empty travel with two unused entries, as the
  // server's callers always passed them.
  if (values.empty()) values.resize(2);
  return Variant(SafeArray::FromVector(vt, values));
}

// The first `count` elements of a 32-bit array the server returned.
HRESULT ReadIds(const Variant& array, int32_t count, std::vector<int32_t>* ids) {
  // Without an array, a count of 0 still succeeds and leaves *ids untouched. A negative count is a
  // type mismatch even when an array came back.
  if (!array.IsArray() || count < 0) return count == 0 ? S_OK : DISP_E_TYPEMISMATCH;
  const auto elements = array.Array().Elements<int32_t>();
  // The server's count is held against the array it really returned, since assign would otherwise
  // read past the end: count 5 with 2 elements fails here.
  if (static_cast<size_t>(count) > elements.size()) return DISP_E_BADINDEX;
  ids->assign(elements.begin(), elements.begin() + count);
  return S_OK;
}

}  // namespace

// The lambda holds the shared pointer, so the remote object lives at least as long as invoke_.
// Both constructors thus end in the same member, and the methods need not know which one was used.
DataShareClient::DataShareClient(std::shared_ptr<RemoteObject> object)
    : invoke_([object = std::move(object)](DispId dispid, ArgumentList& args) {
        return object->Invoke(dispid, args);
      }) {}

std::unique_ptr<DataShareClient> DataShareClient::Connect(std::string* error) {
  std::shared_ptr<RemoteObject> object;
  const HRESULT hr = CreateObject(kDataShareProgId, &object, error);
  // A call that reports success but delivers no object is treated as a failure too.
  if (FAILED(hr) || !object) return nullptr;
  return std::make_unique<DataShareClient>(std::move(object));
}

HRESULT DataShareClient::SetArchiveDirectory(const std::string& directory, int32_t channel_id,
                                             int32_t mask) {
  ArgumentList args{In(Variant(directory)), In(Variant(channel_id)), In(Variant(mask))};
  return invoke_(kDispSetArchiveDirectory, args).hr;
}

HRESULT DataShareClient::RemoveAllLogGroupsAndRules() {
  ArgumentList args;
  return invoke_(kDispRemoveAllLogGroupsAndRules, args).hr;
}

HRESULT DataShareClient::SetChannelDescription(int32_t channel_id, const std::string& text) {
  ArgumentList args{In(Variant(channel_id)), In(Variant(text))};
  return invoke_(kDispSetChannelDescription, args).hr;
}

HRESULT DataShareClient::AddLogRule(const LogRuleDefinition& rule, int32_t* number) {
  // Trip channels and numbers belong together by position, so only complete pairs are counted.
  // With 3 channels and 2 numbers the count sent is 2, while both arrays still travel whole.
  const auto trips =
      static_cast<int16_t>(std::min(rule.trip_channels.size(), rule.trip_numbers.size()));
  ArgumentList args{In(Variant(rule.name)),
                    In(Variant(rule.type)),
                    In(Variant(trips)),
                    Ref(ArrayOf(VT_I4, rule.trip_channels)),
                    Ref(ArrayOf(VT_I2, rule.trip_numbers)),
                    In(Variant::Currency(rule.activation_interval)),
                    In(Variant::Currency(rule.activation_duration)),
                    In(Variant::Currency(rule.activation_start)),
                    In(Variant::Currency(rule.activation_stop)),
                    In(Variant::Currency(rule.max_duration)),
                    In(Variant::Currency(rule.min_pause))};
  const InvokeResult result = invoke_(kDispAddLogRule, args);
  if (FAILED(result.hr)) return result.hr;
  // The rule's number is the call's return value, so it is read only once the call has succeeded.
  return result.value.ToInt32(number);
}

HRESULT DataShareClient::AddLogGroup(const std::string& name, const std::vector<int32_t>& channels,
                                     const std::vector<int16_t>& rule_numbers, int32_t* number) {
  // The counts are taken from the caller's vectors, before ArrayOf pads an empty one, and they
  // differ in width: 32 bits for channels, 16 bits for rules.
  ArgumentList args{In(Variant(name)), In(Variant(static_cast<int32_t>(channels.size()))),
                    Ref(ArrayOf(VT_I4, channels)),
                    In(Variant(static_cast<int16_t>(rule_numbers.size()))),
                    Ref(ArrayOf(VT_I2, rule_numbers))};
  const InvokeResult result = invoke_(kDispAddLogGroup, args);
  if (FAILED(result.hr)) return result.hr;
  return result.value.ToInt32(number);
}

HRESULT DataShareClient::CleanArchives(const std::vector<int32_t>& channels, int64_t start,
                                       int64_t stop) {
  ArgumentList args{In(Variant(static_cast<int32_t>(channels.size()))),
                    Ref(ArrayOf(VT_I4, channels)), In(Variant::Currency(start)),
                    In(Variant::Currency(stop))};
  return invoke_(kDispCleanArchives, args).hr;
}

HRESULT DataShareClient::GetChannelIDs(int32_t max, std::vector<int32_t>* ids) {
  // The server replaces an array too small for its answer.
  ArgumentList args{In(Variant(max)), Ref(ArrayOf(VT_I4, std::vector<int32_t>{}))};
  const InvokeResult result = invoke_(kDispGetChannelIDs, args);
  if (FAILED(result.hr)) return result.hr;
  int32_t count = 0;
  const HRESULT hr = result.value.ToInt32(&count);
  if (FAILED(hr)) return hr;
  std::vector<int32_t> out;
  // A count of 0 or below gives an empty list and S_OK without looking at the array.
  // GetManualLogChannelIDs differs: there ReadIds rejects a negative count.
  if (count > 0) {
    const HRESULT read = ReadIds(args[1].value, count, &out);
    if (FAILED(read)) return read;
  }
  *ids = std::move(out);
  return S_OK;
}

HRESULT DataShareClient::GetLogGroup(int16_t group, std::string* name, bool* found) {
  // Only the name in args[1] is read back. The two pairs of count and array fill the remaining
  // places of the call, and what the server puts there is dropped.
  ArgumentList args{In(Variant(group)),
                    Ref(Variant(std::string())),
                    Ref(Variant(int32_t{0})),
                    Ref(ArrayOf(VT_I4, std::vector<int32_t>{})),
                    Ref(Variant(int16_t{0})),
                    Ref(ArrayOf(VT_I2, std::vector<int16_t>{}))};
  const InvokeResult result = invoke_(kDispGetLogGroup, args);
  if (FAILED(result.hr)) return result.hr;
  bool ok = false;
  HRESULT hr = result.value.ToBool(&ok);
  if (FAILED(hr)) return hr;
  std::string text;
  // A false answer is not an error: the caller gets S_OK with *found false and an empty name.
  if (ok) {
    hr = args[1].value.ToString(&text);
    if (FAILED(hr)) return hr;
  }
  *found = ok;
  *name = std::move(text);
  return S_OK;
}

HRESULT DataShareClient::GetManualLogChannelIDs(int32_t rule, std::vector<int32_t>* ids) {
  ArgumentList args{In(Variant(rule)), Ref(Variant(int32_t{0})),
                    Ref(ArrayOf(VT_I4, std::vector<int32_t>{}))};
  const InvokeResult result = invoke_(kDispGetManualLogChannelIDs, args);
  if (FAILED(result.hr)) return result.hr;
  int32_t count = 0;
  // Here the count comes back in the by-reference args[1], not as the return value as in
  // GetChannelIDs.
  HRESULT hr = args[1].value.ToInt32(&count);
  if (FAILED(hr)) return hr;
  std::vector<int32_t> out;
  hr = ReadIds(args[2].value, count, &out);
  if (FAILED(hr)) return hr;
  *ids = std::move(out);
  return S_OK;
}

HRESULT DataShareClient::ActivateManualLogRule(int32_t rule, bool on, int16_t* switched) {
  ArgumentList args{In(Variant(rule)), In(Variant(on))};
  const InvokeResult result = invoke_(kDispActivateManualLogRule, args);
  if (FAILED(result.hr)) return result.hr;
  // The answer is the call's return value, converted to 16 bits; S_OK from the call alone does not
  // tell what was switched.
  return result.value.ToInt16(switched);
}

HRESULT DataShareClient::DisableArchiving(bool disable) {
  ArgumentList args{In(Variant(disable))};
  return invoke_(kDispDisableArchiving, args).hr;
}

HRESULT DataShareClient::LogGroupCount(int16_t* count) {
  ArgumentList args;
  const InvokeResult result = invoke_(kDispLogGroupCount, args);
  if (FAILED(result.hr)) return result.hr;
  return result.value.ToInt16(count);
}

HRESULT DataShareClient::RemoveLogGroup(int16_t group) {
  ArgumentList args{In(Variant(group))};
  return invoke_(kDispRemoveLogGroup, args).hr;
}

}  // namespace mv
