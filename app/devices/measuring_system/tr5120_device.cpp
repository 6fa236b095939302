// The measuring-system device: its control, name, display texts, status,
// descriptions, property windows and the control's events.
#include "app/devices/measuring_system/tr5120_device.h"

#include "app/document/channel_commands.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "controls/measuring_system/channel_connection.h"
#include "controls/measuring_system/module_kind.h"

namespace mv {
namespace {

using namespace tr5120;

constexpr int32_t kDisplayNameText = 1300;
constexpr int32_t kChannelText = 1199;
constexpr int32_t kInputTypesText = 1311;
constexpr int32_t kOverloadText = 1338;
constexpr int32_t kStatusText = 1222;

// Only the first occurrence of the mark is replaced, and a text without the mark comes back
// unchanged.
std::string Replaced(std::string text, std::string_view mark, const std::string& with) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), with);
  return text;
}

// The item of string 1311 an input type code shows.
int InputTypeIndex(int16_t code) {
  // Codes 0 to 17 are their own item number. The cases below place the rest: 18 shares item 5,
  // codes 37 and 50 share item 18, 38 takes 19, and codes 19 to 23 therefore sit one higher at 20
  // to 24. An unlisted code falls back to item 0, so it shows the first text and not "?".
  if (code >= 0 && code <= 17) return code == 0 ? 0 : code;
  switch (code) {
    case 18: return 5;
    case 37: case 50: return 18;
    case 38: return 19;
    case 19: return 20;
    case 20: return 21;
    case 21: return 22;
    case 22: return 23;
    case 23: return 24;
    default: return 0;
  }
}

// Turns the combined channel code into the channel and mux that the control calls need. With the
// numbering channel × 32 + mux, code 67 stands for channel 2, mux 3.
ChannelAt Split(int16_t port, int16_t address, int16_t code) {
  int16_t channel = 0, mux = 0;
  MeasuringSystemDevice::SplitChannel(code, &channel, &mux);
  return {port, address, channel, mux};
}

}  // namespace

clsTR5120Device::clsTR5120Device(clsSettings* document, std::shared_ptr<ControlObject> control)
    : document_(document), calls_(std::move(control)) {
  // Without a control nothing is subscribed and cookie_ stays 0, which the destructor reads as
  // nothing to undo.
  if (!calls_.has_control()) return;
  (void)calls_.Put(kActivated, Variant(true));
  (void)calls_.Put(kLanguageId, Variant(Program().language_id));
  // The sink holds a bare pointer to this device, so the subscription must not outlive it; the
  // destructor ends it.
  sink_ = std::make_shared<FunctionEventSink>(
      [this](DispId dispid, const ArgumentList& args) { return OnEvent(dispid, args); });
  // Cookie 0 means not subscribed. Resetting it after a failed Advise keeps the destructor from
  // passing on a value that was never granted.
  if (FAILED(calls_.control()->Advise(sink_, &cookie_))) cookie_ = 0;
}

clsTR5120Device::~clsTR5120Device() {
  if (calls_.has_control() && cookie_ != 0) (void)calls_.control()->Unadvise(cookie_);
}

// ---- names and texts ----------------------------------------------------------

std::string clsTR5120Device::Name() const {
  return name_.empty() ? DocumentText(kDisplayNameText) : name_;
}

// The old name is dropped before MakeUniqueName runs, so Name() gives the default text during that
// call and not the name being replaced. An empty argument stops after the clearing and thereby
// restores the default.
void clsTR5120Device::SetName(const std::string& name) {
  name_.clear();
  if (name.empty()) return;
  name_ = document_ != nullptr ? document_->MakeUniqueName(name) : name;
}

// A channel without a name of its own gets one built from its place: port 1, address 3 gives the
// text of string 1199 followed by "_B3." and the connection, port 0 being letter A.
std::string clsTR5120Device::ChannelNameEx(int16_t port, int16_t address, int16_t channel,
                                           int16_t mux) {
  const ChannelAt at{port, address, channel, mux};
  if (!calls_.has_control() || !calls_.Bool(kChannelInUse, at)) return "";
  std::string name = calls_.Text(kChannelName, at);
  if (!name.empty()) return name;
  return DocumentText(kChannelText) + "_" + static_cast<char>('A' + port) +
         std::to_string(address) + "." + ChannelConnection(port, address, channel, mux);
}

std::string clsTR5120Device::ChannelConnection(int16_t port, int16_t address, int16_t channel,
                                               int16_t mux) {
  if (!calls_.has_control() || !calls_.Bool(kChannelInUse, {port, address, channel, mux})) {
    return "?";
  }
  return ChannelConnectionText(calls_.ModuleI2(kModuleCode, port, address), channel, mux);
}

// The module type is read for analog modules only; other modules pass 0 to the lookup. A kind of 0
// means there is no text, which leaves the brackets empty.
std::string clsTR5120Device::DeviceCardName(int16_t port, int16_t address, int16_t channel,
                                            int16_t /*mux*/) {
  const int16_t code = calls_.ModuleI2(kModuleCode, port, address);
  const int16_t type = code == kModuleAnalog ? calls_.ModuleI2(kModuleType, port, address) : 0;
  const int kind = ChannelKindTextId(code, type, channel);
  return Name() + " (" + (kind != 0 ? DocumentText(kind) : "") + ")";
}

std::string clsTR5120Device::InputTypeName(int16_t port, int16_t address, int16_t channel,
                                           int16_t mux) {
  const ChannelAt at{port, address, channel, mux};
  if (!calls_.has_control() || !calls_.Bool(kChannelInUse, at)) return "?";
  const std::string list = DocumentText(kInputTypesText);
  int index = InputTypeIndex(calls_.I2(kMeasType, at));
  size_t start = 0;
  // Each round moves start just past the next bar, so item n lies behind n bars. For index 2 in
  // "a|b|c" start goes 0, 2, 4 and the result is "c". A list with too few items ends in "?".
  while (index > 0) {
    start = list.find('|', start);
    if (start == std::string::npos) return "?";
    ++start;
    --index;
  }
  // For the last item find returns npos; the count is then larger than the rest of the text, and
  // substr cuts it at the end.
  return list.substr(start, list.find('|', start) - start);
}

double clsTR5120Device::MeasIntervalEx(int16_t port, int16_t address, int16_t code) {
  const ChannelAt at = Split(port, address, code);
  if (!calls_.has_control() || !calls_.Bool(kChannelInUse, at)) return 0;
  return calls_.I4(kMeasInterval, at);
}

int16_t clsTR5120Device::MeasurementTypeEx(int16_t port, int16_t address, int16_t code) {
  const ChannelAt at = Split(port, address, code);
  if (!calls_.has_control() || !calls_.Bool(kChannelInUse, at)) return 0;
  return calls_.I2(kMeasType, at);
}

// The name exactly as the control holds it, with neither the in-use check nor the built-up
// substitute of ChannelNameEx.
std::string clsTR5120Device::ChannelName(int16_t port, int16_t address, int16_t channel,
                                         int16_t mux) {
  return calls_.Text(kChannelName, {port, address, channel, mux});
}

void clsTR5120Device::SetChannelName(int16_t port, int16_t address, int16_t channel, int16_t mux,
                                     const std::string& name) {
  (void)calls_.Put(kChannelName, {port, address, channel, mux}, Variant(name));
}

// ---- system members -------------------------------------------------------------

int16_t clsTR5120Device::MaxDevices() { return calls_.I2(kMaxDevices); }
int16_t clsTR5120Device::MaxPort() { return calls_.I2(kMaxPort); }
int16_t clsTR5120Device::ChannelCount() { return calls_.I2(kChannelCount); }
int16_t clsTR5120Device::DriverNumber() { return calls_.I2(kDriverNumber); }

// The module number packs port × 256 + address: 515 is port 2, address 3.
int16_t clsTR5120Device::CardCommState(int16_t module_number) {
  return calls_.ModuleI2(kModuleState, static_cast<int16_t>(module_number / 256),
                         static_cast<int16_t>(module_number & 255));
}

int16_t clsTR5120Device::CardSlotNumber(int16_t port, int16_t address) {
  return calls_.ModuleI2(kCardSlotNumber, port, address);
}

std::string clsTR5120Device::ModuleOwnText(int16_t port, int16_t address) {
  return calls_.ModuleText(kModuleText, port, address);
}

int32_t clsTR5120Device::ModuleSerial(int16_t port, int16_t address) {
  return calls_.ModuleI4(kModuleSerial, port, address);
}

void clsTR5120Device::SelectDefaultInterface() { (void)calls_.Call(kSelectDefaultInterface); }

// Finds the device's slot by comparing pointers, so equal names or driver numbers do not matter.
// The result is -1 without a document or while no slot holds this device.
int16_t clsTR5120Device::OwnIndex() const {
  if (document_ == nullptr) return -1;
  for (int16_t i = 0; i < kMaxMeasuringSystems; ++i) {
    if (document_->TR5120s(i).get() == this) return i;
  }
  return -1;
}

bool clsTR5120Device::ShowPropertyFrame() {
  if (!calls_.has_control()) return false;
  // The driver numbers in use are gathered with this device's own slot as the argument. The
  // leading "!" marks the text as that list, whereas ShowChannelProperties passes channels through
  // the same control call.
  const std::string used =
      document_ != nullptr ? ChannelCommands(*document_).GetUsedTR5120DriverNumbers(OwnIndex())
                           : "";
  if (FAILED(calls_.Call(kShowPropertyPage, {Variant(Name()), Variant("!" + used)}).hr)) {
    return false;
  }
  // True is returned only when the page was shown, the cancel flag could be read and it was false;
  // any failure counts as cancelled.
  bool cancelled = true;
  if (FAILED(calls_.Get(kDialogCancelled).ToBool(&cancelled))) return false;
  return !cancelled;
}

void clsTR5120Device::ShowChannelProperties(const std::string& channels) {
  if (calls_.has_control()) {
    (void)calls_.Call(kShowPropertyPage, {Variant(Name()), Variant(channels)});
  }
}

void clsTR5120Device::RetrieveBufferedData(bool accept) {
  if (!calls_.has_control()) return;
  // The member is looked up by name at each call, so a control that does not offer it is left
  // alone. The waiting flag is not touched here; SetMeasBufferRequestWaiting changes it.
  DispId dispid = 0;
  if (FAILED(calls_.control()->GetIdOfName("RetrieveBufferedData", &dispid))) return;
  (void)calls_.Call(dispid, {Variant(accept)});
}

// ---- descriptions -----------------------------------------------------------------

clsTR5120Device::DescriptionRecord* clsTR5120Device::FindDescription(int16_t port,
                                                                     int16_t address,
                                                                     int16_t code) {
  // The pointer returned here is good only until descriptions_ grows, because push_back may move
  // the records.
  for (DescriptionRecord& r : descriptions_) {
    if (r.port == port && r.address == address && r.code == code) return &r;
  }
  return nullptr;
}

std::string clsTR5120Device::Description(int16_t port, int16_t address, int16_t code) const {
  for (const DescriptionRecord& r : descriptions_) {
    if (r.port == port && r.address == address && r.code == code) return r.value;
  }
  return "";
}

void clsTR5120Device::SetDescription(int16_t port, int16_t address, int16_t code,
                                     const std::string& text) {
  DescriptionRecord* record = FindDescription(port, address, code);
  if (record == nullptr) {
    if (text.empty()) return;
    descriptions_.push_back({port, address, code, "`"});
    record = &descriptions_.back();
  }
  // An unchanged text ends here and is not sent to the server again. An empty text for an existing
  // record passes: the record stays with an empty value, and the server receives the empty text.
  if (record->value == text) return;
  record->value = text;
  const int32_t id = calls_.I4(kDatashareAddress, Split(port, address, code));
  if (document_ != nullptr && document_->server() != nullptr) {
    (void)document_->server()->SetChannelDescription(id, text);
  }
}

// ---- events ---------------------------------------------------------------------------

void clsTR5120Device::Refresh() const {
  if (document_ != nullptr && document_->host() != nullptr) document_->host()->RefreshContents();
}

// Every path returns S_OK: events with missing or unreadable arguments and unknown ids are dropped
// without reporting an error to the control.
HRESULT clsTR5120Device::OnEvent(DispId dispid, const ArgumentList& args) {
  DocumentHost* host = document_ != nullptr ? document_->host() : nullptr;
  switch (dispid) {
    case kEventBusOverload: {
      // Started for automation nobody may answer a box: the status log
      // keeps the message instead.
      const std::string text = DocumentText(kOverloadText);
      if (host == nullptr) break;
      if (Program().embedded) {
        host->StoreInLog(text);
      } else {
        host->ShowMessage(text, DocumentText(Program().edition.product_name_id),
                          MessageKind::kInformation);
      }
      break;
    }
    case kEventBusScanComplete:
      Refresh();
      break;
    case kEventCheckCardLocationsComplete: {
      std::string text;
      // The control's text is handed back unchanged as the confirmation, but only if it starts
      // with '1' and has at least one more character. The test for empty args must come first,
      // since args[0] is read right after it.
      if (!args.empty() && SUCCEEDED(args[0].value.ToString(&text)) && text.size() >= 2 &&
          text[0] == '1') {
        (void)calls_.Call(kConfirmCardLocations, {Variant(text)});
      }
      break;
    }
    case kEventNewBufferedDataAvailable:
      // Nothing is fetched inside the event. The flag is offered through MeasBufferRequestWaiting,
      // and the data is requested later by RetrieveBufferedData.
      bWantBufferRetrievalConfirmation = true;
      break;
    case kEventNewPeakValues:
    case kEventTareChanged:
    case kEventBalanceChanged: {
      ChannelAt at;
      // The three events share one argument order: port, address, channel, mux. The control then
      // supplies the channel's data-sharing id, by which the host updates the shown values.
      if (args.size() < 4 || FAILED(args[0].value.ToInt16(&at.port)) ||
          FAILED(args[1].value.ToInt16(&at.address)) ||
          FAILED(args[2].value.ToInt16(&at.channel)) || FAILED(args[3].value.ToInt16(&at.mux))) {
        break;
      }
      const int32_t id = calls_.I4(kDatashareAddress, at);
      if (host != nullptr) host->UpdateValues(id);
      break;
    }
    case kEventCommStatusChanges: {
      int32_t status = 0;
      if (!args.empty() && SUCCEEDED(args[0].value.ToInt32(&status))) OnCommStatus(status);
      break;
    }
    default:
      break;
  }
  return S_OK;
}

// The status packs two things: the low three bits give the connection, the bit of value 8 the loss
// of synchronisation. Status 9 is thus connection 1 (nConnectStatus 2) with synchronisation lost,
// and 13 is connection 5 (nConnectStatus 1) with it lost. A message arises only when a state
// changes, so repeated reports do not fill the log.
void clsTR5120Device::OnCommStatus(int32_t status) {
  std::string message;
  switch (status & 7) {
    case 1:
      if (nConnectStatus != 2) {
        nConnectStatus = 2;
        message = DocumentText(1221);
      }
      break;
    case 5:
      if (nConnectStatus != 1) {
        nConnectStatus = 1;
        message = DocumentText(1223);
      }
      break;
    default:
      if (nConnectStatus != 0) {
        nConnectStatus = 0;
        message = DocumentText(1219);
      }
      break;
  }
  // This is evaluated after the connection, so when both change in one event the synchronisation
  // text replaces the connection text and one line is logged.
  const bool lost = (status & 8) != 0;
  if (lost && !bSyncLost) {
    bSyncLost = true;
    message = DocumentText(1339);
  } else if (!lost && bSyncLost) {
    bSyncLost = false;
    message = DocumentText(1340);
  }
  DocumentHost* host = document_ != nullptr ? document_->host() : nullptr;
  // Both states are already stored at this point, so ConnectState is right even without a host.
  if (host == nullptr) return;
  if (!message.empty()) {
    host->StoreInLog(Replaced(Replaced(DocumentText(kStatusText), "|1", message), "|2", Name()));
  }
  // Runs for every status event, also when nothing was logged.
  host->RefreshConnection();
}

}  // namespace mv
