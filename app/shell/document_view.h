#ifndef MV_APP_SHELL_DOCUMENT_VIEW_H_
#define MV_APP_SHELL_DOCUMENT_VIEW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/property_bag.h"

namespace mv {

// View type names as the main window knows them (a view's class name).
inline constexpr char kDeviceTreeView[] = "frmOverview";
inline constexpr char kParameterGridView[] = "frmSettings";
inline constexpr char kChannelTableView[] = "frmChannelView";
inline constexpr char kLedView[] = "frmLeds";
inline constexpr char kTripsView[] = "frmSharedTrips";
inline constexpr char kGraphicsView[] = "frmGraphics";
inline constexpr char kNumericView[] = "frmNumOutput";
inline constexpr char kControlPanelView[] = "frmQVNTControl";

// A view of the open configuration: a child window of the main window. The
// main window reaches every view only through this protocol. The first four
// members are what the main window calls on every view, so every view must
// implement them; the others are asked of certain view types and ignored by
// views that do not offer them. Views live on the user-interface thread.
class DocumentView {
 public:
  virtual ~DocumentView() = default;

  // The view's class name ("frmOverview", ...).
  virtual std::string TypeName() const = 0;

  // --- Asked of every view ---
  // Redraws from the document (the refresh pass of the main window's timer).
  virtual void RefreshContents() = 0;
  // Closes the view without a question of its own.
  virtual void SilentClose() = 0;
  // Writes the view's record: first "Section" with its section name, then
  // "WindowState", "Left", "Top", "Width", "Height" and its own keys.
  virtual void StoreProperties(PropertyBag& bag) = 0;
  // Restores the view from its record.
  virtual void LoadProperties(const PropertyBag& bag) = 0;

  // --- Asked of some views only ---
  // The device tree renews its communication states.
  virtual void RefreshConnection() {}
  // The channel table renews the row of one channel.
  virtual void UpdateValues(int32_t /*channel_id*/) {}
  // Graph and numeric views choose a caption not in `names` ("|a|b|").
  virtual void SetUniqueName(const std::string& /*names*/) {}
  // Graph views show a new title.
  virtual void SetGraphicsTitle(const std::string& /*title*/) {}
  // Graph views show an archived time range (FILETIME counts); an empty
  // graph first takes the channels.
  virtual void SetTimeRange(int64_t /*start*/, int64_t /*end*/, const std::string& /*name*/,
                            const std::vector<int32_t>& /*channel_ids*/) {}
  // A view-specific menu command, by the member name it is forwarded under.
  // False when the view has no such member (the command is then ignored).
  // A command may throw; the main window reports what it throws.
  virtual bool HandleMenuCommand(std::string_view /*member*/) { return false; }
  // The same for a member of an item array, with the item's index.
  virtual bool HandleIndexedMenuCommand(std::string_view /*member*/, int16_t /*index*/) {
    return false;
  }
  // A Boolean state the view gives for one of its menus
  // ("mnuDevicePeakActive_Active"); nothing when it has no such member.
  virtual std::optional<bool> MenuState(std::string_view /*member*/) { return std::nullopt; }

  // --- The window side, provided by the window layer ---
  // The window's caption.
  virtual std::string Caption() const = 0;
  // Shows the view after its creation.
  virtual void Show() = 0;
  // The view is shown (a view may hide itself while it still has work).
  virtual bool Visible() const = 0;
  // Makes the view visible, brings it to the front as the active child and
  // restores it when minimised.
  virtual void ShowAndActivate() = 0;
};

}  // namespace mv

#endif  // MV_APP_SHELL_DOCUMENT_VIEW_H_
