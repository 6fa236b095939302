/*
 * Builds the viewer's starting values from the arguments and the stored settings, and writes the
 * changed ones back at the end. An empty app_name links the two steps: it selects fixed defaults
 * when reading and turns saving into a successful no-op.
 */
#include "tip_viewer/tips_session.h"

#include "common/language.h"
#include "common/string_table.h"
#include "platform/ascii.h"

namespace mv {
namespace {

}  // namespace

TipsSession ReadTipsSession(const std::vector<std::string>& args, const UserSettings& settings,
                            int language_id) {
  TipsSession session;
  // An argument of blanks alone trims to empty and counts as no name.
  session.app_name = args.empty() ? "" : std::string(Trim(args[0], kSpacesAndTabs));
  if (session.app_name.empty()) {
    session.startup = "N";
    session.current = "1";
    session.tips_file = "tips.txt";
  } else {
    session.startup = settings.GetSetting(session.app_name, kTipsSection, "Startup", "Y");
    session.current = settings.GetSetting(session.app_name, kTipsSection, "Current", "1");
    session.tips_file = settings.GetSetting(session.app_name, kTipsSection, "Filename", "");
  }
  if (language_id == kLanguageGerman) {
    session.lang_offset = kLangOffsetGerman;
  } else if (language_id == kLanguageDutch) {
    session.lang_offset = kLangOffsetDutch;
  }
  return session;
}

bool SaveTipsSession(const TipsSession& session, const TipsModel& model, UserSettings& settings) {
  if (session.app_name.empty()) return true;
  // Both writes run before their results are combined, so a failed first one does not skip the
  // second.
  const bool startup = settings.SaveSetting(session.app_name, kTipsSection, "Startup", model.startup());
  const bool current = settings.SaveSetting(session.app_name, kTipsSection, "Current", model.next_tip());
  return startup && current;
}

// Viewers started without a name share one lock, since the suffix alone remains.
std::string TipsMutexName(const std::string& app_name) { return app_name + "Hintreal1Mutex"; }

}  // namespace mv
