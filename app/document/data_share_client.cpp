#include "app/document/data_share_client.h"

#include <algorithm>

#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

Argument In(Variant value) { return Argument{std::move(value), false}; }
Argument Ref(Variant value) { return Argument{std::move(value), true}; }

template <typename T>
Variant ArrayOf(VARTYPE vt, std::vector<T> values) {
  // Arrays that may be empty travel with two unused entries, as the
  // server's callers always passed them.
  if (values.empty()) values.resize(2);
  return Variant(SafeArray::FromVector(vt, values));
}

}  // namespace

DataShareClient::DataShareClient(std::shared_ptr<RemoteObject> object)
    : invoke_([object = std::move(object)](DispId dispid, ArgumentList& args) {
        return object->Invoke(dispid, args);
      }) {}

std::unique_ptr<DataShareClient> DataShareClient::Connect(std::string* error) {
  std::shared_ptr<RemoteObject> object;
  const HRESULT hr = CreateObject(kDataShareProgId, &object, error);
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

HRESULT DataShareClient::AddLogRule(const LogRuleDefinition& rule, int32_t* number) {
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
  return result.value.ToInt32(number);
}

HRESULT DataShareClient::AddLogGroup(const std::string& name, const std::vector<int32_t>& channels,
                                     const std::vector<int16_t>& rule_numbers, int32_t* number) {
  ArgumentList args{In(Variant(name)), In(Variant(static_cast<int32_t>(channels.size()))),
                    Ref(ArrayOf(VT_I4, channels)),
                    In(Variant(static_cast<int16_t>(rule_numbers.size()))),
                    Ref(ArrayOf(VT_I2, rule_numbers))};
  const InvokeResult result = invoke_(kDispAddLogGroup, args);
  if (FAILED(result.hr)) return result.hr;
  return result.value.ToInt32(number);
}

}  // namespace mv
