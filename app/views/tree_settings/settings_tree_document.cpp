/*
 * Gives the tree one interface to the settings document by sending each call to one of three
 * places. Channel commands and most device commands go to the command object built over the same
 * document, questions about a kind of device go to the family found for that kind, and logger work
 * goes to the logger itself. Families and loggers are looked up afresh on each call, and a missing
 * one yields an empty, zero or false result or no action. Devices are addressed by kind and table
 * index, channels by id.
 */
#include "app/views/tree_settings/settings_tree_document.h"

#include <vector>

namespace mv {
namespace {

// Commands given this copy work on a list of their own, so nothing they do to it can reach the
// caller's ids.
std::vector<int32_t> Copy(std::span<const int32_t> ids) { return {ids.begin(), ids.end()}; }

}  // namespace

// `document` must not be null, because the command object is bound to it right here.
SettingsTreeDocument::SettingsTreeDocument(clsSettings* document, std::string product_name)
    : document_(document), commands_(*document), product_name_(std::move(product_name)) {}

const DeviceFamily* SettingsTreeDocument::Family(int32_t kind) const {
  return document_->families().Find(kind);
}

// Lists devices family by family and, within a family, by table index. Entries without a view are
// left out, so a position in `devices` is not a table index: if entries 0 and 2 are filled, the
// second device listed is entry 2.
DeviceTreeSnapshot SettingsTreeDocument::Snapshot() {
  DeviceTreeSnapshot s;
  s.has_document = true;
  s.product_name = product_name_;
  for (const DeviceFamily* family : document_->families().All()) {
    for (int16_t i = 0; i < family->table_size(); ++i) {
      if (std::optional<ViewDevice> device = family->ViewOf(*document_, i)) {
        s.devices.push_back(std::move(*device));
      }
    }
  }
  return s;
}

int16_t SettingsTreeDocument::MaxAddress() { return document_->MaxAddress; }

// Turns a document-wide device number into a kind and an index counted from the family's first
// number. In a family starting at 101, number 103 becomes index 2. The slot is always 0, since a
// device number says nothing about slots; a number that fits no device gives index -1.
TreeChannelPlace SettingsTreeDocument::LocateDevice(int16_t number) {
  const DeviceFamily* family = document_->families().FindByDeviceNumber(number);
  // A logger's number is one of the document's internal numbers.
  if (family == nullptr || (family->kind() == kDeviceKindLogger && number > document_->MaxAddress))
    return {kDeviceKindNone, -1, 0};
  return {family->kind(), static_cast<int16_t>(number - family->first_device_number()), 0};
}

// The index is checked against the table before the family is asked for a view, and an entry
// within the table still counts as absent when it has no view. Snapshot uses the same test, so
// both agree on which devices exist.
bool SettingsTreeDocument::DeviceExists(int32_t kind, int16_t index) {
  const DeviceFamily* family = Family(kind);
  return family != nullptr && index >= 0 && index < family->table_size() &&
         family->ViewOf(*document_, index).has_value();
}

// An unknown kind and a missing device both give an empty name, which a caller cannot tell from a
// device whose name is empty.
std::string SettingsTreeDocument::DeviceName(int32_t kind, int16_t index) {
  const DeviceFamily* family = Family(kind);
  DocumentDevice* device = family != nullptr ? family->Device(*document_, index) : nullptr;
  return device != nullptr ? device->Name() : "";
}

DeviceMenus SettingsTreeDocument::Menus(int32_t kind) {
  const DeviceFamily* family = Family(kind);
  return family != nullptr ? family->Menus() : DeviceMenus{};
}

// An id that belongs to no device gives index -1 but keeps the slot the document reported, so
// callers should test the kind before using the rest.
TreeChannelPlace SettingsTreeDocument::LocateChannel(int32_t id) {
  const ChannelAddress at = document_->GetDeviceSlotChannelNrByID(id);
  if (at.kind == kDeviceKindNone) return {kDeviceKindNone, -1, at.slot};
  return {at.kind, at.device, at.slot};
}

void SettingsTreeDocument::ChannelCopySettingsToClipboard(int32_t id) {
  commands_.ChannelCopySettingsToClipboard(id);
}
void SettingsTreeDocument::ChannelLoadSettings(int32_t id) { commands_.ChannelLoadSettings(id); }
void SettingsTreeDocument::ChannelSaveSettings(int32_t id) { commands_.ChannelSaveSettings(id); }
void SettingsTreeDocument::ConfigureChannel(int32_t id) { commands_.ConfigureChannel(id); }
void SettingsTreeDocument::ChannelsPasteSettingsFromClipboard(std::span<const int32_t> ids) {
  commands_.ChannelsPasteSettingsFromClipboard(ids);
}
void SettingsTreeDocument::ChannelsSaveFlash(std::span<const int32_t> ids) {
  commands_.ChannelsSaveFlash(ids);
}
void SettingsTreeDocument::ChannelsDelete(std::span<const int32_t> ids) {
  commands_.ChannelsDelete(ids);
}
// The command gets a named local copy instead of the span, as in ChannelsCalibrate and
// ChannelsAllowedCommands; the other list commands take the span directly.
void SettingsTreeDocument::ChannelsBalance(std::span<const int32_t> ids, int16_t mode) {
  std::vector<int32_t> copy = Copy(ids);
  commands_.ChannelsBalance(copy, mode);
}
void SettingsTreeDocument::ChannelsCalibrate(std::span<const int32_t> ids) {
  std::vector<int32_t> copy = Copy(ids);
  commands_.ChannelsCalibrate(copy);
}
void SettingsTreeDocument::ChannelsLoadDefault(std::span<const int32_t> ids) {
  commands_.ChannelsLoadDefault(ids);
}
void SettingsTreeDocument::ChannelsLoadFromFlash(std::span<const int32_t> ids) {
  commands_.ChannelsLoadFromFlash(ids);
}
void SettingsTreeDocument::ChannelsMeasureSensor(std::span<const int32_t> ids) {
  commands_.ChannelsMeasureSensor(ids);
}
AllowedCommands SettingsTreeDocument::ChannelsAllowedCommands(std::span<const int32_t> ids) {
  std::vector<int32_t> copy = Copy(ids);
  return commands_.ChannelsAllowedCommands(copy);
}
// The pointer is passed straight on, so whatever the command writes to the name is seen by the
// caller.
void SettingsTreeDocument::ChannelChangeName(int32_t id, std::string* name) {
  commands_.ChannelChangeName(id, name);
}

// Goes to the document directly, unlike the neighbouring device calls, which pass through the
// command object.
void SettingsTreeDocument::KillDevice(int32_t kind, int16_t device, int16_t slot) {
  document_->KillDevice(kind, device, slot);
}
void SettingsTreeDocument::ConfigureDevice(int32_t kind, int16_t device, int16_t slot) {
  commands_.ConfigureDevice(kind, device, slot);
}
void SettingsTreeDocument::ResetPeakValues(int32_t kind, int16_t device) {
  commands_.ResetPeakValues(kind, device);
}
void SettingsTreeDocument::DeviceChangeName(int32_t kind, int16_t device, std::string* name) {
  commands_.DeviceChangeName(kind, device, name);
}

// Both the logger and the slot may be missing, and either case leaves the document unchanged. The
// card is set without asking IsCardAllowed, so a caller that wants that rule applied asks first.
void SettingsTreeDocument::SetSlotCard(int16_t logger, int16_t slot, int32_t card) {
  const LoggerPtr device = document_->intDevs(logger);
  if (device == nullptr) return;
  if (const SlotPtr place = device->Slots(slot)) place->SetCard(card);
}

// A missing logger allows no card at all.
bool SettingsTreeDocument::IsCardAllowed(int16_t logger, int32_t card, int16_t slot) {
  const LoggerPtr device = document_->intDevs(logger);
  return device != nullptr && device->IsCardAllowed(card, slot);
}

// `logger` is an index for intDevs, not a device number as LocateDevice takes. Nothing is reported
// back, so a caller cannot see that a logger was missing. The switch has no default: a new
// LoggerCommand needs its own case here or it does nothing.
void SettingsTreeDocument::RunLoggerCommand(int16_t logger, LoggerCommand command) {
  const LoggerPtr device = document_->intDevs(logger);
  if (device == nullptr) return;
  switch (command) {
    case LoggerCommand::kSynchronizeTime: device->SynchronizeTime(); break;
    case LoggerCommand::kCentralBalance: device->CentralBalance(); break;
    case LoggerCommand::kCentralDynamicBalance: device->CentralDynamicBalance(); break;
    case LoggerCommand::kCentralCalibrate: device->CentralCalibrate(); break;
    case LoggerCommand::kGetConfig: device->GetActualSlotConfiguration(); break;
    case LoggerCommand::kLoadChannelFlash: device->LoadAllChannelFromFlash(); break;
    case LoggerCommand::kStoreAllChannelsFlash: device->StoreAllChannelsInFlash(); break;
    case LoggerCommand::kStartRetrieveDatalog: device->StartRetrieveDatalog(); break;
  }
}

// A missing logger reads as 0, the same as a logger whose own value is 0.
int16_t SettingsTreeDocument::LoggerPeakActive(int16_t logger) {
  const LoggerPtr device = document_->intDevs(logger);
  return device != nullptr ? device->PeakActive() : int16_t{0};
}

void SettingsTreeDocument::SetLoggerPeakActive(int16_t logger, int16_t active) {
  if (const LoggerPtr device = document_->intDevs(logger)) device->SetPeakActive(active);
}

bool SettingsTreeDocument::LoggerHasMeasurementData(int16_t logger) {
  const LoggerPtr device = document_->intDevs(logger);
  return device != nullptr && device->HasMeasurementData();
}

bool SettingsTreeDocument::LoggerHasRealtimeClock(int16_t logger) {
  const LoggerPtr device = document_->intDevs(logger);
  return device != nullptr && device->HasRealtimeClock();
}

// Works for any kind whose family is known, whereas RunLoggerCommand reaches loggers only. False
// can mean an unknown kind as well as the family's own answer.
bool SettingsTreeDocument::CentralBalance(int32_t kind, int16_t device) {
  const DeviceFamily* family = Family(kind);
  return family != nullptr && family->CentralBalance(*document_, device);
}

bool SettingsTreeDocument::CentralCalibrate(int32_t kind, int16_t device) {
  const DeviceFamily* family = Family(kind);
  return family != nullptr && family->CentralCalibrate(*document_, device);
}

// An unknown kind is passed over silently, since there is no result to report it with.
void SettingsTreeDocument::SetPeakValueDetection(int32_t kind, int16_t device, bool on) {
  if (const DeviceFamily* family = Family(kind)) family->SetPeakValueDetection(*document_, device, on);
}

}  // namespace mv
