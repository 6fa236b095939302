// The bridge-amplifier channel's settings in and out: the "Channel" record,
// the ".tvsch" settings text, the text export and the settings clipboard.
#include <cmath>
#include <limits>

#include "app/devices/logger/card_channel_support.h"
#include "app/devices/logger/tx2b_channel.h"
#include "app/devices/logger/tx2b_settings_keys.h"
#include "app/document/document_context.h"
#include "common/key_value.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

// Begins a batch of property writes and ends it when it goes out of scope,
// so writes made before a failure still reach the card together.
class WriteBatch {
 public:
  explicit WriteBatch(ControlClient& control) : control_(control) {
    began_ = control_.Call(tx2b::kBeginBatch);
  }
  ~WriteBatch() {
    if (SUCCEEDED(began_)) (void)control_.Call(tx2b::kEndBatch);
  }
  HRESULT began() const { return began_; }

 private:
  ControlClient& control_;
  HRESULT began_;
};

// The value of `key` in a settings text, typed as the key says, or false
// when it is absent or unusable (a code outside 16 bits, a number a single
// cannot hold).
bool ReadTextSetting(std::string_view prepared, const Tx2bSettingKey& key, Variant* value) {
  switch (key.type) {
    case SettingType::kSingle: {
      double number = 0;
      if (!ReadKeyValue(prepared, key.key, &number, key.default_number)) return false;
      if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return false;
      }
      *value = Variant(static_cast<float>(number));
      return true;
    }
    case SettingType::kInt16: {
      int32_t number = 0;
      if (!ReadKeyValue(prepared, key.key, &number, 0)) return false;
      if (number < std::numeric_limits<int16_t>::min() ||
          number > std::numeric_limits<int16_t>::max()) {
        return false;
      }
      *value = Variant(static_cast<int16_t>(number));
      return true;
    }
    case SettingType::kText:
    case SettingType::kCodeAsText: {
      std::string text;
      if (!ReadKeyValue(prepared, key.key, &text, key.default_text)) return false;
      return SUCCEEDED(ConvertSetting(key, Variant(text), value));
    }
  }
  return false;
}

// The number a settings file keeps for a typed value.
void WriteTextSetting(std::string* out, const Tx2bSettingKey& key, const Variant& value) {
  if (key.type == SettingType::kText) {
    WriteKeyValue(out, key.key, value.String().Text());
  } else if (key.type == SettingType::kSingle) {
    WriteKeyValue(out, key.key, SingleAsDecimal(value.R4()));
  } else {
    WriteKeyValue(out, key.key, value.I2());
  }
}

// One column of the text export: its header and the control property it
// shows (0: the scan interval), typed as 16-bit, single or text.
struct ExportColumn {
  const char* header;
  DispId dispid;
  SettingType type;
};

constexpr ExportColumn kExportColumns[] = {
    {"Device #", tx2b::kAddress, SettingType::kInt16},
    {"Slot #", tx2b::kSlot, SettingType::kInt16},
    {"Channel #", tx2b::kChannel, SettingType::kInt16},
    {"Log Interval (msec)", 0, SettingType::kSingle},
    {"Bridge Load", 4, SettingType::kSingle},
    {"Bridge Supply", 1, SettingType::kSingle},
    {"Full/Half Bridge", 24, SettingType::kInt16},
    {"120/350 Ohms", 25, SettingType::kInt16},
    {"Polarity", 2, SettingType::kInt16},
    {"Signal Mode", 3, SettingType::kInt16},
    {"Unit of Value", tx2b::kUnitOfValue, SettingType::kText},
    {"Value Unit", 27, SettingType::kInt16},
    {"Sensor Input", 13, SettingType::kSingle},
    {"Sensor Range", 12, SettingType::kSingle},
    {"Sensor Unit", 19, SettingType::kInt16},
    {"Bridge Factor", 16, SettingType::kSingle},
    {"E-Modulus", 14, SettingType::kSingle},
    {"E-Modulus Unit", 18, SettingType::kInt16},
    {"E-Modules used", 17, SettingType::kInt16},
    {"K-Factor", 15, SettingType::kSingle},
    {"Range", 9, SettingType::kSingle},
    {"Range of", 10, SettingType::kInt16},
    {"Range Unit", 11, SettingType::kText},
    {"Max VOut", 8, SettingType::kSingle},
    {"Balance Use", 7, SettingType::kInt16},
    {"R-Balance", tx2b::kRBalance, SettingType::kSingle},
    {"C-Balance", tx2b::kCBalance, SettingType::kSingle},
    {"Trip Hysteresis", tx2b::kExportHysteresis, SettingType::kSingle},
    {"Trip Value", 29, SettingType::kSingle},
    {"Trip Control", 31, SettingType::kInt16},
};

}  // namespace

HRESULT clsTX2BChannel::StoreProperties(PropertyBag* bag) {
  HRESULT hr = BasicChannelStorage::StorePropertiesOf(base(), bag);
  if (FAILED(hr)) return hr;
  if (!control_.has_control()) return E_POINTER;
  hr = bag->WriteProperty("Name", Variant(StoredName()));
  for (const Tx2bSettingKey& key : Tx2bSettingKeys()) {
    if (FAILED(hr)) return hr;
    Variant value;
    hr = ReadSetting(control_, key, &value);
    if (SUCCEEDED(hr)) hr = bag->WriteProperty(key.key, value, DefaultOf(key));
  }
  return hr;
}

HRESULT clsTX2BChannel::LoadProperties(const PropertyBag& bag) {
  // The storage object's own interval: a configuration being loaded still
  // gives every channel its interval.
  HRESULT hr = BasicChannelStorage::LoadPropertiesOf(base(), bag);
  if (FAILED(hr)) return hr;
  WriteBatch batch(control_);
  if (FAILED(batch.began())) return batch.began();
  std::string name;
  hr = bag.ReadProperty("Name", Variant(std::string())).ToString(&name);
  if (SUCCEEDED(hr) && !name.empty()) hr = control_.Put(tx2b::kName, Variant(name));
  const Tx2bSettingKey* last = nullptr;
  auto apply = [&](const Tx2bSettingKey& key) {
    Variant value;
    HRESULT r = ConvertSetting(key, bag.ReadProperty(key.key, DefaultOf(key)), &value);
    if (SUCCEEDED(r)) r = control_.Put(key.dispid, std::move(value));
    return r;
  };
  for (const Tx2bSettingKey& key : Tx2bSettingKeys()) {
    if (FAILED(hr)) return hr;
    if (key.dispid == tx2b_setting::kTripActTime) {  // goes last
      last = &key;
      continue;
    }
    hr = apply(key);
  }
  if (SUCCEEDED(hr) && last != nullptr) hr = apply(*last);
  return hr;
}

void clsTX2BChannel::SaveSettingsToFileNum(std::string* out) {
  // The lines written before a failing control read stay; the rest is left
  // out, and reading the file applies their defaults.
  if (!WriteSettingsTextHead(out)) return;
  for (const Tx2bSettingKey& key : Tx2bSettingKeys()) {
    Variant value;
    if (FAILED(ReadSetting(control_, key, &value))) return;
    WriteTextSetting(out, key, value);
  }
}

HRESULT clsTX2BChannel::ApplySettingsText(std::string_view prepared, int32_t* missing) {
  if (!IsSettingsTextOfThisCard(prepared, missing)) return S_OK;
  WriteBatch batch(control_);
  if (FAILED(batch.began())) return batch.began();
  BasicChannelStorage::LoadSettingsFromStringOf(base(), prepared, missing);
  std::string name;
  if (!ReadKeyValue(prepared, "Name", &name, "")) ++*missing;
  HRESULT hr = name.empty() ? S_OK : control_.Put(tx2b::kName, Variant(name));
  std::string description;
  if (!ReadKeyValue(prepared, "Description", &description, "")) ++*missing;
  base().SetDescription(description);
  for (const Tx2bSettingKey& key : Tx2bSettingKeys()) {
    if (FAILED(hr)) break;
    Variant value;
    // An absent key, a value of the wrong form and one the card refuses all
    // count as missing and leave the default in its place.
    if (ReadTextSetting(prepared, key, &value) && SUCCEEDED(control_.Put(key.dispid, value))) {
      continue;
    }
    ++*missing;
    hr = control_.Put(key.dispid, DefaultOf(key));
  }
  ReportMissingSettings(*missing);
  return hr;
}

void clsTX2BChannel::LoadSettingsFromString(std::string_view prepared, int32_t* missing) {
  int32_t count = 0;
  // A control failure ends the applying; the keys written so far stay.
  (void)ApplySettingsText(prepared, &count);
  if (missing != nullptr) *missing = count;
}

HRESULT clsTX2BChannel::WriteExportLine(std::string* out, bool* header_pending) {
  if (!control_.has_control()) return E_POINTER;
  std::string line;
  for (const ExportColumn& column : kExportColumns) {
    if (!line.empty()) line += '\t';
    if (column.dispid == 0) {
      line += ExportNumber(ScanInterval());
      continue;
    }
    HRESULT hr = S_OK;
    if (column.type == SettingType::kText) {
      std::string text;
      hr = control_.GetText(column.dispid, &text);
      line += ExportText(text);
    } else if (column.type == SettingType::kSingle) {
      float value = 0;
      hr = control_.GetFloat(column.dispid, &value);
      line += ExportNumber(SingleAsDecimal(value));
    } else {
      int16_t value = 0;
      hr = control_.GetInt16(column.dispid, &value);
      line += ExportNumber(value);
    }
    if (FAILED(hr)) return hr;
  }
  AppendExportLine(kExportColumns, line, out, header_pending);
  return S_OK;
}

HRESULT clsTX2BChannel::SettingsToRecord(clsChannelSettings* record) {
  record->Name = Name();
  record->Description = Description();
  record->ScanInterval = ScanInterval();
  if (!control_.has_control()) return S_OK;
  for (const Tx2bSettingKey& key : Tx2bSettingKeys()) {
    Variant value;
    HRESULT hr = ReadSetting(control_, key, &value);
    if (SUCCEEDED(hr)) hr = SetRecordField(record, key, value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void clsTX2BChannel::CopySettingsToClipboard() {
  clsChannelSettings record;
  // A record the card could not fill completely is not offered for pasting.
  if (FAILED(SettingsToRecord(&record))) return;
  PutCardSettingsOnClipboard(kClipboardBridgeAmplifier, record);
}

bool clsTX2BChannel::CanPasteSettingsFromClipboard() {
  return Program().settings_clipboard_kind == kClipboardBridgeAmplifier;
}

bool clsTX2BChannel::PasteSettingsFromClipboard() {
  const auto record = CardSettingsOnClipboard(kClipboardBridgeAmplifier);
  if (record == nullptr) return false;
  // A card failure ends the pasting; what was written stays.
  (void)ApplySettingsRecord(*record);
  return true;
}

HRESULT clsTX2BChannel::ApplySettingsRecord(const clsChannelSettings& record) {
  base().SetDescription(record.Description);
  PutScanInterval(record.ScanInterval);
  if (!control_.has_control()) return S_OK;
  float r_balance = 0;
  float range = 0;
  int16_t range_of = 0;
  std::string unit;
  HRESULT hr = control_.GetFloat(tx2b_setting::kRBalanceValue, &r_balance);
  if (SUCCEEDED(hr)) hr = control_.GetFloat(tx2b_setting::kRange, &range);
  if (SUCCEEDED(hr)) hr = control_.GetInt16(tx2b_setting::kRangeOf, &range_of);
  if (SUCCEEDED(hr)) hr = control_.GetText(tx2b_setting::kRangeUnit, &unit);
  if (FAILED(hr)) return hr;
  const bool changes_values = record.RBalanceValue != r_balance || record.Range != range ||
                              record.RangeOf != range_of || record.RangeUnit != unit;
  {
    WriteBatch batch(control_);
    if (FAILED(batch.began())) return batch.began();
    for (const Tx2bSettingKey& key : Tx2bSettingKeys()) {
      Variant value;
      hr = ConvertSetting(key, RecordField(record, key), &value);
      if (SUCCEEDED(hr)) hr = control_.Put(key.dispid, std::move(value));
      if (FAILED(hr)) return hr;
    }
  }
  if (changes_values) RequestUpdateValues(id());
  return S_OK;
}

}  // namespace mv
