/*
 * Connects one logger's slots and channels in memory with the control that talks to the hardware.
 * Create builds the object and then runs Init, which creates the control, subscribes to its events
 * and fills the rack with empty slots. Calls from the program are turned into property writes and
 * method calls on the control, while its events come in through OnControlEvent and go on to the
 * connection state, the firmware check, the datalog code and the listeners. Slots are numbered
 * from 1, and slot_count_ must be recomputed whenever the slot array changes. Messages and
 * refreshes reach the main window through the document's host and are dropped when there is none.
 */
#include "app/devices/logger/vantrel_device.h"

#include "app/devices/logger/vantrel_family.h"
#include "app/devices/logger/logger_text.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/shell/server_events.h"
#include "common/confirm.h"
#include "common/number_format.h"
#include "common/time_format.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

constexpr int32_t kKorvinTextID = 1079;
constexpr int32_t kVantrelTextID = 1080;
constexpr int32_t kNotSupportedTextID = 1099;
// The |1 in this text takes the logger's name and |2 the firmware version.
constexpr int32_t kOldFirmwareTextID = 1187;
constexpr int32_t kDisconnectTextID = 1219;
constexpr int32_t kOkTextID = 1221;
// The |1 in this text takes the connection status and |2 the logger's name.
constexpr int32_t kStatusTextID = 1222;
// Firmware versions below this one get the update warning.
constexpr float kCurrentFirmware = 2.03f;

}  // namespace

// Null services are replaced with an empty set, so services_ can be dereferenced everywhere and
// only its individual members need testing.
clsVantrelDevice::clsVantrelDevice(std::shared_ptr<const LoggerServices> services)
    : services_(services ? std::move(services) : std::make_shared<const LoggerServices>()) {}

// Init runs after the shared pointer exists because it calls weak_from_this, which would yield an
// empty reference inside the constructor and cut the device off from its control's events.
std::shared_ptr<clsVantrelDevice> clsVantrelDevice::Create(
    std::shared_ptr<const LoggerServices> services, HRESULT* hr) {
  std::shared_ptr<clsVantrelDevice> device(new clsVantrelDevice(std::move(services)));
  const HRESULT result = device->Init();
  if (hr != nullptr) *hr = result;
  return SUCCEEDED(result) ? device : nullptr;
}

HRESULT clsVantrelDevice::Init() {
  ControlRegistry& registry =
      services_->registry != nullptr ? *services_->registry : ControlRegistry::Instance();
  std::shared_ptr<ControlObject> object;
  std::string error;
  const HRESULT hr = registry.Create(kKd7400ProgId, &object, &error);
  if (FAILED(hr)) {
    // Shown also for an automation client: the logger cannot work without
    // its control.
    Message("Error on KD7400: " + std::to_string(hr) + " " + error);
    return hr;
  }
  control_ = ControlCalls(std::move(object));
  // The control holds the sink and the device holds the control, so a strong reference here would
  // form a cycle and the destructor would never run. Events that arrive after the device is gone
  // are answered with S_OK and ignored.
  const std::weak_ptr<clsVantrelDevice> self = weak_from_this();
  auto sink = std::make_shared<FunctionEventSink>([self](DispId dispid, const ArgumentList& args) {
    if (auto device = self.lock()) device->OnControlEvent(dispid, args);
    return S_OK;
  });
  (void)control_.get()->Advise(sink, &sink_cookie_);
  (void)control_.Put(kd7400::kLanguage, Variant(Program().language_id));
  (void)control_.Put(kd7400::kCreated, Variant(true));

  max_slots_ = kMaxLoggerSlots;
  channels_per_slot_ = kMaxSlotChannels;
  stored_processor_card_ = -1;
  SetDeviceType(kLoggerTypeThirteenSlots);
  // A placeholder that differs from a real version text, so the first version the control reports
  // counts as new in CheckFirmware.
  last_firmware_ = "????";
  has_measurement_data_ = false;
  log_active_ = false;
  missing_log_start_time_ = false;
  BuildEmptySlots();
  return S_OK;
}

clsVantrelDevice::~clsVantrelDevice() {
  // The control is missing when Init failed to create it, and then there is nothing to switch off
  // or unsubscribe.
  if (!control_) return;
  // The device's own datalog goes on: a user who chose to keep loggers
  // logging when closing the configuration expects exactly that.
  (void)control_.Put(kd7400::kAllowRetrieval, Variant(false));
  if (sink_cookie_ != 0) (void)control_.get()->Unadvise(sink_cookie_);
}

// ------------------------------------------------------------------ slots

void clsVantrelDevice::BuildEmptySlots() {
  // All places are visited, not just the first max_slots_, so a change from thirteen slots to two
  // also removes slots 3 to 13.
  for (int16_t n = 1; n <= kMaxLoggerSlots; ++n) {
    SlotPtr& place = slots_[n - 1];
    if (place) {
      place->KillMe();
      place.reset();
    }
    if (n > max_slots_) continue;
    auto slot = std::make_shared<clsSlot>();
    slot->SlotNo = n;
    slot->device = this;
    // Number, device and place in the array are set before the card, so a lookup through the
    // device during SetCard already finds this slot.
    place = slot;
    slot->SetCard(kCardEmpty);
  }
  RecountSlots();
}

// The result is the highest occupied slot number, not the number of occupied slots: with only
// slots 1 and 5 present it is 5. Loops up to slot_count_ must therefore still test each slot for
// null.
void clsVantrelDevice::RecountSlots() {
  slot_count_ = 0;
  for (int16_t n = kMaxLoggerSlots; n >= 1; --n) {
    if (slots_[n - 1]) {
      slot_count_ = n;
      break;
    }
  }
}

// Setting a type rebuilds the rack, so existing slots and their cards are lost even when the type
// stays the same. An unknown type keeps the previous max_slots_.
void clsVantrelDevice::SetDeviceType(int32_t type) {
  device_type_ = type;
  if (type == kLoggerTypeTwoSlots) max_slots_ = 2;
  if (type == kLoggerTypeThirteenSlots) max_slots_ = kMaxLoggerSlots;
  BuildEmptySlots();
}

std::shared_ptr<clsSlot> clsVantrelDevice::Slots(int16_t index) const {
  if (index < 1 || index > kMaxLoggerSlots) return nullptr;
  return slots_[index - 1];
}

// A given slot is renumbered to its new place and tied to this device. Null empties the place,
// which can lower slot_count_: clearing slot 13 of a full rack gives 12.
void clsVantrelDevice::SetSlots(int16_t index, std::shared_ptr<clsSlot> slot) {
  if (index < 1 || index > kMaxLoggerSlots) return;
  if (slot) {
    slot->SlotNo = index;
    slot->device = this;
  }
  slots_[index - 1] = std::move(slot);
  RecountSlots();
}

ChannelPtr clsVantrelDevice::NewCardChannel(int32_t card_code) {
  return services_->new_card_channel ? services_->new_card_channel(card_code)
                                     : NewCardChannelOf(card_code, services_->registry);
}

// Null covers a bad slot number, an empty place and a channel beyond the card's count, which lets
// the datalog code walk four positions per slot whatever card is fitted.
ChannelPtr clsVantrelDevice::ChannelAt(int16_t slot, int16_t channel) const {
  const SlotPtr s = Slots(slot);
  if (!s || channel < 1 || channel > s->ChannelCount()) return nullptr;
  return s->channels(channel);
}

// In the two-slot model a TX4B is accepted only in slot 1 and only while slot 2 is empty, and slot
// 2 in turn refuses the other cards while slot 1 holds a TX4B. The thirteen-slot model does not
// take a TX4B at all.
bool clsVantrelDevice::IsCardAllowed(int32_t card, int16_t slot_number) const {
  if (device_type_ == kLoggerTypeTwoSlots) {
    const SlotPtr first = Slots(1);
    const SlotPtr second = Slots(2);
    switch (card) {
      case kCardEmpty:
        return true;
      case kCardTX2B:
      case kCardTX4V:
        return !(slot_number == 2 && first && first->card() == kCardTX4B);
      case kCardTX4B:
        return slot_number == 1 && (slot_count_ < 2 || !second || second->card() == kCardEmpty);
      default:
        return false;
    }
  }
  if (device_type_ == kLoggerTypeThirteenSlots) {
    return card == kCardEmpty || card == kCardTX2B || card == kCardTX4V;
  }
  return false;
}

// The text is the slot count followed by one card code per slot, the same layout that
// GetActualSlotConfiguration reads. Places without a slot are sent as empty cards, so the number
// of codes matches the count.
void clsVantrelDevice::SetSlotConfiguration() {
  std::string text = std::to_string(max_slots_);
  for (int16_t i = 1; i <= max_slots_; ++i) {
    const SlotPtr slot = i <= slot_count_ ? Slots(i) : nullptr;
    text += "," + std::to_string(slot ? slot->card() : kCardEmpty);
  }
  (void)control_.Put(kd7400::kSendCards, Variant(text));
}

bool clsVantrelDevice::GetActualSlotConfiguration() {
  std::string text;
  bool ok = SUCCEEDED(control_.Text(kd7400::kSlotConfiguration, &text));
  if (ok) {
    const std::vector<std::string_view> fields = CommaFields(text);
    int16_t n = FieldInt16(fields[0]);
    // A device that reports more slots than this model has is read only up to max_slots_. A count
    // of 0 or less fails the whole read.
    if (n > max_slots_) n = max_slots_;
    ok = n > 0;
    for (int16_t i = 1; ok && i <= n; ++i) {
      if (static_cast<size_t>(i) >= fields.size()) {
        ok = false;
        break;
      }
      const SlotPtr slot = Slots(i);
      if (slot) slot->SetCard(FieldInt32(fields[i]));
    }
  }
  if (!ok) {
    if (!Program().embedded) Message(DocumentText(kNotSupportedTextID));
    return false;
  }
  // The cards just read are sent back through the usual path, in the layout of this model.
  SetSlotConfiguration();
  RefreshContents();
  return true;
}

// A TX4B in slot 1 forces the stored value to 0. A negative stored value means none is known, and
// nothing is sent.
void clsVantrelDevice::SendProcessorCard() {
  const SlotPtr first = Slots(1);
  if (first && first->card() == kCardTX4B) stored_processor_card_ = 0;
  if (stored_processor_card_ >= 0) {
    (void)control_.Put(kd7400::kProcessorCard, Variant(stored_processor_card_));
  }
}

// The control's report takes precedence, and the stored value is used only when the report is -1
// or cannot be read.
int16_t clsVantrelDevice::ProcessorCard() const {
  const int16_t reported = control_.Int16Or(kd7400::kProcessorCard, -1);
  return reported != -1 ? reported : stored_processor_card_;
}

// IDs are appended without clearing the list, so one list can gather several devices. Channels
// whose ID is -1 are left out.
void clsVantrelDevice::GetAllChannelIDs(std::vector<int32_t>* ids) {
  for (int16_t s = 1; s <= slot_count_; ++s) {
    const SlotPtr slot = Slots(s);
    if (!slot) continue;
    for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
      const ChannelPtr channel = slot->channels(c);
      if (!channel) continue;
      const int32_t id = channel->id();
      if (id != -1) ids->push_back(id);
    }
  }
}

// Slots are searched in ascending order and the first match wins when names repeat; -1 is returned
// when no channel has the name.
int32_t clsVantrelDevice::GetChannelByName(const std::string& name) {
  for (int16_t s = 1; s <= slot_count_; ++s) {
    const SlotPtr slot = Slots(s);
    if (!slot) continue;
    for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
      const ChannelPtr channel = slot->channels(c);
      if (channel && channel->Name() == name) return channel->id();
    }
  }
  return -1;
}

void clsVantrelDevice::KillMe() {
  // Set to 0 before the slots are taken apart, so that code called from a slot's KillMe and
  // looping up to slot_count_ visits none of them.
  slot_count_ = 0;
  for (int16_t n = kMaxLoggerSlots; n >= 1; --n) {
    if (slots_[n - 1]) slots_[n - 1]->KillMe();
    slots_[n - 1].reset();
  }
}

// --------------------------------------------------------------- identity

void clsVantrelDevice::SelectDeviceEx(int32_t comm_type, int32_t comm_number, int16_t address,
                                      bool request_configuration) {
  // The address is stored here and in the channels even without a control.
  address_ = address;
  for (int16_t s = 1; s <= slot_count_; ++s) {
    const SlotPtr slot = Slots(s);
    if (!slot) continue;
    for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
      if (const ChannelPtr channel = slot->channels(c)) channel->SetAddress(address);
    }
  }
  if (!control_) return;
  ArgumentList args{Argument{Variant(comm_type), true}, Argument{Variant(comm_number), true},
                    Argument{Variant(address), true}};
  (void)control_.Call(kd7400::kSelect, args);
  // Requested after the selection, so that the request concerns the newly chosen device.
  if (request_configuration) (void)control_.Call(kd7400::kRequestConfiguration);
}

int32_t clsVantrelDevice::CommNumber() const { return control_.Int32Or(kd7400::kCommNumber, 0); }

int32_t clsVantrelDevice::CommType() const { return control_.Int32Or(kd7400::kCommType, -1); }

// Communication type 1, number 3 and address 5 give "C1_3_5". Type and number are read from the
// control each time, while the address is the stored one.
std::string clsVantrelDevice::ConnectString() const {
  return "C" + std::to_string(CommType()) + "_" + std::to_string(CommNumber()) + "_" +
         std::to_string(address_);
}

int16_t clsVantrelDevice::LogicalNumber() const {
  return control_.Int16Or(kd7400::kLogicalNumber, -1);
}

void clsVantrelDevice::SetLogicalNumber(int16_t number) {
  (void)control_.Put(kd7400::kLogicalNumber, Variant(number));
  // The control is written first because LogicalNumber reads from it, so channels that ask while
  // updating see the new number. For -1 they are not told.
  if (number == -1) return;
  for (int16_t s = 1; s <= slot_count_; ++s) {
    const SlotPtr slot = Slots(s);
    if (!slot) continue;
    for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
      if (const ChannelPtr channel = slot->channels(c)) channel->UpdateLogicalNumber();
    }
  }
}

// Logical number 2 gives source_id + 8192. An unreadable number counts as -1 and gives source_id -
// 4096.
int32_t clsVantrelDevice::id() const { return Program().source_id + LogicalNumber() * 4096; }

std::string clsVantrelDevice::AvailablePorts() const {
  return control_.TextOr(kd7400::kPortList, "");
}

// A stored name wins; otherwise the name is the model text and the serial number. A negative
// serial has its sign replaced, so -1234 appears as "X1234". An unknown model gives an empty name.
std::string clsVantrelDevice::Name() const {
  if (!stored_name_.empty()) return stored_name_;
  std::string model;
  if (device_type_ == kLoggerTypeTwoSlots) model = DocumentText(kKorvinTextID);
  else if (device_type_ == kLoggerTypeThirteenSlots) model = DocumentText(kVantrelTextID);
  else return "";
  std::string serial = control_ ? std::to_string(control_.Int32Or(kd7400::kSerialNumber, 0)) : "0";
  if (!serial.empty() && serial[0] == '-') serial[0] = 'X';
  return model + " " + serial;
}

// An empty name returns the logger to its generated one. The old name is dropped first, so Name()
// already gives the generated one while MakeUniqueName runs.
void clsVantrelDevice::SetName(const std::string& name) {
  stored_name_.clear();
  if (name.empty()) return;
  stored_name_ =
      services_->document != nullptr ? services_->document->MakeUniqueName(name) : name;
}

// ---------------------------------------------------------------- events

uint32_t clsVantrelDevice::AddListener(LoggerListener listener) {
  const uint32_t token = next_listener_++;
  listeners_[token] = std::move(listener);
  return token;
}

void clsVantrelDevice::RemoveListener(uint32_t token) { listeners_.erase(token); }

void clsVantrelDevice::RaiseToListeners(ListenerEvent event, const std::string& text) {
  // A listener may drop the last other reference or remove itself.
  const auto keep = shared_from_this();
  // Iterating over a copy lets a callback add or remove listeners. One removed during the round is
  // skipped by the test against the live map, and one added is first called in the next round.
  const auto listeners = listeners_;
  for (const auto& [token, listener] : listeners) {
    if (listeners_.contains(token) && listener.*event) (listener.*event)(text);
  }
}

void clsVantrelDevice::RaiseCardInSlotsChanged(const std::string& slots) {
  RaiseToListeners(&LoggerListener::card_in_slots_changed, slots);
}

void clsVantrelDevice::RaiseNewDatalogSettings(const std::string& settings) {
  RaiseToListeners(&LoggerListener::new_datalog_settings, settings);
}

void clsVantrelDevice::OnControlEvent(DispId dispid, const ArgumentList& args) {
  const auto keep = shared_from_this();
  std::string text;
  switch (dispid) {
    case kd7400::kEventCommStatusChanges: {
      int16_t status = 0;
      if (!args.empty() && SUCCEEDED(args[0].value.ToInt16(&status))) OnCommStatus(status);
      break;
    }
    case kd7400::kEventCardInSlotsChanged:
      if (!args.empty()) (void)args[0].value.ToString(&text);
      // Checked before the listeners are called, so LastFirmwareVersion() is up to date in their
      // callbacks.
      CheckFirmware();
      RaiseCardInSlotsChanged(text);
      break;
    case kd7400::kEventNewDatalogSettings:
      if (!args.empty()) (void)args[0].value.ToString(&text);
      ProcessDatalogSettingsEvent(text);
      break;
    default:  // NewDatalogInfo and anything else: not used
      break;
  }
}

void clsVantrelDevice::LogStatus(int32_t status_text_id) {
  // With a serial number of 0, or one that cannot be read, no line is written.
  if (control_.Int32Or(kd7400::kSerialNumber, 0) == 0) return;
  std::string line = DocumentText(kStatusTextID);
  line = ReplaceFirst(line, "|1", DocumentText(status_text_id));
  // The name goes in last, so a "|2" inside it cannot be mistaken for the placeholder.
  line = ReplaceFirst(line, "|2", Name());
  if (services_->store_in_log) {
    services_->store_in_log(line);
  } else if (DocumentHost* host = Host()) {
    host->StoreInLog(line);
  }
}

void clsVantrelDevice::OnCommStatus(int16_t status) {
  if (status < 1) {
    // Repeated reports of the same state end here or at the matching test below, so log lines and
    // refreshes appear only on a change.
    if (!connected_) return;
    connected_ = false;
    LogStatus(kDisconnectTextID);
  } else {
    // Runs on every connected report, not just the first, so a version that becomes readable later
    // is still noticed.
    CheckFirmware();
    if (connected_) return;
    connected_ = true;
    LogStatus(kOkTextID);
  }
  if (services_->refresh_connection) {
    services_->refresh_connection();
  } else if (DocumentHost* host = Host()) {
    host->RefreshConnection();
  }
}

void clsVantrelDevice::CheckFirmware() {
  // The last version serves as the fallback, so a failed read looks like no change and does not
  // overwrite it.
  if (control_.TextOr(kd7400::kFirmware, last_firmware_) == last_firmware_) return;
  last_firmware_ = control_.TextOr(kd7400::kFirmware, "");
  if (last_firmware_.empty()) return;
  const Clock& clock = services_->clock != nullptr ? *services_->clock : SystemClock::Instance();
  // Stored before the version is judged, because it opens the window for the unsaved-data question
  // in ParseDatalogSettings for current firmware as well.
  firmware_read_time_ = static_cast<int64_t>(GetUtcFileTime(clock));
  // Compared in single precision, as the version is read.
  if (ParseDecimal(last_firmware_) >= kCurrentFirmware) return;
  if (Program().embedded) return;
  std::string text = DocumentText(kOldFirmwareTextID);
  text = ReplaceFirst(text, "|2", last_firmware_);
  text = ReplaceFirst(text, "|1", Name());
  Message(text);
}

// ----------------------------------------------------- the main window

DocumentHost* clsVantrelDevice::Host() const {
  return services_->document != nullptr ? services_->document->host() : nullptr;
}

void clsVantrelDevice::RefreshContents() const {
  if (DocumentHost* host = Host()) host->RefreshContents();
}

void clsVantrelDevice::Message(const std::string& text) const {
  if (DocumentHost* host = Host()) {
    host->ShowMessage(text, DocumentText(Program().edition.product_name_id),
                      MessageKind::kInformation);
  }
}

bool clsVantrelDevice::AskYesNo(const std::string& text) const {
  DocumentHost* host = Host();
  // Without a host the answer counts as no.
  return host != nullptr && host->ShowMessage(text, DocumentText(Program().edition.product_name_id),
                                              MessageKind::kYesNo) == kAnswerYes;
}

}  // namespace mv
