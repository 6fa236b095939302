#ifndef MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_WINDOW_H_
#define MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_WINDOW_H_

#include <optional>
#include <string>
#include <vector>

#include "app/views/tree_settings/device_tree_nodes.h"
#include "common/drag_data.h"

namespace mv {

// Window states of the view record.
inline constexpr int kTreeWindowNormal = 0;
inline constexpr int kTreeWindowMinimized = 1;
inline constexpr int kTreeWindowMaximized = 2;

// A window's place in twips.
struct TreeWindowPlace {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The window side of the device tree: its child window and the tree control.
// The Qt widget implements it; tests a fake.
class DeviceTreeWindow {
 public:
  virtual ~DeviceTreeWindow() = default;

  // Replaces every node (parents come before children), expands the root.
  virtual void SetNodes(const std::vector<TreeNode>& nodes) = 0;
  // The key of the tree's selected node; none when no node is selected.
  virtual std::optional<std::string> SelectedKey() const = 0;
  // Selects the node of `key` and reveals it; false when there is none.
  virtual bool SelectKey(const std::string& key) = 0;
  // Keys of the children of `key`, in order.
  virtual std::vector<std::string> ChildKeys(const std::string& key) const = 0;
  virtual void SetNodeImage(const std::string& key, const std::string& image) = 0;
  // Opens the label editor on the selected node.
  virtual void StartLabelEdit() = 0;
  // Runs a drag of `data` (copy only) and returns when it ended.
  virtual void RunDrag(const DragData& data) = 0;
  virtual void TakeFocus() = 0;

  virtual std::string Title() const = 0;
  virtual int WindowState() const = 0;
  virtual void SetWindowState(int state) = 0;
  virtual TreeWindowPlace Place() const = 0;
  virtual void Move(const TreeWindowPlace& place) = 0;
  virtual void Show() = 0;
  virtual bool Visible() const = 0;
  virtual void ShowAndActivate() = 0;
  virtual void Close() = 0;
};

// The main window as the device tree uses it: its menus (by item name),
// refresh requests and the confirmation question.
class DeviceTreeHost {
 public:
  virtual ~DeviceTreeHost() = default;
  virtual void SetMenuVisible(const std::string& menu, bool visible) = 0;
  virtual std::string MenuCaption(const std::string& menu) const = 0;
  virtual void SetMenuCaption(const std::string& menu, const std::string& caption) = 0;
  virtual void SetMenuEnabled(const std::string& item, bool enabled) = 0;
  // Shows a menu of the main window as a popup at the pointer, `default_item`
  // in bold.
  virtual void ShowPopup(const std::string& menu, const std::string& default_item) = 0;
  // The menu bar as the device view has it when it becomes active: the other
  // views' menus hidden, Edit > Cut and Paste disabled, the toolbar updated.
  virtual void ShowActiveViewMenus() = 0;
  // frmMain.RefreshContents: one refresh pass of every view.
  virtual void RequestRefresh() = 0;
  // "Are you sure?": true on Yes (and when run for an automation client).
  virtual bool Confirm() = 0;
  // The view's window ended: the main window may close the document.
  virtual void ViewClosed() = 0;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_WINDOW_H_
