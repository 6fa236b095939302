/*
 * Ties each bridge-amplifier setting to a control property, a value type, a default and a member
 * of clsChannelSettings, through one constant table that the functions below interpret.
 * ReadSetting fetches a property and converts it by the key's type; SetRecordField stores such a
 * value in a record, and RecordField takes it out again. Nothing is remembered between calls: the
 * caller supplies the control and the record. The key's type steers the conversion, while the
 * member pointer in its field steers how the record is accessed, so the two have to agree in each
 * row.
 */
#include "app/devices/logger/tx2b_settings_keys.h"

namespace mv {
namespace {

using S = clsChannelSettings;

// clang-format off
constexpr Tx2bSettingKey kKeys[] = {
    {"BridgeSupply", 1, SettingType::kSingle, 4.5, "", &S::BridgeSupply},
    {"Polarity", 2, SettingType::kInt16, 0, "", &S::Polarity},
    {"SignalMode", 3, SettingType::kInt16, 0, "", &S::SignalMode},
    {"BridgeLoad", 4, SettingType::kSingle, 120, "", &S::BridgeLoad},
    {"RBalanceValue", 5, SettingType::kSingle, 0, "", &S::RBalanceValue},
    {"CBalanceValue", 6, SettingType::kSingle, 0, "", &S::CBalanceValue},
    {"BalanceUse", 7, SettingType::kInt16, 1, "", &S::BalanceUse},
    {"MaxVOut", 8, SettingType::kSingle, 10, "", &S::MaxVOut},
    {"Range", 9, SettingType::kSingle, 0.001, "", &S::Range},
    {"RangeOf", 10, SettingType::kInt16, 0, "", &S::RangeOf},
    {"RangeUnit", 11, SettingType::kText, 0, "-", &S::RangeUnit},
    {"SensorUnit", 19, SettingType::kCodeAsText, 14, "14", &S::SensorUnit},
    {"SensorRange", 12, SettingType::kSingle, 10000, "", &S::SensorRange},
    {"SensorInput", 13, SettingType::kSingle, 0.001, "", &S::SensorInput},
    {"EModules", 14, SettingType::kSingle, 200000, "", &S::EModules},
    {"KFactor", 15, SettingType::kSingle, 2, "", &S::KFactor},
    {"BridgeFactor", 16, SettingType::kSingle, 1, "", &S::BridgeFactor},
    {"EModUse", 17, SettingType::kInt16, 0, "", &S::EModUse},
    {"EModUnit", 18, SettingType::kInt16, 0, "", &S::EModUnit},
    {"FullHalfBridge", 24, SettingType::kInt16, 0, "", &S::FullHalfBridge},
    {"KW120E350E", 25, SettingType::kInt16, 0, "", &S::KW120E350E},
    {"ValueUnit", 27, SettingType::kInt16, 0, "", &S::ValueUnit},
    {"MaximumValue", 32, SettingType::kSingle, 0, "", &S::MaximumValue},
    {"TripControl", 31, SettingType::kInt16, 0, "", &S::TripControl},
    {"TripActTime", 1007, SettingType::kInt16, 0, "", &S::TripActTime},
    {"TripHysteresis", 30, SettingType::kSingle, 0, "", &S::TripHysteresis},
    {"TripValue", 29, SettingType::kSingle, 0, "", &S::TripValue},
};
// clang-format on

}  // namespace

// The span views a constant table with static storage, so it stays valid for the whole run and
// callers may keep it.
std::span<const Tx2bSettingKey> Tx2bSettingKeys() { return kKeys; }

// Number defaults are held as double and narrowed here to the key's type. Range's 0.001 thus
// becomes the nearest float, which can equal a float from the control where the double 0.001 would
// not.
Variant DefaultOf(const Tx2bSettingKey& key) {
  switch (key.type) {
    case SettingType::kSingle:
      return Variant(static_cast<float>(key.default_number));
    case SettingType::kInt16:
      return Variant(static_cast<int16_t>(key.default_number));
    case SettingType::kText:
    case SettingType::kCodeAsText:
      // SensorUnit yields the text "14" here, while ConvertSetting yields a 16-bit integer for the
      // same key, so the two results differ in type even when they mean the same code.
      return Variant(std::string(key.default_text));
  }
  return Variant();
}

// *converted is assigned only after a successful conversion; on failure the caller keeps what it
// held before.
HRESULT ConvertSetting(const Tx2bSettingKey& key, const Variant& value, Variant* converted) {
  HRESULT hr = S_OK;
  switch (key.type) {
    case SettingType::kSingle: {
      float f = 0;
      hr = value.ToFloat(&f);
      if (SUCCEEDED(hr)) *converted = Variant(f);
      break;
    }
    case SettingType::kInt16:
    case SettingType::kCodeAsText: {
      int16_t code = 0;
      hr = value.ToInt16(&code);
      if (SUCCEEDED(hr)) *converted = Variant(code);
      break;
    }
    case SettingType::kText: {
      std::string text;
      // An array is refused before ToString is called, so the outcome does not depend on how that
      // call treats arrays.
      hr = value.IsArray() ? DISP_E_TYPEMISMATCH : value.ToString(&text);
      if (SUCCEEDED(hr)) *converted = Variant(text);
      break;
    }
  }
  return hr;
}

// The property is read into a local first, so neither a failed read nor a failed conversion
// disturbs *value.
HRESULT ReadSetting(ControlClient& control, const Tx2bSettingKey& key, Variant* value) {
  Variant raw;
  const HRESULT hr = control.Get(key.dispid, &raw);
  if (FAILED(hr)) return hr;
  return ConvertSetting(key, raw, value);
}

// The result takes the type of the record's member, not of the key: visiting the pointer picks
// float, 16-bit integer or string.
Variant RecordField(const clsChannelSettings& record, const Tx2bSettingKey& key) {
  return std::visit([&](auto member) { return Variant(record.*member); }, key.field);
}

HRESULT SetRecordField(clsChannelSettings* record, const Tx2bSettingKey& key,
                       const Variant& value) {
  if (auto* member = std::get_if<std::string clsChannelSettings::*>(&key.field)) {
    std::string text;
    // The value passes through a 16-bit integer, so the number 14 is stored as the text "14". A
    // value that does not convert returns early and leaves the member unchanged.
    if (key.type == SettingType::kCodeAsText) {
      int16_t code = 0;
      const HRESULT hr = value.ToInt16(&code);
      if (FAILED(hr)) return hr;
      text = std::to_string(code);
    } else {
      const HRESULT hr = value.ToString(&text);
      if (FAILED(hr)) return hr;
    }
    record->*(*member) = text;
    return S_OK;
  }
  if (auto* member = std::get_if<float clsChannelSettings::*>(&key.field)) {
    return value.ToFloat(&(record->*(*member)));
  }
  if (auto* member = std::get_if<int16_t clsChannelSettings::*>(&key.field)) {
    return value.ToInt16(&(record->*(*member)));
  }
  // A fourth alternative added to SettingField without its own branch above would end here.
  return E_UNEXPECTED;
}

}  // namespace mv
