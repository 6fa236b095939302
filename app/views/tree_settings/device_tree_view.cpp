/*
 * Drives the device tree: fills it from document snapshots, follows the selected node and turns
 * mouse, key and menu input into document commands. A node is known by its key alone, which
 * SelectNode decodes into selection_; menus, popups, drags and commands read the kind, device,
 * slot and channel from there. In that selection -1 stands for no slot or no channel. Menu
 * commands decode the selected node again before acting, and several ask the host for confirmation
 * or request a refresh of the views afterwards.
 */
#include "app/views/tree_settings/device_tree_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/document/slot.h"
#include "app/shell/menu_members.h"
#include "app/shell/menu_receivers.h"
#include "app/shell/view_kinds.h"
#include "app/shell/view_place.h"
#include "app/views/tree_settings/tree_drag.h"

namespace mv {
namespace {

// Members may share a method: the properties and delete entries of the Nodrex device menu run the
// same code as those of the plain device menu.
constexpr MenuReceiver<DeviceTreeView> kReceivers[] = {
    {menu_member::kCardTX2B, &DeviceTreeView::CardTX2B},
    {menu_member::kCardTX4B, &DeviceTreeView::CardTX4B},
    {menu_member::kCardTX4V, &DeviceTreeView::CardTX4V},
    {menu_member::kCardEmpty, &DeviceTreeView::CardEmpty},
    {menu_member::kChannels, &DeviceTreeView::ChannelsMenuOpens},
    {menu_member::kChannelModify, &DeviceTreeView::ChannelModify},
    {menu_member::kChannelDelete, &DeviceTreeView::ChannelDelete},
    {menu_member::kChannelsBalance, &DeviceTreeView::ChannelsBalance},
    {menu_member::kChannelsTare, &DeviceTreeView::ChannelsTare},
    {menu_member::kChannelsCalibrate, &DeviceTreeView::ChannelsCalibrate},
    {menu_member::kChannelsMeasureSensor, &DeviceTreeView::ChannelsMeasureSensor},
    {menu_member::kChannelsDynamicBalance, &DeviceTreeView::ChannelsDynamicBalance},
    {menu_member::kChannelCopySettings, &DeviceTreeView::ChannelCopySettings},
    {menu_member::kChannelPasteSettings, &DeviceTreeView::ChannelPasteSettings},
    {menu_member::kChannelSaveSettings, &DeviceTreeView::ChannelSaveSettings},
    {menu_member::kChannelLoadSettings, &DeviceTreeView::ChannelLoadSettings},
    {menu_member::kChannelSaveFlash, &DeviceTreeView::ChannelSaveFlash},
    {menu_member::kChannelsLoadFlash, &DeviceTreeView::ChannelsLoadFlash},
    {menu_member::kChannelsLoadDefault, &DeviceTreeView::ChannelsLoadDefault},
    {menu_member::kDeviceProperties, &DeviceTreeView::DeviceProperties},
    {menu_member::kDeviceDelete, &DeviceTreeView::DeviceDelete},
    {menu_member::kDeviceStoreMeasurement, &DeviceTreeView::DeviceStoreMeasurement},
    {menu_member::kDeviceSynchronizeTime, &DeviceTreeView::DeviceSynchronizeTime},
    {menu_member::kDeviceCentralBalance, &DeviceTreeView::DeviceCentralBalance},
    {menu_member::kDeviceCentralCalibrate, &DeviceTreeView::DeviceCentralCalibrate},
    {menu_member::kDeviceCentralDynamicBalance, &DeviceTreeView::DeviceCentralDynamicBalance},
    {menu_member::kDevicePeakActive, &DeviceTreeView::DevicePeakActive},
    {menu_member::kDeviceResetPeak, &DeviceTreeView::DeviceResetPeak},
    {menu_member::kDeviceGetConfig, &DeviceTreeView::DeviceGetConfig},
    {menu_member::kDeviceLoadChannelFlash, &DeviceTreeView::DeviceLoadChannelFlash},
    {menu_member::kDeviceStoreAllChannelsFlash, &DeviceTreeView::DeviceStoreAllChannelsFlash},
    {menu_member::kNodrexDevice, &DeviceTreeView::NodrexDeviceMenuOpens},
    {menu_member::kNodrexDeviceProperties, &DeviceTreeView::DeviceProperties},
    {menu_member::kNodrexDeviceDelete, &DeviceTreeView::DeviceDelete},
    {menu_member::kPeakValueStart, &DeviceTreeView::PeakValueStart},
    {menu_member::kPeakValueStop, &DeviceTreeView::PeakValueStop},
};

// The channel menu's items and the command numbers that enable them.
struct ChannelMenuItem {
  // The name under which the host knows the menu item.
  const char* item;
  // Used as an index into AllowedCommands, so it must stay within its size.
  int command;
};
constexpr ChannelMenuItem kChannelMenuItems[] = {
    {"mnuChannelsBalance", kCmdBalance},
    {"mnuChannelsTare", kCmdTare},
    {"mnuChannelsCalibrate", kCmdCalibrate},
    {"mnuChannelsMeasureSensor", kCmdMeasureSensor},
    {"mnuChannelCopySettings", kCmdCopySettings},
    {"mnuChannelPasteSettings", kCmdPasteSettings},
    {"mnuChannelSaveSettings", kCmdSaveSettings},
    {"mnuChannelLoadSettings", kCmdLoadSettings},
    {"mnuChannelSaveFlash", kCmdSaveFlash},
    {"mnuChannelsLoadFlash", kCmdLoadFlash},
    {"mnuChannelsLoadDefault", kCmdLoadDefault},
    {"mnuChannelsDynamicBalance", kCmdDynamicBalance},
};

}  // namespace

// Keeps the three pointers without owning them. The document may be null, which the methods check
// for; window and host are used unchecked and must be valid.
DeviceTreeView::DeviceTreeView(DeviceTreeDocument* document, DeviceTreeWindow* window,
                               DeviceTreeHost* host)
    : document_(document), window_(window), host_(host) {}

// Drops the drag state and the old selection before the tree is filled, so nothing decoded earlier
// carries over into the new tree.
void DeviceTreeView::Load() {
  dragging_ = false;
  selection_ = TreeSelection{};
  RefreshContents();
}

// ---------------------------------------------------------------- the tree

void DeviceTreeView::RefreshContents() { RebuildTree(); }

void DeviceTreeView::RebuildTree() {
  // Read before SetNodes replaces the nodes; afterwards the old selection could no longer be asked
  // for.
  const std::optional<std::string> remembered = window_->SelectedKey();
  if (document_ == nullptr) {
    window_->SetNodes({});
    return;
  }
  window_->SetNodes(BuildTreeNodes(document_->Snapshot()));
  // Ends here when no node was selected before or when the same key could be selected again;
  // selection_ then stays as it was.
  if (!remembered || window_->SelectKey(*remembered)) return;
  // The selected node is gone (its device was removed): the menus follow the
  // tree's selection now as they do when a node is picked.
  DecodeSelected();
}

// Changes images only and leaves the nodes, their texts and the selection alone. A node whose
// device or module is not in the new snapshot keeps its image until the tree is rebuilt.
void DeviceTreeView::RefreshConnection() {
  if (document_ == nullptr) return;
  const DeviceTreeSnapshot snapshot = document_->Snapshot();
  auto set_if = [this](const std::string& key, const std::string& image) {
    // An empty image name means that the node keeps the image it has.
    if (!image.empty()) window_->SetNodeImage(key, image);
  };
  for (const std::string& key : window_->ChildKeys(kRootKey)) {
    if (!key.starts_with('D')) continue;
    // The number follows the letter: "D12" gives 12.
    const ViewDevice* device = snapshot.FindDevice(std::atoi(key.c_str() + 1));
    if (device == nullptr) continue;
    set_if(key, device->image);
    for (const std::string& child : window_->ChildKeys(key)) {
      // A slot key has "S", three digits of the device number and at least one digit of the sub
      // number, hence five characters or more.
      if (!child.starts_with('S') || child.size() < 5) continue;
      // The sub number starts at position 4: "S0072" gives 2.
      const int32_t number = std::atoi(child.c_str() + 4);
      for (const ViewModule& module : device->modules)
        if (module.number == number) set_if(child, module.refresh_image);
    }
  }
}

// ---------------------------------------------------------------- record

void DeviceTreeView::StoreProperties(PropertyBag& bag) {
  const int state = window_->WindowState();
  const TreeWindowPlace place = window_->Place();
  (void)bag.WriteProperty("Section", Variant(RecordSectionOf(TypeName())));
  // A normal window leaves the key out, and LoadProperties then reads its default of 0.
  if (state != kTreeWindowNormal) (void)bag.WriteProperty("WindowState", Variant(int16_t(state)));
  WriteViewPlace(bag, {static_cast<int>(place.left), static_cast<int>(place.top),
                      static_cast<int>(place.width), static_cast<int>(place.height)});
}

void DeviceTreeView::LoadProperties(const PropertyBag& bag) {
  int32_t state = kTreeWindowNormal;
  // A state that does not convert to a number is treated as normal.
  if (FAILED(bag.ReadProperty("WindowState", Variant(int16_t{0})).ToInt32(&state)))
    state = kTreeWindowNormal;
  // For these two states the stored place is not applied; other values fall through to the place.
  if (state == kTreeWindowMinimized || state == kTreeWindowMaximized) {
    window_->SetWindowState(state);
    return;
  }
  // The place is meant for a normal window, so one that is minimized or maximized at this moment
  // is not moved.
  if (window_->WindowState() != kTreeWindowNormal) return;
  // A place no window can take leaves the window where it is.
  if (const std::optional<StoredViewPlace> place = ReadViewPlace(bag)) {
    window_->Move({double(place->left), double(place->top), double(place->width),
                   double(place->height)});
  }
}

void DeviceTreeView::SilentClose() { window_->Close(); }

void DeviceTreeView::Terminated() { host_->ViewClosed(); }

// ---------------------------------------------------------------- selection

void DeviceTreeView::SelectNode(const std::optional<std::string>& key) {
  // Without a document no key can be decoded. Kind none and channel -1 make code that tests them
  // stop before it uses document_; the slot is carried over.
  if (document_ == nullptr) {
    selection_ = TreeSelection{kDeviceKindNone, -1, selection_.slot, -1};
  } else {
    selection_ = DecodeNodeKey(key, selection_, *document_);
  }
  UpdateDeviceMenus();
}

// Gives default menus when there is no document, so callers can ask without a null check.
DeviceMenus DeviceTreeView::SelectedMenus() {
  return document_ != nullptr ? document_->Menus(selection_.kind) : DeviceMenus{};
}

void DeviceTreeView::UpdateDeviceMenus() {
  const TreeSelection& s = selection_;
  const std::string device_menu = SelectedMenus().device_menu;
  // The name can match one of the two at most, so the other menu is hidden in the same pass.
  for (const char* menu : {"mnuDevice", "mnuNodrexDevice"}) {
    const bool shown = device_menu == menu;
    if (shown) {
      const std::string name = document_->DeviceName(s.kind, s.device);
      // The caption is set only when it differs, which spares the host an update at each
      // selection.
      if (host_->MenuCaption(menu) != name) host_->SetMenuCaption(menu, name);
    }
    host_->SetMenuVisible(menu, shown);
  }
  // Independent of the device menus: with a channel selected, its device's menu can be visible
  // too.
  host_->SetMenuVisible("mnuChannels", s.channel_id != -1);
}

// Shows the menus again from the selection still held, for instance after FocusLost has hidden
// them.
void DeviceTreeView::Activated() {
  UpdateDeviceMenus();
  host_->ShowActiveViewMenus();
}

// Leaves selection_ untouched, so that Activated can bring the menus back without a new click.
void DeviceTreeView::FocusLost() {
  host_->SetMenuVisible("mnuDevice", false);
  host_->SetMenuVisible("mnuChannels", false);
}

// ---------------------------------------------------------------- events

void DeviceTreeView::MousePress(int buttons, const std::optional<std::string>& key) {
  // A press of other buttons changes neither selection nor menus.
  if ((buttons & (kTreeLeftButton | kTreeRightButton)) == 0) return;
  if ((buttons & kTreeRightButton) != 0) {
    window_->TakeFocus();
    // A popup's command decodes the tree's selected node: make it this one.
    if (key) window_->SelectKey(*key);
  }
  // Runs for a press without a key too, so the menus also follow a click that meets no node.
  SelectNode(key);
}

void DeviceTreeView::MouseMove(int buttons) {
  // While RunDrag is at work, further moves must not start a second drag.
  if ((buttons & (kTreeLeftButton | kTreeRightButton)) == 0 || dragging_) return;
  StartDrag();
}

void DeviceTreeView::StartDrag() {
  if (document_ == nullptr) return;
  // The drag takes what selection_ holds, which the preceding MousePress has decoded.
  const std::optional<DragData> data = TreeDragData(document_->Snapshot(), selection_);
  if (!data) return;  // refused
  // Set for the whole of RunDrag, so mouse moves and right-button releases that arrive meanwhile
  // are ignored.
  dragging_ = true;
  window_->RunDrag(*data);
  dragging_ = false;
}

void DeviceTreeView::MouseRelease(int button) {
  // The popup opens on release and relies on MousePress having selected the node under the
  // pointer.
  if (button != kTreeRightButton || dragging_) return;
  window_->TakeFocus();
  const TreeSelection& s = selection_;
  // With no device selected, the program's global popup opens instead of one belonging to a device
  // kind.
  if (s.kind == kDeviceKindNone) {
    host_->ShowPopup("mnuGlobal", "mnuLoggingRules");
    return;
  }
  const DeviceMenus menus = SelectedMenus();
  // The channel is tested first because a channel may also have a slot. Slot 3 with channel 12
  // gives the channel popup, slot 3 with channel -1 the module popup, and slot -1 with channel -1
  // the device popup.
  const ViewPopup& popup = s.channel_id != -1 ? menus.channel_popup
                           : s.slot == -1     ? menus.device_popup
                                              : menus.module_popup;
  // An empty menu name means that the kind has no popup for this sort of node.
  if (popup.menu.empty()) return;
  // In a popup that offers cards, each card is enabled only if this logger accepts it in this
  // slot. This must happen before the popup is shown.
  if (popup.cards) {
    const std::array<std::pair<const char*, int32_t>, 3> cards = {
        {{"mnuCardTX2B", kCardTX2B}, {"mnuCardTX4B", kCardTX4B}, {"mnuCardTX4V", kCardTX4V}}};
    for (const auto& [item, card] : cards)
      host_->SetMenuEnabled(item, document_->IsCardAllowed(s.device, card, s.slot));
  }
  host_->ShowPopup(popup.menu, popup.default_item);
}

void DeviceTreeView::DoubleClick() {
  // Needs a selected node as well as a decoded device, so a double-click on empty space does
  // nothing.
  if (!window_->SelectedKey() || selection_.kind == kDeviceKindNone) return;
  const TreeSelection s = selection_;
  // The slot decides first: without one the device's properties open. With a slot, a channel is
  // modified, and a module opens the properties only if its kind says so.
  if (s.slot == -1) {
    DeviceProperties();
  } else if (s.channel_id != -1) {
    ChannelModify();
  } else if (SelectedMenus().module_opens_properties) {
    DeviceProperties();
  }
}

void DeviceTreeView::KeyUp(int key_code, int shift) {
  // F2 counts only without Shift or another modifier; the Delete key below is taken with any.
  if (key_code == kTreeKeyF2 && shift == 0) {
    if (BeforeLabelEdit()) window_->StartLabelEdit();
    return;
  }
  if (key_code != kTreeKeyDelete) return;
  // The selection may have moved by keyboard since the last click, so it is decoded before the
  // choice below.
  DecodeSelected();
  if (selection_.channel_id != -1) {
    // A channel is deleted before its module or device is considered. A module is deleted only if
    // its kind allows it. Kind none also reaches DeviceDelete, which returns without asking.
    ChannelDelete();
  } else if (selection_.slot == -1 || selection_.kind == kDeviceKindNone ||
             SelectedMenus().module_deletes) {
    DeviceDelete();
  }
}

bool DeviceTreeView::BeforeLabelEdit() {
  // The edited node is the selected one: decode it so the rename meets it.
  DecodeSelected();
  if (!window_->SelectedKey() || selection_.kind == kDeviceKindNone) return false;
  // Refuses module nodes, which have a slot but no channel. Slot 3 with channel 12 can be renamed,
  // slot 3 with channel -1 cannot, and a device with slot -1 can.
  return !(selection_.slot != -1 && selection_.channel_id == -1);
}

// Works on the selection decoded by BeforeLabelEdit. The document may change `text` to the name it
// has stored. The channel must be tested first, because the selection of a channel can name its
// device as well.
void DeviceTreeView::AfterLabelEdit(std::string* text) {
  if (document_ == nullptr) return;
  if (selection_.channel_id != -1) {
    document_->ChannelChangeName(selection_.channel_id, text);
  } else if (selection_.kind != kDeviceKindNone) {
    document_->DeviceChangeName(selection_.kind, selection_.device, text);
  }
}

// ---------------------------------------------------------------- commands

bool DeviceTreeView::HandleMenuCommand(std::string_view member) {
  return AnswerMenuCommand<DeviceTreeView>(kReceivers, *this, member);
}

// No value means that the member has no state here, which differs from a state that is off.
std::optional<bool> DeviceTreeView::MenuState(std::string_view member) {
  if (member == menu_member::kDeviceStoreMeasurementEnabled) return DeviceStoreMeasurementEnabled();
  if (member == menu_member::kDevicePeakActiveActive) return DevicePeakActiveActive();
  if (member == menu_member::kDeviceSynchronizeTimeEnabled) return DeviceSynchronizeTimeEnabled();
  return std::nullopt;
}

// Acts on a logger's slot only; for other kinds or a node without a slot it returns without a
// refresh.
void DeviceTreeView::SetCard(int32_t card) {
  DecodeSelected();
  if (selection_.kind != kDeviceKindLogger || selection_.slot == -1) return;
  document_->SetSlotCard(selection_.device, selection_.slot, card);
  // The tree's texts and images come from a snapshot, so the new card shows after a refresh.
  host_->RequestRefresh();
}

void DeviceTreeView::CardTX2B() { SetCard(kCardTX2B); }
void DeviceTreeView::CardTX4B() { SetCard(kCardTX4B); }
void DeviceTreeView::CardTX4V() { SetCard(kCardTX4V); }
void DeviceTreeView::CardEmpty() { SetCard(kCardEmpty); }

// Like the other single-channel commands that follow, this asks no question and does nothing when
// the selected node is not a channel.
void DeviceTreeView::ChannelCopySettings() {
  DecodeSelected();
  if (selection_.channel_id != -1) document_->ChannelCopySettingsToClipboard(selection_.channel_id);
}

void DeviceTreeView::ChannelLoadSettings() {
  DecodeSelected();
  if (selection_.channel_id != -1) document_->ChannelLoadSettings(selection_.channel_id);
}

void DeviceTreeView::ChannelModify() {
  DecodeSelected();
  if (selection_.channel_id != -1) document_->ConfigureChannel(selection_.channel_id);
}

void DeviceTreeView::ChannelPasteSettings() {
  DecodeSelected();
  // The document takes a list here; the array may hold -1 but is passed on only after the check
  // below.
  const int32_t ids[] = {selection_.channel_id};
  if (selection_.channel_id != -1) document_->ChannelsPasteSettingsFromClipboard(ids);
}

void DeviceTreeView::ChannelSaveSettings() {
  DecodeSelected();
  if (selection_.channel_id != -1) document_->ChannelSaveSettings(selection_.channel_id);
}

void DeviceTreeView::ChannelSaveFlash() {
  DecodeSelected();
  const int32_t ids[] = {selection_.channel_id};
  if (selection_.channel_id != -1) document_->ChannelsSaveFlash(ids);
}

// Common path of the channel commands that need a confirmation: decode, ask, check, then run
// `command` with a list of one identifier. The question comes before the check for a channel. The
// template can stay in this file because its callers are here.
template <typename Command>
void DeviceTreeView::AskedChannelCommand(Command command) {
  DecodeSelected();
  if (!host_->Confirm()) return;
  if (selection_.channel_id == -1 || document_ == nullptr) return;
  // The span points to this local array, so `command` must use it during the call and not keep it.
  const int32_t ids[] = {selection_.channel_id};
  command(std::span<const int32_t>(ids));
}

void DeviceTreeView::ChannelDelete() {
  AskedChannelCommand([this](std::span<const int32_t> ids) { document_->ChannelsDelete(ids); });
}
// Balance, dynamic balance and tare are one document call with different modes.
void DeviceTreeView::ChannelsBalance() {
  AskedChannelCommand([this](std::span<const int32_t> ids) {
    document_->ChannelsBalance(ids, kBalanceModeBalance);
  });
}
void DeviceTreeView::ChannelsDynamicBalance() {
  AskedChannelCommand([this](std::span<const int32_t> ids) {
    document_->ChannelsBalance(ids, kBalanceModeDynamic);
  });
}
void DeviceTreeView::ChannelsTare() {
  AskedChannelCommand(
      [this](std::span<const int32_t> ids) { document_->ChannelsBalance(ids, kBalanceModeTare); });
}
void DeviceTreeView::ChannelsCalibrate() {
  AskedChannelCommand([this](std::span<const int32_t> ids) { document_->ChannelsCalibrate(ids); });
}
void DeviceTreeView::ChannelsLoadDefault() {
  AskedChannelCommand(
      [this](std::span<const int32_t> ids) { document_->ChannelsLoadDefault(ids); });
}
void DeviceTreeView::ChannelsLoadFlash() {
  AskedChannelCommand(
      [this](std::span<const int32_t> ids) { document_->ChannelsLoadFromFlash(ids); });
}
void DeviceTreeView::ChannelsMeasureSensor() {
  AskedChannelCommand(
      [this](std::span<const int32_t> ids) { document_->ChannelsMeasureSensor(ids); });
}

// Uses the selection as it stands, without decoding again. The flags start out cleared, so without
// a channel or a document the listed items are disabled.
void DeviceTreeView::ChannelsMenuOpens() {
  AllowedCommands allowed{};
  if (selection_.channel_id != -1 && document_ != nullptr) {
    const int32_t ids[] = {selection_.channel_id};
    allowed = document_->ChannelsAllowedCommands(ids);
  }
  for (const ChannelMenuItem& entry : kChannelMenuItems)
    host_->SetMenuEnabled(entry.item, allowed[static_cast<size_t>(entry.command)]);
  // These two items have no entry in kReceivers and are kept disabled whatever the channel allows.
  host_->SetMenuEnabled("mnuChannelsHide", false);
  host_->SetMenuEnabled("mnuChannelsShowAll", false);
}

// Start and stop are enabled together, by the same flag that PeakValues tests before it acts.
void DeviceTreeView::NodrexDeviceMenuOpens() {
  const bool peak_values = SelectedMenus().peak_values;
  host_->SetMenuEnabled("mnuNodrexPeakValueStart", peak_values);
  host_->SetMenuEnabled("mnuNodrexPeakValueStop", peak_values);
}

// The kind is tested first, so the document is asked only about a logger. The two state queries
// below work the same way.
bool DeviceTreeView::DeviceStoreMeasurementEnabled() {
  DecodeSelected();
  return selection_.kind == kDeviceKindLogger && document_->LoggerHasMeasurementData(selection_.device);
}

bool DeviceTreeView::DevicePeakActiveActive() {
  DecodeSelected();
  return selection_.kind == kDeviceKindLogger && document_->LoggerPeakActive(selection_.device) != 0;
}

bool DeviceTreeView::DeviceSynchronizeTimeEnabled() {
  DecodeSelected();
  return selection_.kind == kDeviceKindLogger && document_->LoggerHasRealtimeClock(selection_.device);
}

// Runs without a confirmation and without a refresh, unlike most commands sent through
// AskedLoggerCommand.
void DeviceTreeView::DeviceStoreMeasurement() {
  DecodeSelected();
  if (selection_.kind == kDeviceKindLogger)
    document_->RunLoggerCommand(selection_.device, LoggerCommand::kStartRetrieveDatalog);
}

// Asks first and decodes afterwards, so the command goes to the node selected once the question is
// answered. For a kind other than logger nothing happens after the question. `refresh` tells
// whether the views are to be read anew.
void DeviceTreeView::AskedLoggerCommand(LoggerCommand command, bool refresh) {
  if (!host_->Confirm()) return;
  DecodeSelected();
  if (selection_.kind != kDeviceKindLogger) return;
  document_->RunLoggerCommand(selection_.device, command);
  if (refresh) host_->RequestRefresh();
}

void DeviceTreeView::DeviceSynchronizeTime() {
  AskedLoggerCommand(LoggerCommand::kSynchronizeTime, false);
}
void DeviceTreeView::DeviceCentralDynamicBalance() {
  AskedLoggerCommand(LoggerCommand::kCentralDynamicBalance, true);
}
void DeviceTreeView::DeviceGetConfig() { AskedLoggerCommand(LoggerCommand::kGetConfig, true); }
void DeviceTreeView::DeviceLoadChannelFlash() {
  AskedLoggerCommand(LoggerCommand::kLoadChannelFlash, true);
}
void DeviceTreeView::DeviceStoreAllChannelsFlash() {
  AskedLoggerCommand(LoggerCommand::kStoreAllChannelsFlash, false);
}

// Not limited to loggers: the document decides by kind and answers true if the kind has a central
// balance, and only then are the views refreshed. DeviceCentralCalibrate follows the same pattern.
void DeviceTreeView::DeviceCentralBalance() {
  if (!host_->Confirm()) return;
  DecodeSelected();
  if (document_ != nullptr && document_->CentralBalance(selection_.kind, selection_.device))
    host_->RequestRefresh();
}

void DeviceTreeView::DeviceCentralCalibrate() {
  if (!host_->Confirm()) return;
  DecodeSelected();
  if (document_ != nullptr && document_->CentralCalibrate(selection_.kind, selection_.device))
    host_->RequestRefresh();
}

// Checks for a device before asking, so no question appears when there is nothing to delete. The
// slot goes along, as the selected node may be a module rather than the whole device.
void DeviceTreeView::DeviceDelete() {
  DecodeSelected();
  if (selection_.kind == kDeviceKindNone) return;
  if (!host_->Confirm()) return;
  document_->KillDevice(selection_.kind, selection_.device, selection_.slot);
  host_->RequestRefresh();
}

void DeviceTreeView::DevicePeakActive() {
  DecodeSelected();
  if (selection_.kind != kDeviceKindLogger) return;
  const int16_t active = document_->LoggerPeakActive(selection_.device);
  // Switches between 0 and 1: an active value of 1 becomes 0, and 0 becomes 1.
  document_->SetLoggerPeakActive(selection_.device, static_cast<int16_t>(1 - active));
}

// Open to any device kind, with the kind passed on for the document to act on; the views are not
// refreshed.
void DeviceTreeView::DeviceResetPeak() {
  if (!host_->Confirm()) return;
  DecodeSelected();
  if (document_ != nullptr) document_->ResetPeakValues(selection_.kind, selection_.device);
}

// The kind's menus tell whether it has peak values; without them the command is dropped, even if
// it arrives by another way than the disabled menu item.
void DeviceTreeView::PeakValues(bool on) {
  DecodeSelected();
  if (SelectedMenus().peak_values)
    document_->SetPeakValueDetection(selection_.kind, selection_.device, on);
}

void DeviceTreeView::PeakValueStart() { PeakValues(true); }
void DeviceTreeView::PeakValueStop() { PeakValues(false); }

// Serves both device menus as well as double-clicks on devices and on some modules. The slot is
// passed on so that a module can be told from its device.
void DeviceTreeView::DeviceProperties() {
  DecodeSelected();
  if (document_ != nullptr)
    document_->ConfigureDevice(selection_.kind, selection_.device, selection_.slot);
}

}  // namespace mv
