#ifndef MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_VIEW_H_
#define MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_VIEW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/document_view.h"
#include "app/views/tree_settings/device_tree_document.h"
#include "app/views/tree_settings/device_tree_window.h"
#include "app/views/tree_settings/tree_selection.h"

namespace mv {

// Mouse buttons of the tree's events.
inline constexpr int kTreeLeftButton = 1;
inline constexpr int kTreeRightButton = 2;
// Key codes of the tree's key event.
inline constexpr int kTreeKeyF2 = 113;
inline constexpr int kTreeKeyDelete = 46;

// The device view (frmOverview): the configuration as a tree of devices,
// slots or modules and channels, the selection decoded from the node keys,
// and the device, card and channel commands on it. Plain logic over the
// document, the tree window and the main window; the Qt widget forwards the
// tree's events here. A null document is no open document: an empty tree.
class DeviceTreeView : public DocumentView {
 public:
  DeviceTreeView(DeviceTreeDocument* document, DeviceTreeWindow* window, DeviceTreeHost* host);

  // The window's load: no selection, no drag, the tree built.
  void Load();

  // DocumentView.
  std::string TypeName() const override { return kDeviceTreeView; }
  void RefreshContents() override;
  void SilentClose() override;
  void StoreProperties(PropertyBag& bag) override;
  void LoadProperties(const PropertyBag& bag) override;
  void RefreshConnection() override;
  bool HandleMenuCommand(std::string_view member) override;
  std::optional<bool> MenuState(std::string_view member) override;
  std::string Caption() const override { return window_->Title(); }
  void Show() override { window_->Show(); }
  bool Visible() const override { return window_->Visible(); }
  void ShowAndActivate() override { window_->ShowAndActivate(); }

  // --- events of the window and the tree ---
  void Activated();
  void FocusLost();
  // `key`: the node under the pointer (none: empty space).
  void MousePress(int buttons, const std::optional<std::string>& key);
  void MouseMove(int buttons);
  void MouseRelease(int button);
  void DoubleClick();
  void KeyUp(int key_code, int shift);
  // False refuses the edit.
  bool BeforeLabelEdit();
  // Renames; *text becomes the name as stored.
  void AfterLabelEdit(std::string* text);
  // The window ended (after SilentClose or the user's close).
  void Terminated();

  const TreeSelection& selection() const { return selection_; }
  bool dragging() const { return dragging_; }

  // --- the members the main window forwards (and the tree's own events) ---
  void CardTX2B();
  void CardTX4B();
  void CardTX4V();
  void CardEmpty();
  void ChannelCopySettings();
  void ChannelLoadSettings();
  void ChannelModify();
  void ChannelPasteSettings();
  void ChannelSaveSettings();
  void ChannelSaveFlash();
  void ChannelDelete();
  void ChannelsBalance();
  void ChannelsDynamicBalance();
  void ChannelsTare();
  void ChannelsCalibrate();
  void ChannelsLoadDefault();
  void ChannelsLoadFlash();
  void ChannelsMeasureSensor();
  void ChannelsMenuOpens();
  void NodrexDeviceMenuOpens();
  void DeviceStoreMeasurement();
  void DeviceSynchronizeTime();
  void DeviceDelete();
  void DevicePeakActive();
  void DeviceResetPeak();
  void PeakValueStart();
  void PeakValueStop();
  void DeviceProperties();
  void DeviceCentralDynamicBalance();
  void DeviceCentralBalance();
  void DeviceCentralCalibrate();
  void DeviceGetConfig();
  void DeviceLoadChannelFlash();
  void DeviceStoreAllChannelsFlash();
  bool DeviceStoreMeasurementEnabled();
  bool DevicePeakActiveActive();
  bool DeviceSynchronizeTimeEnabled();

 private:
  void RebuildTree();
  // Decodes the tree's selected node (or `key`) into the selection and
  // updates the menus.
  void SelectNode(const std::optional<std::string>& key);
  void DecodeSelected() { SelectNode(window_->SelectedKey()); }
  void UpdateDeviceMenus();
  // The menus of the selected device's family.
  DeviceMenus SelectedMenus();
  void PeakValues(bool on);
  void SetCard(int32_t card);
  // Channel command that asks after the decode.
  template <typename Command>
  void AskedChannelCommand(Command command);
  // Logger command that asks before the decode, then refreshes when `refresh`.
  void AskedLoggerCommand(LoggerCommand command, bool refresh);
  void StartDrag();

  DeviceTreeDocument* document_;
  DeviceTreeWindow* window_;
  DeviceTreeHost* host_;
  TreeSelection selection_;
  bool dragging_ = false;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_VIEW_H_
