#ifndef MV_APP_VIEWS_TREE_SETTINGS_QT_FRM_SETTINGS_H_
#define MV_APP_VIEWS_TREE_SETTINGS_QT_FRM_SETTINGS_H_

#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app/shell/view_manager.h"
#include "app/views/tree_settings/qt/param_table_grid.h"
#include "app/views/tree_settings/settings_view.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;

namespace mv {

class FrmSettings;

// The grid fxParams: a table that reports presses, keys, double-clicks and
// right-button moves to the view as the view's events, and commits a
// pending edit when it gets the focus or scrolls.
class SettingsTable final : public QTableWidget {
 public:
  explicit SettingsTable(FrmSettings* form);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // What a left press at `pos` (viewport pixels) hit, once the table has
  // made the pressed cell current.
  GridPress HitOf(const QPoint& pos) const;
  bool OverSelectedNames(const QPoint& pos) const;

  FrmSettings* form_;
  GridPress last_press_ = GridPress::kElsewhere;
};

// The settings view's child window in the main window's MDI area: the
// group list above the grid, the in-place editors and the 500 ms refresh
// timer, thin over SettingsView. Owns the view and its host; tells the view
// manager when it goes. The manager and document outlive the window.
class FrmSettings final : public QWidget, public SettingsWindow {
 public:
  // Loads the window into `area`, hidden until Show, and its view over
  // `document`.
  FrmSettings(ViewManager* manager, QMdiArea* area, clsSettings* document,
              std::unique_ptr<SettingsViewHost> host);
  ~FrmSettings() override;

  SettingsView& view() { return *view_; }
  // The view, null while it is being made.
  SettingsView* logic() { return view_.get(); }
  QTableWidget* table() const { return table_; }
  QListWidget* group_list() const { return groups_; }
  QMdiSubWindow* sub_window() const { return sub_window_; }

  // SettingsWindow.
  std::string Title() const override;
  void SetTitle(const std::string& title) override;
  int WindowState() const override;
  void SetWindowState(int state) override;
  SettingsWindowRect Placement() const override;
  void Move(const SettingsWindowRect& place) override;
  void Show() override;
  bool Visible() const override;
  void ShowAndActivate() override;
  void Close() override;
  void ShowGroupList(const std::vector<GroupListItem>& items) override;
  void ShowEditor(const CellEditor& editor) override;
  void HideEditor() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Detach();
  QRect CellRect(int32_t row, int32_t col) const;

  ViewManager* manager_;
  QMdiSubWindow* sub_window_ = nullptr;
  QListWidget* groups_;
  SettingsTable* table_;
  QLineEdit* text_editor_;
  QComboBox* list_editor_;
  QTimer timer_;
  std::unique_ptr<SettingsViewHost> host_;
  std::unique_ptr<ParamTableGrid> grid_;
  std::unique_ptr<SettingsView> view_;
  bool filling_groups_ = false;
  bool detached_ = false;
};

// The view a child window of the MDI area shows when it is a settings
// window; null otherwise.
DocumentView* SettingsViewOf(QWidget* widget);

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_QT_FRM_SETTINGS_H_
