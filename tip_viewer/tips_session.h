#ifndef MV_TIP_VIEWER_TIPS_SESSION_H_
#define MV_TIP_VIEWER_TIPS_SESSION_H_

#include <string>
#include <vector>

#include "platform/user_settings.h"
#include "tip_viewer/tips_model.h"

namespace mv {

// What the tip viewer reads at start: the application whose tips it shows,
// its settings and the language offset of its texts.
struct TipsSession {
  std::string app_name;   // empty: started without one, nothing is saved
  std::string startup;    // "Y" or "N"
  std::string current;    // the tip to show first, as stored
  std::string tips_file;
  int lang_offset = 0;    // 0, 2000 or 4000
};

// Per-user settings section of the viewer, under the application's name.
inline constexpr char kTipsSection[] = "Hintreels";

// Reads the session for the program arguments `args` (without the program
// name): the first, trimmed, is the application name. With a name the
// settings "Startup", "Current" and "Filename" come from its "Hintreels"
// section (defaults "Y", "1", ""); without one the viewer uses "N", "1" and
// "tips.txt" in the working folder. `language_id` is the interface language
// (7 German and 19 Dutch have texts of their own, every other is English).
TipsSession ReadTipsSession(const std::vector<std::string>& args, const UserSettings& settings,
                            int language_id);

// Saves "Startup" and "Current" (the next tip) of `model` for the session's
// application; nothing without an application name. False on a failed write.
[[nodiscard]] bool SaveTipsSession(const TipsSession& session, const TipsModel& model,
                                   UserSettings& settings);

// The name of the lock that keeps one viewer per application running.
std::string TipsMutexName(const std::string& app_name);

}  // namespace mv

#endif  // MV_TIP_VIEWER_TIPS_SESSION_H_
