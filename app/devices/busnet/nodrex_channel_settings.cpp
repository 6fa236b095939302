// The bus network's channel-settings record, clipboard and files.
#include "app/devices/busnet/nodrex_channel_settings.h"
#include "platform/ascii.h"

#include "app/devices/busnet/busnet_status.h"
#include "app/devices/busnet/nodrex_device.h"
#include "app/document/document_context.h"
#include "common/key_value.h"
#include "platform/file_util.h"

namespace mv {
namespace {

// Written as the Type entry on saving and compared exactly on loading; changing it would make
// files saved earlier unloadable.
constexpr char kFileType[] = "NODREX24";
// A channel-settings file of the bus network is never longer.
constexpr size_t kMaxSettingsFileBytes = 4000;

// Keeps the description on one line of the settings file, where a line break could end the entry
// early and leave the rest as a line of its own.
std::string WithoutLineBreaks(std::string text) {
  return Blanked(std::move(text), kLineBreaks);
}

}  // namespace

std::optional<clsNodrexChannelSettings>& NodrexSettingsClipboard() {
  // One record for the whole process, so settings copied from one device can be pasted into
  // another. It holds no kind of its own: Program().settings_clipboard_kind must be set along with
  // it.
  static std::optional<clsNodrexChannelSettings> record;
  return record;
}

HRESULT clsNodrexDevice::Settings(int16_t p, int16_t n, int16_t c,
                                  clsNodrexChannelSettings* out) const {
  const NodrexChannelState s = control_->State(p, n, c);
  // The record keeps the interval in 16 bits: 32767 ms fits, 40000 ms fails. The test comes before
  // the first assignment, so on failure the caller's record is untouched.
  if (s.interval_ms > INT16_MAX || s.interval_ms < INT16_MIN) return DISP_E_OVERFLOW;
  out->Name = s.name;
  // Active mirrors in_use, not the active flag that PutScanInterval switches, so pasting a record
  // leaves that flag alone.
  out->Active = s.in_use;
  out->BridgeFactor = s.bridge;
  out->Gain = s.gain;
  out->KFactor = s.kfac;
  out->MeasInterval = static_cast<int16_t>(s.interval_ms);
  out->MeasType = s.meas_type;
  out->ChanUnits = s.units;
  out->ChanUnitsText = s.units_tx;
  out->LinFactor = s.lin;
  return S_OK;
}

void clsNodrexDevice::SetSettings(int16_t p, int16_t n, int16_t c,
                                  const clsNodrexChannelSettings& record) {
  // The edit sits between SetLocalParam and SendAllParam, the same order that the channel
  // adapter's SetParameters and SendParameters follow. All ten fields are overwritten, including
  // the name.
  control_->SetLocalParam();
  (void)control_->Edit(p, n, c, [&record](NodrexChannelState& s) {
    s.name = record.Name;
    s.in_use = record.Active;
    s.bridge = record.BridgeFactor;
    s.gain = record.Gain;
    s.kfac = record.KFactor;
    s.interval_ms = record.MeasInterval;
    s.meas_type = record.MeasType;
    s.units = record.ChanUnits;
    s.units_tx = record.ChanUnitsText;
    s.lin = record.LinFactor;
  });
  control_->SendAllParam();
}

void clsNodrexDevice::CopyChannelSettingsToClipboard(int16_t p, int16_t n, int16_t c) {
  // The record is fetched first: a copy that fails leaves the clipboard as
  // it was, so a later paste never applies a record of another kind.
  clsNodrexChannelSettings record;
  const HRESULT hr = Settings(p, n, c, &record);
  if (FAILED(hr)) {
    if (services_.show_message) {
      services_.show_message("The settings of " + ChannelNameEx(p, n, c) +
                             " cannot be copied: its interval does not fit.");
    }
    return;
  }
  NodrexSettingsClipboard() = record;
  Program().settings_clipboard_kind = kNodrexClipboardKind;
}

bool clsNodrexDevice::PasteChannelSettingsFromClipboard(int16_t p, int16_t n, int16_t c) {
  const auto& record = NodrexSettingsClipboard();
  // Both tests are needed: the record stays filled after another kind of settings is copied, and
  // the kind alone does not prove that a record exists.
  if (Program().settings_clipboard_kind != kNodrexClipboardKind || !record) return false;
  SetSettings(p, n, c, *record);
  return true;
}

void clsNodrexDevice::SaveChannelSettingsToFile(int16_t p, int16_t n, int16_t c) {
  const auto& choose = Program().choose_settings_file;
  // The argument is true for saving and false for loading. No chooser or an empty path ends the
  // operation quietly.
  const std::string path = choose ? choose(true) : "";
  if (path.empty()) return;
  std::string text;
  (void)WriteKeyValue(&text, "Type", kFileType);
  (void)WriteKeyValue(&text, "Description", WithoutLineBreaks(Description(p, n, c)));
  text += control_->SettingsText(p, n, c);
  text += "\r\n";
  std::string ignored;
  (void)WriteFileAtomically(path, text, &ignored);
}

void clsNodrexDevice::LoadChannelSettingsFromFile(int16_t p, int16_t n, int16_t c) {
  const auto& choose = Program().choose_settings_file;
  const std::string path = choose ? choose(false) : "";
  if (path.empty()) return;
  std::string contents;
  std::string error;
  const ReadResult read = ReadWholeFile(path, kMaxSettingsFileBytes, &contents, &error);
  // Other read failures end without a message, while an oversized file goes on to the type check
  // and is reported there as unsuitable.
  if (read != ReadResult::kOk && read != ReadResult::kTooLarge) return;
  if (read == ReadResult::kTooLarge) contents.clear();  // read as a file without a type
  const std::string prepared = PrepareKeyValueText(contents);
  std::string type;
  (void)ReadKeyValue(prepared, "Type", &type, "None");
  // A missing Type reads as "None" and fails here too. The test comes before the first change, so
  // a file of another type leaves the channel as it was.
  if (type != kFileType) {
    if (services_.show_message) services_.show_message(DocumentText(kTextNoSuitableData));
    return;
  }
  std::string description;
  (void)ReadKeyValue(prepared, "Description", &description, "");
  // A file without a Description entry clears the channel's description, since the default is
  // empty.
  SetDescription(p, n, c, description);
  (void)control_->SetSettingsText(p, n, c, prepared);
}

}  // namespace mv
