// The document's family of virtual channels: one group, the hidden
// virtual-channel control, whose channels are known by their position.
#include "app/document/document_context.h"
#include "app/document/document_families.h"
#include "app/document/settings.h"
#include "app/document/virtual_channel.h"
#include "common/device_kind.h"
#include "common/server_types.h"

namespace mv {
namespace {

// Holds no state of its own: every method works on the document passed in, so one instance can
// serve any document. Methods that must cope with an absent control go through ExistingVChn,
// SharedVChn or HasVChn; the others take the reference from VChn. Channel positions run from 1 to
// ChannelCount, and an address carries the position while the control's value, interval and output
// calls take the id.
class VirtualGroupFamily final : public DeviceFamily {
 public:
  VirtualGroupFamily()
      : DeviceFamily({.kind = kDeviceKindVirtualGroup,
                      .table_size = 1,
                      .first_device_number = kVirtualGroupDeviceNumber,
                      .record_section = "",
                      .knows_own_identifiers = true}) {}

  // The control's address serves as the group's owner; it is null while the document has no
  // control.
  const void* Owner(const clsSettings& document, int16_t /*index*/) const override {
    return document.ExistingVChn();
  }
  // Empties the control before the document releases it. The ids are gathered completely first,
  // because positions are only meaningful while no channel has been removed.
  void Kill(clsSettings& document, int16_t /*index*/, int16_t /*location*/) const override {
    VChannelControl& control = document.VChn();
    const int32_t count = control.ChannelCount();
    if (count > 0) {
      std::vector<int32_t> ids;
      ids.reserve(static_cast<size_t>(count));
      for (int32_t i = 1; i <= count; ++i) ids.push_back(control.ChannelId(i));
      control.DeleteChannels(ids);
    }
    document.ReleaseVChn();
  }

  // The result tells whether the id belongs to this family, not whether the channel exists. Only
  // the top byte is compared: with a source part of 0x05000000, the id 0x05000003 matches and
  // 0x06000003 does not. For a matching id without a channel the result is still true, but `where`
  // is left untouched, so callers must not take true as proof of a filled address.
  bool Locate(const clsSettings& document, int32_t id, ChannelAddress* where) const override {
    VChannelControl* control = document.ExistingVChn();
    constexpr uint32_t kSourceMask = 0xFF000000u;
    if (control == nullptr || (static_cast<uint32_t>(id) & kSourceMask) !=
                                  (static_cast<uint32_t>(control->SourcePart()) & kSourceMask)) {
      return false;
    }
    const int16_t index = control->ChannelIndex(id);
    if (index >= 0) {
      where->kind = kind();
      where->channel = index;
    }
    return true;
  }
  ChannelPtr Fetch(const clsSettings& document, int32_t id,
                   const ChannelAddress& /*where*/) const override {
    // The shared pointer is needed because the adapter keeps only a weak reference to the control.
    const std::shared_ptr<VChannelControl> control = document.SharedVChn();
    return control ? MakeVirtualChannel(control, id) : nullptr;
  }
  // An adapter reads through to the control, so a cached one stays current for as long as the
  // control knows its id; renaming or moving the channel does not outdate it.
  bool CachedChannelCurrent(const clsSettings& document, int32_t id,
                            const ChannelPtr& /*cached*/) const override {
    return document.ExistingVChn()->ChannelIndex(id) >= 0;
  }
  // Compares names exactly, including case. With duplicate names the lowest position wins; -1
  // means that no channel has the name.
  int32_t ChannelByName(clsSettings& document, const std::string& name) const override {
    VChannelControl& control = document.VChn();
    const int32_t count = control.ChannelCount();
    for (int32_t i = 1; i <= count; ++i) {
      if (control.Name(i) == name) return control.ChannelId(i);
    }
    return -1;
  }
  int64_t ChannelCount(clsSettings& document) const override {
    // A negative count from the control is reported as 0.
    return std::max<int32_t>(0, document.VChn().ChannelCount());
  }
  void AppendChannelIDs(clsSettings& document, std::vector<int32_t>* ids) const override {
    VChannelControl& control = document.VChn();
    const int32_t count = control.ChannelCount();
    for (int32_t i = 1; i <= count; ++i) ids->push_back(control.ChannelId(i));
  }

  bool ConfigureDevice(clsSettings& document, int16_t /*index*/,
                       int16_t /*sub_address*/) const override {
    document.VChn().ShowConfiguration();
    return true;
  }
  bool ConfigureChannel(clsSettings& document, const ChannelAddress& at) const override {
    VChannelControl& control = document.VChn();
    // The address holds a position but the control selects by id, hence the translation. The
    // selection comes first so that the configuration opens on this channel.
    control.SetCurrentChannel(control.ChannelId(at.channel));
    control.ShowConfiguration();
    return true;
  }
  bool ConfigureChannels(clsSettings& document, const DeviceGroup& group) const override {
    // Only the first channel of the group is selected; the group must contain at least one id.
    document.VChn().SetCurrentChannel(group.ids.front());
    document.VChn().ShowConfiguration();
    return true;
  }
  // Deletes nothing itself. The answer defers the channel to DeleteChannelsTogether, which hands
  // all collected ids to the control in one call.
  Deletion DeleteChannel(clsSettings& /*document*/, const ChannelAddress& /*at*/) const override {
    return Deletion::kWithTheOthers;
  }
  void DeleteChannelsTogether(clsSettings& document,
                              const std::vector<int32_t>& ids) const override {
    document.VChn().DeleteChannels(ids);
  }
  // `name` is both input and output: it is read back after the change, so the caller sees the name
  // the control really holds.
  void RenameChannel(clsSettings& document, const ChannelAddress& at,
                     std::string* name) const override {
    VChannelControl& control = document.VChn();
    control.SetName(at.channel, *name);
    *name = control.Name(at.channel);
  }
  bool IsChannelWritable(clsSettings& document, const ChannelAddress& at,
                         int32_t /*id*/) const override {
    return document.VChn().IsWritable(at.channel);
  }
  bool SetChannelOutput(clsSettings& document, const ChannelAddress& /*at*/, int32_t id,
                        double value) const override {
    const bool ok = document.VChn().SetOutput(id, value);
    // A refused output leaves the document's changed mark as it was.
    if (ok) document.bDocumentChanged = true;
    return ok;
  }
  bool HasPropertyWindowOpen(clsSettings& document) const override {
    // HasVChn is tested first, so VChn is not called for a document without a control.
    return document.HasVChn() && document.VChn().HasPropertyWindowOpen();
  }
  bool Measures(clsSettings& document, const ChannelAddress& at) const override {
    return document.VChn().IsMeasuring(at.channel);
  }

  // The group is always there, also without channels.
  std::optional<ViewDevice> ViewOf(clsSettings& document, int16_t index) const override {
    // The table has a single place, so any index other than 0 has no view.
    if (index != 0) return std::nullopt;
    std::string name = DocumentText(kVirtualGroupTextId);
    // Keeps the group labelled when the text table yields nothing for its id.
    if (name.empty()) name = "Virtual Channels";
    ViewDevice view{kind(), 0, first_device_number(), std::move(name), kImageLine, {}, {}};
    VChannelControl& control = document.VChn();
    for (int32_t k = 1; k <= control.ChannelCount(); ++k) {
      view.channels.push_back({control.ChannelId(k), control.Name(k)});
    }
    return view;
  }
  // Every virtual channel with its latest value; interval 0 or less is
  // automatic.
  void AppendTableRows(clsSettings& document, int16_t index,
                       std::vector<TableRow>* rows) const override {
    if (index != 0) return;
    VChannelControl& control = document.VChn();
    const int32_t count = control.ChannelCount();
    for (int32_t i = 1; i <= count; ++i) {
      TableRow row;
      row.id = control.ChannelId(i);
      row.name = control.Name(i);
      row.type = control.TypeText(i);
      row.device = DocumentText(kVirtualDeviceTextId);
      row.slot = "0";
      row.slot_data = row.id;
      row.channel_number = std::to_string(i);
      row.interval_kind = TableRow::Interval::kMillisecondsOrAuto;
      row.interval = control.Interval(row.id);
      row.values = TableRow::Values::kGiven;
      VirtualValue value;
      // A value counts as known only if the query succeeds and does not deliver NoValue. Otherwise
      // the row shows NoValue with quality 0, so a stale quality never accompanies a missing
      // value.
      const bool known = control.QueryValue(row.id, &value) && value.value != NoValue;
      row.value = known ? value.value : NoValue;
      row.quality = known ? value.quality : 0;
      row.units = control.Units(i);
      row.description = control.Description(i);
      rows->push_back(std::move(row));
    }
  }
  DeviceMenus Menus() const override {
    // Starts from the common menus, because the module popup is then replaced by the channel popup
    // they supply.
    DeviceMenus menus = DeviceFamily::Menus();
    menus.device_menu = "";
    menus.module_popup = menus.channel_popup;
    menus.module_opens_properties = false;
    return menus;
  }

 private:
  static constexpr int32_t kVirtualGroupTextId = 1267;
  static constexpr int32_t kVirtualDeviceTextId = 1266;
};

}  // namespace

const DeviceFamily& VirtualGroupFamilyOfDocument() {
  // Created on the first call and shared by all later ones; the reference stays valid until the
  // program ends.
  static const VirtualGroupFamily family;
  return family;
}

}  // namespace mv
