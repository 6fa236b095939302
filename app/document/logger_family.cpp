// The document's family of loggers: the logger table keyed by internal
// number, and card channels that belong to their slots.
#include "app/document/document_context.h"
#include "app/document/document_families.h"
#include "app/document/settings.h"
#include "app/document/slot.h"
#include "common/device_kind.h"
#include "common/server_types.h"

namespace mv {
namespace {

// The top byte of a channel identifier names its source; the 24 bits below it are left to the
// address.
constexpr uint32_t kSourceMask = 0xFF000000u;

// Compares just the top bytes, so identifiers that differ in device, slot or channel still count
// as the same source.
bool OwnSource(int32_t id) {
  return (static_cast<uint32_t>(id) & kSourceMask) ==
         (static_cast<uint32_t>(Program().source_id) & kSourceMask);
}

// Stateless like the other families: loggers come from the document's table, and channels are
// reached through logger and slot. Most channel methods go through CardChannel, which answers null
// for a gap at any level, so each caller has to handle a missing channel.
class LoggerFamily final : public DeviceFamily {
 public:
  LoggerFamily()
      : DeviceFamily({.kind = kDeviceKindLogger,
                      .table_size = kMaxLoggers,
                      .first_device_number = 0,
                      .record_section = "Device",
                      .knows_own_identifiers = true}) {}

  // This is the size of the table, not the number of loggers present, so Device can answer null
  // for an index below it.
  int16_t Count(const clsSettings& /*document*/) const override { return kMaxLoggers; }
  // The raw pointer carries no ownership, so it must not be kept beyond the life of the document's
  // entry.
  DocumentDevice* Device(const clsSettings& document, int16_t index) const override {
    return document.intDevs(index).get();
  }
  void Kill(clsSettings& document, int16_t index, int16_t /*location*/) const override {
    const LoggerPtr logger = document.intDevs(index);
    if (!logger) return;
    // The connect string is the key of the entry cleared below. It is read before KillMe because
    // it depends on the connection state, and a string read later might no longer match the entry.
    const std::string conn = logger->ConnectString();
    logger->KillMe();
    document.SetAsDevs(conn, nullptr);
  }

  // False means the identifier has another source. True means it falls to this family, but not
  // that the channel exists: a device of -1 then says nothing was found, and kind is set only on
  // success.
  bool Locate(const clsSettings& document, int32_t id, ChannelAddress* where) const override {
    if (!OwnSource(id)) return false;
    // Bits 12 to 19 hold the device, 6 to 11 the slot and 0 to 5 the channel. Low bits of 0x3042
    // give device 3, slot 1, channel 2.
    const auto bits = static_cast<uint32_t>(id);
    where->device = static_cast<int16_t>((bits & 0xFF000u) >> 12);
    const LoggerPtr logger = document.intDevs(where->device);
    if (!logger) {
      where->device = -1;
      return true;
    }
    where->slot = static_cast<int16_t>((bits & 0xFC0u) >> 6);
    where->channel = static_cast<int16_t>(bits & 63u);
    const SlotPtr slot = logger->Slots(where->slot);
    const ChannelPtr channel = slot ? slot->channels(where->channel) : nullptr;
    // The channel found must carry the very identifier asked for. Bits 20 to 23 are not decoded,
    // so without this comparison an identifier differing only there would reach the wrong channel.
    if (!channel || channel->id() != id) {
      where->device = -1;
      return true;
    }
    where->kind = kDeviceKindLogger;
    return true;
  }
  // The address is enough to find the channel, so the identifier is not needed again.
  ChannelPtr Fetch(const clsSettings& document, int32_t /*id*/,
                   const ChannelAddress& where) const override {
    return CardChannel(document, where);
  }
  bool CachedChannelCurrent(const clsSettings& document, int32_t id,
                            const ChannelPtr& cached) const override {
    // The card in a slot may have been replaced since: only the object in
    // the slot now is current.
    ChannelAddress where;
    // Locate also answers true for a channel it didn't find, hence the test of kind. The last
    // comparison is by object, so a new channel with the same identifier makes the cached one
    // stale.
    return Locate(document, id, &where) && where.kind == kDeviceKindLogger &&
           CardChannel(document, where) == cached;
  }
  ChannelPtr OwnedChannel(const clsSettings& document, const ChannelAddress& at) const override {
    return CardChannel(document, at);
  }
  bool DeviceOwnsChannels() const override { return true; }
  // Loggers are asked in ascending order and the first match wins, so a name used twice yields the
  // channel of the lower logger number. -1 means no logger knows the name.
  int32_t ChannelByName(clsSettings& document, const std::string& name) const override {
    for (int i = 0; i <= document.MaxAddress && i < kMaxLoggers; ++i) {
      const LoggerPtr logger = document.intDevs(i);
      if (!logger) continue;
      const int32_t id = logger->GetChannelByName(name);
      if (id != -1) return id;
    }
    return -1;
  }
  // Walks the whole table, skipping empty entries and empty slots, and adds up what each slot
  // reports.
  int64_t ChannelCount(clsSettings& document) const override {
    int64_t total = 0;
    for (int i = 0; i < kMaxLoggers; ++i) {
      const LoggerPtr logger = document.intDevs(i);
      if (!logger) continue;
      for (int16_t s = 1; s <= logger->slotCount(); ++s) {
        const SlotPtr slot = logger->Slots(s);
        if (slot) total += slot->ChannelCount();
      }
    }
    return total;
  }
  void AppendChannelIDs(clsSettings& document, std::vector<int32_t>* ids) const override {
    for (int i = 0; i < kMaxLoggers; ++i) {
      if (const LoggerPtr logger = document.intDevs(i)) logger->GetAllChannelIDs(ids);
    }
  }

  // The answer tells whether the channel exists, not whether the copy succeeded. Loading and
  // saving follow the same rule, while pasting passes on the channel's own answer.
  bool CopyChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const ChannelPtr channel = CardChannel(document, at);
    if (channel) channel->CopySettingsToClipboard();
    return channel != nullptr;
  }
  bool PasteChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const ChannelPtr channel = CardChannel(document, at);
    return channel && channel->PasteSettingsFromClipboard();
  }
  bool LoadChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const ChannelPtr channel = CardChannel(document, at);
    if (channel) channel->LoadSettingsFromFile();
    return channel != nullptr;
  }
  bool SaveChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const ChannelPtr channel = CardChannel(document, at);
    if (channel) channel->SaveSettingsToFile();
    return channel != nullptr;
  }
  bool ConfigureDevice(clsSettings& document, int16_t index,
                       int16_t /*sub_address*/) const override {
    if (const LoggerPtr logger = document.intDevs(index)) logger->ShowPropertyFrame();
    return false;  // the logger's own window reports its changes
  }
  bool ConfigureChannel(clsSettings& document, const ChannelAddress& at) const override {
    if (const ChannelPtr channel = CardChannel(document, at)) channel->ShowPropertyFrame();
    return false;
  }
  bool ConfigureChannels(clsSettings& document, const DeviceGroup& group) const override {
    // Entry 0 stays empty; the last channel of the group shows the pages.
    std::vector<ChannelPtr> channels(1);
    for (const int32_t id : group.ids) {
      // A channel that can't be found is pushed as null, so the identifier at position k of the
      // group stays at entry k + 1.
      channels.push_back(CardChannel(document, document.GetDeviceSlotChannelNrByID(id)));
    }
    // For an empty group the last entry is the null entry 0, so no window opens. The same happens
    // when the group's last channel is missing.
    if (channels.back()) channels.back()->ShowPropertyFrameMulti(channels);
    return true;
  }
  int32_t Balance(clsSettings& document, const DeviceGroup& group, int16_t mode) const override {
    const LoggerPtr logger = document.intDevs(group.device);
    if (!logger) return 0;
    // Loggers have no tare: mode 1 calls nothing, yet counts as done and
    // marks the document changed, as the views have always relied on.
    if (mode == kBalanceModeBalance) {
      logger->BalanceChannels(Positions(document, group));
    } else if (mode == kBalanceModeDynamic) {
      logger->DynamicBalanceChannels(Positions(document, group));
    }
    document.bDocumentChanged = true;
    // This is the number of channels asked for; the logger's balance commands return nothing that
    // could confirm each one.
    return static_cast<int32_t>(group.ids.size());
  }
  // As with Balance, the result counts the channels requested, and the document is marked changed
  // once the command has been passed on.
  int32_t Calibrate(clsSettings& document, const DeviceGroup& group) const override {
    const LoggerPtr logger = document.intDevs(group.device);
    if (!logger) return 0;
    logger->CalibrateChannels(Positions(document, group));
    document.bDocumentChanged = true;
    return static_cast<int32_t>(group.ids.size());
  }
  // The name is read back after setting it, so the caller ends up with what the channel really
  // holds. If the channel is missing, the caller's text stays as it was.
  void RenameChannel(clsSettings& document, const ChannelAddress& at,
                     std::string* name) const override {
    if (const ChannelPtr channel = CardChannel(document, at)) {
      channel->SetName(*name);
      *name = channel->Name();
    }
  }
  // The peaks are reset twice: in the logger by its own command, then in each channel object,
  // whose low and high values would otherwise still show the old peaks. False means there is no
  // logger at index.
  bool ResetPeakValues(clsSettings& document, int16_t index) const override {
    const LoggerPtr logger = document.intDevs(index);
    if (!logger) return false;
    logger->ResetPeakValues();
    for (int16_t s = 1; s <= logger->slotCount(); ++s) {
      const auto slot = logger->Slots(s);
      if (!slot) continue;
      for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
        if (const ChannelPtr channel = slot->channels(c)) {
          channel->SetPeakValueLow(NoValue);
          channel->SetPeakValueHigh(NoValue);
        }
      }
    }
    return true;
  }
  void RestrictCommands(clsSettings& document, const DeviceGroup& group, int32_t /*clipboard*/,
                        AllowedCommands* allowed) const override {
    (*allowed)[12] = false;
    // One channel that can't take the clipboard's settings, or can't be found, denies pasting to
    // the whole group.
    for (const int32_t id : group.ids) {
      const ChannelPtr channel = CardChannel(document, document.GetDeviceSlotChannelNrByID(id));
      if (!channel || !channel->CanPasteSettingsFromClipboard()) {
        (*allowed)[kCmdPasteSettings] = false;
      }
    }
  }
  // A scan interval of zero or less means the channel does not measure. LoggingControl relies on
  // this answer when it picks channels for a temporary log group.
  bool Measures(clsSettings& document, const ChannelAddress& at) const override {
    const ChannelPtr channel = CardChannel(document, at);
    return channel && channel->ScanInterval() > 0;
  }

  // The logger's card slots as its modules, numbered from 1.
  std::optional<ViewDevice> ViewOf(clsSettings& document, int16_t index) const override {
    if (index < 0 || index > document.MaxAddress) return std::nullopt;
    const LoggerPtr logger = document.intDevs(index);
    if (!logger) return std::nullopt;
    ViewDevice view{kind(), index, index, logger->Name(), LoggerImage(logger->Connected()), {}, {}};
    const int16_t slot_count = logger->slotCount();
    // Set while slot 1 is visited and read when slot 2 is, so the slots must be walked in
    // ascending order. It stays empty if slot 1 has no slot object.
    int32_t first_card = kCardEmpty;
    for (int16_t s = 1; s <= slot_count; ++s) {
      ViewModule module;
      // Every slot yields a module, even without a slot object; it then has no text and no
      // channels, and the numbering still matches the slots.
      module.number = s;
      module.image = kImageLine;
      if (const SlotPtr slot = logger->Slots(s)) {
        module.text = slot->Name();
        if (s == 1) first_card = slot->card();
        for (int16_t k = 1; k <= slot->ChannelCount(); ++k) {
          if (const ChannelPtr channel = slot->channels(k)) {
            module.channels.push_back({channel->id(), channel->Name()});
          }
        }
      }
      // A four-channel card in slot 1 of a two-slot logger takes slot 2's place.
      module.has_node = !(s == 2 && slot_count == 2 && first_card == kCardTX4B);
      // Slot 2 is kept in the list even when it has no node of its own, so the entry at position n
      // is always slot n + 1.
      view.modules.push_back(std::move(module));
    }
    return view;
  }
  // Every card channel, slot by slot; the table shows the channels' own
  // values.
  void AppendTableRows(clsSettings& document, int16_t index,
                       std::vector<TableRow>* rows) const override {
    if (index < 0 || index > document.MaxAddress) return;
    const LoggerPtr logger = document.intDevs(index);
    if (!logger) return;
    for (int16_t s = 1; s <= logger->slotCount(); ++s) {
      const SlotPtr slot = logger->Slots(s);
      if (!slot) continue;
      for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
        const ChannelPtr channel = slot->channels(c);
        // Missing channels are skipped but c still advances, so the numbers shown are positions on
        // the card and may have gaps.
        if (!channel) continue;
        TableRow row;
        row.id = channel->id();
        row.name = channel->Name();
        row.type = channel->InputTypeName();
        row.device = logger->Name();
        row.slot = std::to_string(s);
        row.slot_data = row.id;
        row.channel_number = std::to_string(c);
        row.interval = channel->ScanInterval();
        row.description = channel->Description();
        row.values = TableRow::Values::kChannel;
        row.channel = channel;
        rows->push_back(std::move(row));
      }
    }
  }
  DeviceMenus Menus() const override {
    return DeviceMenus{.device_menu = "mnuDevice",
                     .device_popup = {"mnuDevice", "mnuDeviceProperties"},
                     .module_popup = {"mnuPopupCards", "mnuCardEmpty", true},
                     .channel_popup = {"mnuChannels", "mnuChannelModify"},
                     .module_opens_properties = false,
                     .module_deletes = false};
  }
  // True is returned even without a logger at index, and a logger that doesn't offer the command
  // does nothing, so the answer doesn't prove that a balance took place.
  bool CentralBalance(clsSettings& document, int16_t index) const override {
    if (const LoggerPtr logger = document.intDevs(index)) logger->CentralBalance();
    return true;
  }
  bool CentralCalibrate(clsSettings& document, int16_t index) const override {
    if (const LoggerPtr logger = document.intDevs(index)) logger->CentralCalibrate();
    return true;
  }

 private:
  // The one path from an address to its channel object. The kind is checked first because the
  // device number of another family would otherwise pick an unrelated logger from the table.
  static ChannelPtr CardChannel(const clsSettings& document, const ChannelAddress& at) {
    if (at.kind != kDeviceKindLogger) return nullptr;
    const LoggerPtr logger = document.intDevs(at.device);
    const SlotPtr slot = logger ? logger->Slots(at.slot) : nullptr;
    return slot ? slot->channels(at.channel) : nullptr;
  }
  // ",<position>" per channel: (slot - 1) * 4 + channel - 1.
  static std::string Positions(const clsSettings& document, const DeviceGroup& group) {
    std::string list;
    for (const int32_t id : group.ids) {
      const ChannelAddress at = document.GetDeviceSlotChannelNrByID(id);
      // Each card takes four positions, counted from 0. Slot 1 channel 1 gives 0 and slot 2
      // channel 3 gives 1 * 4 + 2 = 6, so the two together yield ",0,6" with the leading comma.
      list += ',' + std::to_string((at.slot - 1) * 4 + (at.channel - 1));
    }
    return list;
  }
};

}  // namespace

// The family is built on the first call and lives until the program ends, so callers may keep the
// reference.
const DeviceFamily& LoggerFamilyOfDocument() {
  static const LoggerFamily family;
  return family;
}

}  // namespace mv
