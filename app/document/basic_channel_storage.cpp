/*
 * Gives channels their shared handling of the scan interval and of their two saved settings, the
 * description and the interval. The static functions take the channel as an argument and call its
 * virtual members, so overrides in that channel take part. Settings travel two ways: as a property
 * bag, where failures come back as an HRESULT, and as key/value text, where absent keys are
 * replaced by defaults and counted.
 */
#include "app/document/basic_channel_storage.h"

#include <cmath>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "common/key_value.h"
#include "platform/file_util.h"

namespace mv {
namespace {

// Channel-settings files are small; a bigger one is no settings file and is
// refused whole rather than applied in part.
constexpr size_t kMaxSettingsFileBytes = 4000;

// A program without a settings object counts as not loading, so intervals can still be set then.
bool DocumentIsLoading() {
  const clsSettings* settings = Program().settings;
  return settings != nullptr && settings->IsLoadingConfiguration;
}

}  // namespace

void BasicChannelStorage::PutScanInterval(double interval_ms) {
  // Zero and negative intervals are both stored as 0: -5 becomes 0, while 250 stays 250. The error
  // state of an earlier interval is cleared along with it.
  scan_interval_ = interval_ms <= 0 ? 0 : interval_ms;
  interval_set_error_ = 0;
}

void BasicChannelStorage::SetScanInterval(double interval_ms) {
  // While a configuration loads, this setter is ignored; the load functions below use
  // PutScanInterval, which has no such check.
  if (DocumentIsLoading()) return;
  if (interval_ms != scan_interval_) scan_interval_ = interval_ms;
}

HRESULT BasicChannelStorage::LoadPropertiesOf(clsBasicChannel& self, const PropertyBag& bag) {
  std::string description;
  HRESULT hr = bag.ReadProperty("Description", Variant(std::string())).ToString(&description);
  if (FAILED(hr)) return hr;
  double interval = 0;
  hr = bag.ReadProperty("ScanInterval", Variant(kDefaultScanInterval)).ToDouble(&interval);
  if (FAILED(hr)) return hr;
  // Both values are read before either is applied, so a failed read leaves the channel as it was.
  self.SetDescription(description);
  self.PutScanInterval(interval);
  return S_OK;
}

HRESULT BasicChannelStorage::StorePropertiesOf(clsBasicChannel& self, PropertyBag* bag) {
  HRESULT hr = bag->WriteProperty("Description", Variant(self.Description()));
  if (FAILED(hr)) return hr;
  // The default given here must stay the one LoadPropertiesOf reads with.
  return bag->WriteProperty("ScanInterval", Variant(self.ScanInterval()),
                            Variant(kDefaultScanInterval));
}

void BasicChannelStorage::LoadSettingsFromStringOf(clsBasicChannel& self, std::string_view prepared,
                                                   int32_t* missing) {
  int32_t not_found = 0;
  std::string description;
  if (!ReadKeyValue(prepared, "Description", &description, "")) not_found = 1;
  // Applied even when the key is absent, which empties the description.
  self.SetDescription(description);
  int32_t interval = 0;
  if (!ReadKeyValue(prepared, "ScanInterval", &interval,
                    static_cast<int32_t>(kDefaultScanInterval))) {
    ++not_found;
  }
  self.PutScanInterval(interval);
  if (missing != nullptr) *missing = not_found;
}

void BasicChannelStorage::SaveSettingsToFileNumOf(clsBasicChannel& self, std::string* out) {
  WriteKeyValue(out, "Description", self.Description());
  WriteKeyValue(out, "ScanInterval", self.ScanInterval());
}

void BasicChannelStorage::LoadSettingsFromFileOf(clsBasicChannel& self) {
  const auto& choose = Program().choose_settings_file;
  if (!choose) return;
  const std::string path = choose(false);
  if (path.empty()) return;
  std::string text;
  std::string error;
  // Any read failure, including a file over the size limit, ends here with the channel unchanged.
  if (ReadWholeFile(path, kMaxSettingsFileBytes, &text, &error) != ReadResult::kOk) return;
  self.LoadSettingsFromString(PrepareKeyValueText(text), nullptr);
}

void BasicChannelStorage::SaveSettingsToFileOf(clsBasicChannel& self) {
  const auto& choose = Program().choose_settings_file;
  if (!choose) return;
  const std::string path = choose(true);
  if (path.empty()) return;
  std::string text;
  self.SaveSettingsToFileNum(&text);
  std::string error;
  (void)WriteFileAtomically(path, text, &error);
}

}  // namespace mv
