#ifndef MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_HOST_H_
#define MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_HOST_H_

#include <string>

#include "platform/property_bag.h"

namespace mv {

// What the channel table needs of the window it lives in and of the main
// window: the child window itself, refresh requests, the main window's menus
// and message boxes. User-interface thread only.
class ChannelTableHost {
 public:
  virtual ~ChannelTableHost() = default;

  // --- The child window ---
  virtual std::string Caption() const = 0;
  virtual void Show() = 0;
  virtual bool Visible() const = 0;
  virtual void ShowAndActivate() = 0;
  // Closes the window without a question.
  virtual void Close() = 0;
  // Writes "Section" = `section`, then "WindowState", "Left", "Top",
  // "Width", "Height"; reads them back (a non-zero "WindowState" wins over
  // the place).
  virtual void StoreWindow(PropertyBag& bag, const std::string& section) const = 0;
  virtual void LoadWindow(const PropertyBag& bag) = 0;

  // --- The main window ---
  // frmMain.RefreshContents: every view is refreshed at the next tick.
  virtual void RequestRefresh() = 0;
  virtual void SetMenuItemEnabled(const std::string& item, bool enabled) = 0;
  virtual void SetMenuItemChecked(const std::string& item, bool checked) = 0;
  virtual void SetMenuItemCaption(const std::string& item, const std::string& caption) = 0;
  // Pops the menu up at the mouse, `default_item` shown as its default.
  virtual void PopupMenu(const std::string& menu, const std::string& default_item) = 0;

  // --- Messages (titled with the product name; silent for an automation
  // client) ---
  virtual void ShowMessage(const std::string& text) = 0;
  // "Are you sure?": true for Yes (and at once for an automation client).
  virtual bool Confirm() = 0;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_HOST_H_
