#ifndef MV_APP_VIEW_ADAPTERS_DEVICE_TREE_ADAPTER_H_
#define MV_APP_VIEW_ADAPTERS_DEVICE_TREE_ADAPTER_H_

#include <functional>

#include "app/main_window/app_dialogs.h"
#include "app/main_window/view_registry.h"
#include "app/views/tree_settings/device_tree_window.h"

class QAction;
class QMenu;

namespace mv {

// The maker of the device view for the program's view registry: the tree
// over the dialog context's document (an empty tree without one).
ViewMaker DeviceTreeViewMaker();

// The device view's host in the program: the main window's menus by name,
// its refresh pass and the confirmation question through the prompter.
class AppDeviceTreeHost : public DeviceTreeHost {
 public:
  AppDeviceTreeHost(AppDialogContext context, std::function<QAction*(const char*)> action,
                    std::function<QMenu*(const char*)> menu);

  void SetMenuVisible(const std::string& menu, bool visible) override;
  std::string MenuCaption(const std::string& menu) const override;
  void SetMenuCaption(const std::string& menu, const std::string& caption) override;
  void SetMenuEnabled(const std::string& item, bool enabled) override;
  void ShowPopup(const std::string& menu, const std::string& default_item) override;
  void ShowActiveViewMenus() override;
  void RequestRefresh() override;
  bool Confirm() override;
  void ViewClosed() override {}

 private:
  AppDialogContext context_;
  std::function<QAction*(const char*)> action_;
  std::function<QMenu*(const char*)> menu_;
};

}  // namespace mv

#endif  // MV_APP_VIEW_ADAPTERS_DEVICE_TREE_ADAPTER_H_
