#ifndef MV_APP_VIEWS_TREE_SETTINGS_QT_FRM_OVERVIEW_H_
#define MV_APP_VIEWS_TREE_SETTINGS_QT_FRM_OVERVIEW_H_

#include <QTreeWidget>
#include <QWidget>

#include <memory>

#include "app/shell/view_manager.h"
#include "app/views/tree_settings/device_tree_view.h"
#include "app/views/tree_settings/device_tree_window.h"

class QMdiArea;
class QMdiSubWindow;

namespace mv {

class DeviceTreeView;

// The tree control of the device view: passes its mouse, key, edit and
// drag events to the view's logic.
class OverviewTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit OverviewTree(QWidget* parent);
  void SetView(DeviceTreeView* view) { view_ = view; }
  std::optional<std::string> KeyAt(const QPoint& point) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  DeviceTreeView* view_ = nullptr;
  QPoint press_;
};

// The device view's child window in the main window's MDI area: the tree
// filling it, the four node images, and the view's logic. Tells the view
// manager when it goes; the manager must outlive the window.
class FrmOverview : public QWidget, public DeviceTreeWindow {
  Q_OBJECT

 public:
  // Loads the window into `area` (hidden until Show) and builds the tree.
  FrmOverview(ViewManager* manager, QMdiArea* area, std::unique_ptr<DeviceTreeDocument> document,
              std::unique_ptr<DeviceTreeHost> host);
  ~FrmOverview() override;

  DeviceTreeView& view() { return *view_; }
  OverviewTree* tree() const { return tree_; }
  QMdiSubWindow* sub_window() const { return sub_window_; }

  // DeviceTreeWindow.
  void SetNodes(const std::vector<TreeNode>& nodes) override;
  std::optional<std::string> SelectedKey() const override;
  bool SelectKey(const std::string& key) override;
  std::vector<std::string> ChildKeys(const std::string& key) const override;
  void SetNodeImage(const std::string& key, const std::string& image) override;
  void StartLabelEdit() override;
  void RunDrag(const DragData& data) override;
  void TakeFocus() override;
  std::string Title() const override;
  int WindowState() const override;
  void SetWindowState(int state) override;
  TreeWindowPlace Place() const override;
  void Move(const TreeWindowPlace& place) override;
  void Show() override;
  bool Visible() const override;
  void ShowAndActivate() override;
  void Close() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QTreeWidgetItem* ItemOf(const std::string& key) const;
  void Detach();

  ViewManager* manager_;
  QMdiSubWindow* sub_window_;
  OverviewTree* tree_;
  std::unique_ptr<DeviceTreeDocument> document_;
  std::unique_ptr<DeviceTreeHost> host_;
  std::unique_ptr<DeviceTreeView> view_;
  std::map<std::string, QTreeWidgetItem*> items_;
  bool active_ = false;
  bool detached_ = false;
  bool filling_ = false;
};

// The view a child window of the MDI area shows when it is a device view;
// null for another window.
DocumentView* DeviceTreeViewOf(QWidget* widget);

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_QT_FRM_OVERVIEW_H_
