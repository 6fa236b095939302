#ifndef MV_APP_VIEWS_TREE_SETTINGS_QT_QT_SETTINGS_VIEW_HOST_H_
#define MV_APP_VIEWS_TREE_SETTINGS_QT_QT_SETTINGS_VIEW_HOST_H_

#include <functional>
#include <string>

#include "app/views/tree_settings/settings_view_host.h"

class QMenu;
class QWidget;

namespace mv {

class Prompter;

// The settings view's host in the program: the main window's menu items
// and channel menu through the functions given, questions through the
// prompter, the system clipboard and a Qt drag from `drag_source`.
class QtSettingsViewHost final : public SettingsViewHost {
 public:
  struct MainWindow {
    // Enables or disables a main-window menu item by name.
    std::function<void(const std::string&, bool)> set_enabled;
    // The channel menu and its default item's name; null when there is none.
    std::function<QMenu*()> channels_menu;
    std::function<Prompter*()> prompter;
  };
  explicit QtSettingsViewHost(MainWindow main) : main_(std::move(main)) {}
  // The widget drags start from (set by the window).
  void SetDragSource(QWidget* source) { drag_source_ = source; }

  void SetMenuEnabled(const std::string& item, bool enabled) override;
  void ShowChannelsMenu() override;
  bool ConfirmAction() override;
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& text) override;
  void DragChannels(const DragData& data) override;

 private:
  MainWindow main_;
  QWidget* drag_source_ = nullptr;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_QT_QT_SETTINGS_VIEW_HOST_H_
