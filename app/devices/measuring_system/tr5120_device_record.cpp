// The measuring system's configuration in and out of the program: its
// record, its block of the text export, the channel-settings record, the
// clipboard and the channel-settings files.
#include <filesystem>

#include "app/devices/measuring_system/tr5120_device.h"
#include "platform/ascii.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "common/confirm.h"
#include "common/key_value.h"
#include "platform/file_util.h"

namespace mv {
namespace {

using namespace tr5120;

// String ids for DocumentText: the notice for a file of another type, and the question before a
// file is overwritten.
constexpr int32_t kNoSuitableDataText = 1084;
constexpr int32_t kReplaceFileText = 1356;
// A settings file longer than this is not one of ours.
constexpr size_t kMaxSettingsFileBytes = 4000;

// Port 0, address 3 and code 5 give "ChnDesc_0_3_5". WriteProperties and ReadProperties both build
// their keys here; a change of the form would orphan the descriptions in records already stored.
std::string DescriptionKey(int16_t port, int16_t address, int16_t code) {
  return "ChnDesc_" + std::to_string(port) + "_" + std::to_string(address) + "_" +
         std::to_string(code);
}

// Turns the packed channel code used by the device's methods into the four-part address the
// control's calls take.
ChannelAt Split(int16_t port, int16_t address, int16_t code) {
  int16_t channel = 0, mux = 0;
  MeasuringSystemDevice::SplitChannel(code, &channel, &mux);
  return {port, address, channel, mux};
}

std::string ProductTitle() { return DocumentText(Program().edition.product_name_id); }

// A text from outside as the value of one key line: its line breaks become
// blanks, so the file keeps one line per key.
std::string OneLine(std::string text) {
  return Blanked(std::move(text), kLineBreaks);
}

}  // namespace

// One record for the whole process, created on first use and shared by all devices. Whether it
// holds anything to paste is told by Program().settings_clipboard_kind, not by the record itself.
clsTR5120ChannelSettings& Tr5120SettingsClipboard() {
  static clsTR5120ChannelSettings clipboard;
  return clipboard;
}

// ---- the record -----------------------------------------------------------------

HRESULT clsTR5120Device::WriteProperties(PropertyBag* bag) {
  HRESULT hr = bag->WriteProperty("Name", Variant(name_), Variant(""));
  // After the first failed write the loop runs on without writing, and that failure is what the
  // method returns.
  for (const DescriptionRecord& r : descriptions_) {
    if (SUCCEEDED(hr)) {
      hr = bag->WriteProperty(DescriptionKey(r.port, r.address, r.code), Variant(r.value),
                              Variant(""));
    }
  }
  if (FAILED(hr)) return hr;
  // The control's own configuration goes in as one value. If the control cannot supply it, the
  // whole write fails, although the name and the descriptions are already in the bag.
  const InvokeResult data = calls_.Call(kGetControlData);
  if (FAILED(data.hr)) return data.hr;
  return bag->WriteProperty("ControlData", data.value);
}

// The order counts: the control gets its data and checks the card locations before its channel
// list is read, because that list decides which description keys are looked up. Run earlier, the
// loop would go through the channels of the previous configuration.
HRESULT clsTR5120Device::ReadProperties(const PropertyBag& bag) {
  std::string name;
  if (SUCCEEDED(bag.ReadProperty("Name", Variant("")).ToString(&name))) name_ = name;
  // From here on a step that fails is skipped: the control checks the bytes
  // and takes them whole or not at all.
  const Variant data = bag.ReadProperty("ControlData");
  // A value that is not an array is not passed on, so the control then keeps the configuration it
  // has.
  if (data.IsArray()) (void)calls_.Call(kSetControlData, {data});
  (void)calls_.Call(kCheckCardLocations);
  for (const ChannelAt& at : calls_.ChannelAddressList()) {
    // Descriptions are restored for channels in use; a key stored for any other channel is passed
    // over.
    if (!calls_.Bool(kChannelInUse, at)) continue;
    const int16_t code = MakeChannel(at.channel, at.mux);
    std::string text;
    if (FAILED(bag.ReadProperty(DescriptionKey(at.port, at.address, code), Variant(""))
                   .ToString(&text))) {
      continue;
    }
    SetDescription(at.port, at.address, code, text);
  }
  // Reached whatever the steps above gave, so a caller cannot tell from the result that the
  // control refused its data.
  return S_OK;
}

// ---- the text export ------------------------------------------------------------------

void clsTR5120Device::ExportAsText(std::string* out) {
  int32_t speed = 0;
  (void)calls_.Get(kBusSpeed).ToInt32(&speed);
  // A tab in the name would shift the bus speed into another column, and a line break would split
  // the row.
  const std::string name = Blanked(Name(), kLineBreaksAndTabs);
  *out += "Network Name\tBus Speed (bps)\r\n" + name + "\t" + std::to_string(speed) + "\r\n";
  // One flag serves the whole export. Each channel gets its address, so a change made by one
  // channel is seen by those after it.
  bool header = true;
  const int16_t ports = MaxPort(), addresses = MaxDevices();
  const int16_t channels = calls_.I2(kMaxChannels);
  for (int16_t p = 0; p < ports; ++p) {
    for (int16_t a = 0; a < addresses; ++a) {
      // Skipping an absent module here saves the calls for each of its channels and muxes.
      if (!calls_.ModuleBool(kModulePresent, p, a)) continue;
      for (int16_t c = 0; c < channels; ++c) {
        const int16_t muxes = calls_.I2(kMaxMux);
        for (int16_t m = 0; m < muxes; ++m) {
          const ChannelAt at{p, a, c, m};
          if (!calls_.Bool(kChannelInUse, at)) continue;
          const int32_t id = calls_.I4(kDatashareAddress, at);
          // With a document its own channel object is exported; without one a temporary object is
          // built from the control. A channel the document does not know is left out.
          const ChannelPtr channel =
              document_ != nullptr ? document_->GetChannelByID(id) : GetChannelByID(id);
          if (channel != nullptr) channel->ExportAsText(out, &header);
        }
      }
    }
  }
}

// ---- channel settings ---------------------------------------------------------------------

clsTR5120ChannelSettings clsTR5120Device::Settings(int16_t port, int16_t address, int16_t code) {
  // Each field is a separate call, and a failed one is not reported here. A caller that needs a
  // complete record compares calls_.failures() before and after, as the clipboard copy does.
  const ChannelAt at = Split(port, address, code);
  clsTR5120ChannelSettings s;
  s.Name = calls_.Text(kChannelName, at);
  s.MeasType = calls_.I2(kMeasType, at);
  s.Range = calls_.I2(kRange, at);
  s.CycleBuf = calls_.Bool(kCycleBuf, at);
  s.MeasMethod = calls_.I2(kMeasMethod, at);
  s.MeasInterval = calls_.I4(kMeasInterval, at);
  s.AutoSend = calls_.Bool(kAutoSend, at);
  s.UnitsText = calls_.Text(kUnitsText, at);
  s.Units = calls_.I2(kUnits, at);
  s.Excitation = calls_.I2(kExcitation, at);
  s.UseBalance = calls_.Bool(kUseBalance, at);
  s.UseTare = calls_.Bool(kUseTare, at);
  s.KFactor = calls_.R4(kKFactor, at);
  s.BridgeFactor = calls_.R4(kBridgeFactor, at);
  s.BridgeLoad = calls_.R4(kBridgeLoad, at);
  s.DeadBand = calls_.R4(kDeadBand, at);
  s.BurnOut = calls_.Bool(kBurnOut, at);
  s.PhaseAngle = calls_.R4(kPhaseAngle, at);
  s.SensorId = calls_.Bool(kSensorId, at);
  const std::vector<Variant> address_parts{Variant(at.port), Variant(at.address),
                                           Variant(at.channel), Variant(at.mux)};
  // With five arguments, the last being index 0 or 1, this call reads a factor; SetSettings passes
  // the value as a sixth to write it.
  for (int16_t i = 0; i < 2; ++i) {
    std::vector<Variant> args = address_parts;
    args.push_back(Variant(i));
    (void)calls_.Call(kLinFactor, args).value.ToFloat(&s.LinFactor[static_cast<size_t>(i)]);
  }
  std::vector<Variant> args = address_parts;
  // Four placeholders follow the four address parts, because the control returns the scaling
  // through its arguments. The results therefore stand at 4 to 7, as in, out, in, out.
  for (int i = 0; i < 4; ++i) args.push_back(Variant(0.0f));
  std::vector<Variant> got;
  // The size check protects the fixed indexes below; if it fails, the scaling fields keep the
  // defaults of the record.
  if (SUCCEEDED(calls_.Call(kGetScaling, args, &got).hr) && got.size() == 8) {
    (void)got[4].ToFloat(&s.ScaleIn[0]);
    (void)got[5].ToFloat(&s.ScaleOut[0]);
    (void)got[6].ToFloat(&s.ScaleIn[1]);
    (void)got[7].ToFloat(&s.ScaleOut[1]);
  }
  return s;
}

// Writes the whole record as one batch, opened and sent by direct calls, so batch_open_ is neither
// tested nor changed. A put that fails does not stop the ones after it, and the batch is sent in
// any case.
void clsTR5120Device::SetSettings(int16_t port, int16_t address, int16_t code,
                                  const clsTR5120ChannelSettings& s) {
  const ChannelAt at = Split(port, address, code);
  (void)calls_.Call(kSetLocalParam);
  (void)calls_.Put(kChannelName, at, Variant(s.Name));
  (void)calls_.Put(kMeasType, at, Variant(s.MeasType));
  (void)calls_.Put(kRange, at, Variant(s.Range));
  (void)calls_.Put(kCycleBuf, at, Variant(s.CycleBuf));
  (void)calls_.Put(kMeasMethod, at, Variant(s.MeasMethod));
  (void)calls_.Put(kMeasInterval, at, Variant(s.MeasInterval));
  (void)calls_.Put(kAutoSend, at, Variant(s.AutoSend));
  (void)calls_.Put(kUnitsText, at, Variant(s.UnitsText));
  (void)calls_.Put(kUnits, at, Variant(s.Units));
  (void)calls_.Put(kExcitation, at, Variant(s.Excitation));
  (void)calls_.Put(kUseBalance, at, Variant(s.UseBalance));
  (void)calls_.Put(kUseTare, at, Variant(s.UseTare));
  (void)calls_.Put(kKFactor, at, Variant(s.KFactor));
  (void)calls_.Put(kBridgeFactor, at, Variant(s.BridgeFactor));
  (void)calls_.Put(kBridgeLoad, at, Variant(s.BridgeLoad));
  (void)calls_.Put(kDeadBand, at, Variant(s.DeadBand));
  (void)calls_.Put(kBurnOut, at, Variant(s.BurnOut));
  (void)calls_.Put(kPhaseAngle, at, Variant(s.PhaseAngle));
  (void)calls_.Put(kSensorId, at, Variant(s.SensorId));
  // The index comes before the value: the fifth argument picks the factor and the sixth sets it.
  for (int16_t i = 0; i < 2; ++i) {
    (void)calls_.Call(kLinFactor, {Variant(at.port), Variant(at.address), Variant(at.channel),
                                   Variant(at.mux), Variant(i),
                                   Variant(s.LinFactor[static_cast<size_t>(i)])});
  }
  (void)calls_.Call(kSetScaling, {Variant(at.port), Variant(at.address), Variant(at.channel),
                                  Variant(at.mux), Variant(s.ScaleIn[0]), Variant(s.ScaleOut[0]),
                                  Variant(s.ScaleIn[1]), Variant(s.ScaleOut[1])});
  (void)calls_.Call(kSendAllParam);
}

void clsTR5120Device::CopyChannelSettingsToClipboard(int16_t port, int16_t address,
                                                     int16_t code) {
  // The record is read first: a read that fails leaves the clipboard as
  // it was rather than announcing a record that was never taken.
  const int failures = calls_.failures();
  clsTR5120ChannelSettings copied = Settings(port, address, code);
  // The failure counter covers all reads of the record. If it stood at 3 before and at 4 now, one
  // field was not read and the copy is dropped.
  if (calls_.failures() != failures) return;
  // Kind and record change together; PasteChannelSettingsFromClipboard relies on the kind alone to
  // know that the record is valid.
  Program().settings_clipboard_kind = kTr5120ClipboardKind;
  Tr5120SettingsClipboard() = std::move(copied);
}

// False means the clipboard holds no settings of this kind and nothing was sent. True means they
// were sent, not that the control took each one.
bool clsTR5120Device::PasteChannelSettingsFromClipboard(int16_t port, int16_t address,
                                                        int16_t code) {
  if (Program().settings_clipboard_kind != kTr5120ClipboardKind) return false;
  SetSettings(port, address, code, Tr5120SettingsClipboard());
  return true;
}

void clsTR5120Device::SaveChannelSettingsToFile(int16_t port, int16_t address, int16_t code) {
  const auto& choose = Program().choose_settings_file;
  // An unset file chooser or a missing control ends the save without a message, as does an empty
  // path from the chooser.
  if (!choose || !calls_.has_control()) return;
  const std::string path = choose(true);
  if (path.empty()) return;
  DocumentHost* host = document_ != nullptr ? document_->host() : nullptr;
  std::error_code error;
  // The question needs an existing file, a program that is not embedded and a host to show it; in
  // other cases the file is replaced unasked. The error_code form does not throw, and a failed
  // test counts as no file.
  if (std::filesystem::exists(path, error) && !Program().embedded && host != nullptr) {
    std::string question = DocumentText(kReplaceFileText);
    // The text carries "|1" where the path belongs; a translation without the mark is shown as it
    // stands.
    const size_t mark = question.find("|1");
    if (mark != std::string::npos) question.replace(mark, 2, path);
    if (host->ShowMessage(question, ProductTitle(), MessageKind::kYesNo) != kAnswerYes) return;
  }
  const ChannelAt at = Split(port, address, code);
  const InvokeResult settings = calls_.Call(
      kSettingsText, {Variant(at.port), Variant(at.address), Variant(at.channel), Variant(at.mux)});
  // The control is read before the file is touched, so a failed read leaves an existing file as it
  // was.
  if (FAILED(settings.hr)) return;
  std::string text;
  (void)WriteKeyValue(&text, "Type", "TR5120");
  (void)WriteKeyValue(&text, "Description", OneLine(Description(port, address, code)));
  std::string body;
  (void)settings.value.ToString(&body);
  // The control's text follows the "Type" and "Description" lines. LoadChannelSettingsFromFile
  // looks for both keys and hands the complete text back to the control.
  text += body + "\r\n";
  std::string why;
  (void)WriteFileAtomically(path, text, &why);
}

void clsTR5120Device::LoadChannelSettingsFromFile(int16_t port, int16_t address, int16_t code) {
  const auto& choose = Program().choose_settings_file;
  if (!choose || !calls_.has_control()) return;
  const std::string path = choose(false);
  if (path.empty()) return;
  std::string text, error;
  const ReadResult read = ReadWholeFile(path, kMaxSettingsFileBytes, &text, &error);
  if (read == ReadResult::kTooLarge) {
    text.clear();  // only its first character would be read: no "Type" in it
  } else if (read != ReadResult::kOk) {
    // A file that cannot be read ends the load silently, whereas one that is too long goes on with
    // empty text and so reaches the message below.
    return;
  }
  const std::string prepared = PrepareKeyValueText(text);
  std::string type;
  (void)ReadKeyValue(prepared, "Type", &type, "None");
  // The match is exact and case-sensitive. A file without the key yields "None" and is refused
  // like one of another device.
  if (type != "TR5120") {
    DocumentHost* host = document_ != nullptr ? document_->host() : nullptr;
    if (!Program().embedded && host != nullptr) {
      host->ShowMessage(DocumentText(kNoSuitableDataText), ProductTitle(),
                        MessageKind::kInformation);
    }
    return;
  }
  std::string description;
  (void)ReadKeyValue(prepared, "Description", &description, "");
  // The control takes the settings whole or not at all; the description
  // follows only settings it took.
  const ChannelAt at = Split(port, address, code);
  // The control gets the whole prepared text, with the "Type" and "Description" lines still in it.
  if (FAILED(calls_.Put(kSettingsText, at, Variant(prepared)))) return;
  SetDescription(port, address, code, description);
}

}  // namespace mv
