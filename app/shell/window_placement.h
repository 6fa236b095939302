#ifndef MV_APP_SHELL_WINDOW_PLACEMENT_H_
#define MV_APP_SHELL_WINDOW_PLACEMENT_H_

#include <string>

#include "platform/user_settings.h"

namespace mv {

// Per-user section of the main window's placement.
inline constexpr char kPlacementSection[] = "Settings";

// Window states as stored in MainWindowState.
inline constexpr int kWindowNormal = 0;
inline constexpr int kWindowMinimized = 1;
inline constexpr int kWindowMaximized = 2;

// Twips per pixel on a 96-dpi screen.
inline constexpr int kTwipsPerPixel = 15;

// The main window's state and its normal position and size in twips.
struct WindowPlacement {
  int state = kWindowNormal;
  int left = 500;
  int top = 500;
  int width = 9200;
  int height = 6500;
  bool operator==(const WindowPlacement&) const = default;
};

// The placement to open the main window with: the stored position for a
// window closed in the normal state, maximised for one closed maximised,
// and the defaults (normal state) for anything else, a window closed
// minimised included. Values that are not whole numbers count as absent.
WindowPlacement ReadWindowPlacement(const UserSettings& settings, const std::string& app);

// Stores `placement` as decimal text. False on a failed write.
bool SaveWindowPlacement(UserSettings& settings, const std::string& app,
                         const WindowPlacement& placement);

}  // namespace mv

#endif  // MV_APP_SHELL_WINDOW_PLACEMENT_H_
