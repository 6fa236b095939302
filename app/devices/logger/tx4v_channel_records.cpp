// The analog-input channel's settings in and out: the "Channel" record, the
// ".tvsch" settings text, the settings clipboard and the text export. The
// card settings travel as the control's own state block (DISPID 1020) and
// settings text (DISPID 1021), passed through unchanged.
#include "app/devices/logger/card_channel_support.h"
#include "platform/ascii.h"
#include "app/devices/logger/tx4v_channel.h"
#include "app/devices/logger/tx4v_name_tables.h"
#include "app/document/document_context.h"
#include "common/key_value.h"
#include "common/number_text.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {


// A text as one line of the clipboard's settings text.
std::string OneLine(std::string text) {
  return Blanked(std::move(text), kLineBreaks);
}

enum class Column { kNumber16, kSingle, kExcitation, kInputType, kRange, kUnit, kInterval };

struct ExportColumn {
  const char* header;
  DispId dispid;
  Column kind;
};

constexpr ExportColumn kExportColumns[] = {
    {"Device #", rvc::kAddress, Column::kNumber16},
    {"Slot #", rvc::kSlot, Column::kNumber16},
    {"Channel #", rvc::kChannel, Column::kNumber16},
    {"Log Interval (msec)", 0, Column::kInterval},
    {"Excitation", 1026, Column::kExcitation},
    {"Input Type", 1019, Column::kInputType},
    {"Range", 1022, Column::kRange},
    {"Units", 1025, Column::kUnit},
    {"Sensor High", 1027, Column::kSingle},
    {"Sensor Low", 1028, Column::kSingle},
    {"Input High", 1029, Column::kSingle},
    {"Input Low", 1030, Column::kSingle},
    {"Tare Use", 1012, Column::kNumber16},
    {"Tare", 1018, Column::kSingle},
    {"Trip Hysteresis", rvc::kExportHysteresis, Column::kSingle},
    {"Trip Value", 1013, Column::kSingle},
    {"Trip Control", 1015, Column::kNumber16},
    {"Trip Activation", 1036, Column::kNumber16},
};

}  // namespace

HRESULT clsRVCChannel::StoreProperties(PropertyBag* bag) {
  HRESULT hr = BasicChannelStorage::StorePropertiesOf(base(), bag);
  if (FAILED(hr)) return hr;
  if (!control_.has_control()) return E_POINTER;
  Variant state;
  hr = control_.Get(rvc::kStateBlock, &state);
  if (SUCCEEDED(hr)) hr = bag->WriteProperty("Name", Variant(StoredName()));
  if (SUCCEEDED(hr)) hr = bag->WriteProperty("ControlData", state);
  return hr;
}

HRESULT clsRVCChannel::LoadProperties(const PropertyBag& bag) {
  // The storage object's own interval: a configuration being loaded still
  // gives every channel its interval.
  HRESULT hr = BasicChannelStorage::LoadPropertiesOf(base(), bag);
  if (FAILED(hr)) return hr;
  std::string name;
  hr = bag.ReadProperty("Name", Variant(std::string())).ToString(&name);
  if (SUCCEEDED(hr) && !name.empty()) hr = control_.Put(rvc::kName, Variant(name));
  if (FAILED(hr)) return hr;
  if (!bag.Contains("ControlData")) return control_.has_control() ? S_OK : E_POINTER;
  const Variant state = bag.ReadProperty("ControlData");
  // Only a byte array can be the card's state; the control checks its bytes.
  if (state.vt() != (VT_ARRAY | VT_UI1)) return DISP_E_TYPEMISMATCH;
  return control_.Put(rvc::kStateBlock, state);
}

void clsRVCChannel::SaveSettingsToFileNum(std::string* out) {
  if (!WriteSettingsTextHead(out)) return;
  std::string settings;
  // Without the card's settings the file ends here; reading it reports them.
  if (FAILED(control_.GetText(rvc::kSettingsText, &settings))) return;
  *out += settings + "\r\n";
}

HRESULT clsRVCChannel::ApplySettingsText(std::string_view prepared, int32_t* missing,
                                         bool apply_name) {
  if (!IsSettingsTextOfThisCard(prepared, missing)) return S_OK;
  BasicChannelStorage::LoadSettingsFromStringOf(base(), prepared, missing);
  std::string name;
  if (!ReadKeyValue(prepared, "Name", &name, "")) ++*missing;
  HRESULT hr = S_OK;
  if (apply_name && !name.empty()) hr = control_.Put(rvc::kName, Variant(name));
  std::string description;
  if (!ReadKeyValue(prepared, "Description", &description, "")) ++*missing;
  base().SetDescription(description);
  if (SUCCEEDED(hr)) {
    hr = control_.Put(rvc::kSettingsText, Variant(std::string(prepared)));
    // The card refuses a settings text with a value it cannot hold as a
    // whole: its settings then stay as they were, and the user is told.
    if (hr == E_INVALIDARG) {
      ++*missing;
      hr = S_OK;
    }
  }
  ReportMissingSettings(*missing);
  return hr;
}

void clsRVCChannel::LoadSettingsFromString(std::string_view prepared, int32_t* missing) {
  int32_t count = 0;
  // A control failure ends the applying; what was written stays.
  (void)ApplySettingsText(prepared, &count);
  if (missing != nullptr) *missing = count;
}

HRESULT clsRVCChannel::ClipboardText(std::string* text) {
  std::string settings;
  const HRESULT hr = control_.GetText(rvc::kSettingsText, &settings);
  if (FAILED(hr)) return hr;
  *text = "\rType = \"" + std::string(FamilyTag()) + "\"\rName = \"" + OneLine(Name()) +
          "\"\rDescription = \"" + OneLine(Description()) + "\"\rScanInterval =" +
          StandardNumberText(ScanInterval()) + "\r" + settings;
  return S_OK;
}

void clsRVCChannel::CopySettingsToClipboard() {
  clsChannelSettings record;
  // A channel whose card cannot be read puts nothing on the clipboard.
  if (FAILED(ClipboardText(&record.Name))) return;
  PutCardSettingsOnClipboard(kClipboardAnalogInput, record);
}

bool clsRVCChannel::CanPasteSettingsFromClipboard() {
  return Program().settings_clipboard_kind == kClipboardAnalogInput;
}

bool clsRVCChannel::PasteSettingsFromClipboard() {
  const auto record = CardSettingsOnClipboard(kClipboardAnalogInput);
  if (record == nullptr) return false;
  const std::string prepared = PrepareKeyValueText(record->Name);
  int32_t missing = 0;
  // The source's name stays with the source: two channels would share it.
  // A card failure ends the pasting; what was written stays.
  (void)ApplySettingsText(prepared, &missing, /*apply_name=*/false);
  std::string description;
  ReadKeyValue(prepared, "Description", &description, "");
  base().SetDescription(description);
  return true;
}

HRESULT clsRVCChannel::WriteExportLine(std::string* out, bool* header_pending) {
  if (!control_.has_control()) return E_POINTER;
  std::string line;
  for (const ExportColumn& column : kExportColumns) {
    if (!line.empty()) line += '\t';
    if (column.kind == Column::kInterval) {
      line += ExportNumber(ScanInterval());
      continue;
    }
    if (column.kind == Column::kSingle) {
      float value = 0;
      const HRESULT hr = control_.GetFloat(column.dispid, &value);
      if (FAILED(hr)) return hr;
      line += ExportNumber(SingleAsDecimal(value));
      continue;
    }
    int16_t code = 0;
    HRESULT hr = control_.GetInt16(column.dispid, &code);
    if (FAILED(hr)) return hr;
    switch (column.kind) {
      case Column::kExcitation:
        line += code != 0 ? "1 mA" : "5V";
        break;
      case Column::kInputType:
        line += InputTypeText(code);
        break;
      case Column::kRange: {
        int16_t input_type = 0;
        hr = control_.GetInt16(1019, &input_type);
        if (FAILED(hr)) return hr;
        line += RangeText(input_type, code);
        break;
      }
      case Column::kUnit:
        line += UnitText(code);
        break;
      default:
        line += ExportNumber(code);
        break;
    }
  }
  AppendExportLine(kExportColumns, line, out, header_pending);
  return S_OK;
}

}  // namespace mv
