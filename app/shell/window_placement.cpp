/*
 * Keeps the main window's placement in the per-user settings as decimal text. The state is read
 * first and decides whether the stored rectangle is looked at; saving writes all five values
 * whatever the state.
 */
#include "app/shell/window_placement.h"

#include <charconv>

namespace mv {
namespace {

int ReadInt(const UserSettings& settings, const std::string& app, const char* key, int fallback) {
  const std::string text = settings.GetSetting(app, kPlacementSection, key);
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be one decimal integer in int range: "-15" is taken, while "12px",
  // "500.5", "+5" or an empty setting gives the fallback.
  return ec == std::errc() && ptr == end && !text.empty() ? value : fallback;
}

}  // namespace

WindowPlacement ReadWindowPlacement(const UserSettings& settings, const std::string& app) {
  WindowPlacement placement;
  const int state = ReadInt(settings, app, "MainWindowState", kWindowNormal);
  if (state == kWindowNormal) {
    placement.left = ReadInt(settings, app, "MainLeft", placement.left);
    placement.top = ReadInt(settings, app, "MainTop", placement.top);
    placement.width = ReadInt(settings, app, "MainWidth", placement.width);
    placement.height = ReadInt(settings, app, "MainHeight", placement.height);
  } else if (state == kWindowMaximized) {
    // Only the state changes here, so the rectangle keeps its defaults even when another one is
    // stored.
    placement.state = kWindowMaximized;
  }
  return placement;
}

bool SaveWindowPlacement(UserSettings& settings, const std::string& app,
                         const WindowPlacement& placement) {
  bool ok = settings.SaveSetting(app, kPlacementSection, "MainWindowState",
                                 std::to_string(placement.state));
  // The write stands before `&& ok`, so an earlier failure does not skip it and still makes the
  // result false.
  ok = settings.SaveSetting(app, kPlacementSection, "MainLeft", std::to_string(placement.left)) && ok;
  ok = settings.SaveSetting(app, kPlacementSection, "MainTop", std::to_string(placement.top)) && ok;
  ok = settings.SaveSetting(app, kPlacementSection, "MainWidth", std::to_string(placement.width)) && ok;
  ok = settings.SaveSetting(app, kPlacementSection, "MainHeight", std::to_string(placement.height)) && ok;
  return ok;
}

}  // namespace mv
