// Hintdesk: shows the usage tips of a program one at a time.
//
//   hintdesk ["<application name>"]
//
// The application name keys the viewer's settings; only one viewer per
// application name runs at a time. "Startup" and "Current" are saved when
// the viewer ends normally: its window closed, or SIGTERM, SIGINT or SIGHUP.

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/language.h"
#include "common/qt/quit_on_signals.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "platform/user_settings.h"
#include "resources/strings/hintdesk_strings.h"
#include "tip_viewer/frm_tips.h"
#include "tip_viewer/tips_session.h"

namespace {

constexpr char kUsage[] =
    "usage: hintdesk [<application name>]\n"
    "Shows the usage tips of <application name> one at a time in a small window.\n"
    "The tips file is the one the application stored in the viewer's settings\n"
    "(\"Hintreels\" / \"Filename\"); without a name the viewer shows tips.txt in the\n"
    "working folder and saves nothing. Tips files are UTF-8 text.\n"
    "Put a name with blanks in quotes: hintdesk \"Tessavo 7400\"\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Before anything else, so that a logout never cuts the settings' save.
  mv::QuitOnSignals quit_on_signals;

  std::vector<std::string> args(argv + 1, argv + argc);
  mv::UserSettings settings;
  mv::Registry registry;
  mv::TipsSession session =
      mv::ReadTipsSession(args, settings, mv::GetLanguageID(registry, mv::ProcessEnvironment));

  // A viewer for this application is already showing: leave it alone. A
  // lock that cannot be taken at all (a locks folder another user could
  // change) is no second viewer: say so and fail.
  mv::NamedMutex single_instance;
  std::string lock_error;
  if (!single_instance.TryAcquire(mv::TipsMutexName(session.app_name), &lock_error)) {
    if (lock_error.empty()) return 0;
    std::fprintf(stderr, "hintdesk: %s\n", lock_error.c_str());
    return 1;
  }

  QApplication app(argc, argv);
  quit_on_signals.Watch(&app);
  mv::TipsModel model(session.startup);
  mv::FrmTips window(&model, QString::fromStdString(session.tips_file),
                     QString::fromStdString(session.current));
  window.Localize(mv::HintdeskStringTable(), session.lang_offset);
  window.show();
  const int result = app.exec();
  // The loop ends when the window closes or a signal arrives; both save.
  if (!mv::SaveTipsSession(session, model, settings)) {
    std::fprintf(stderr, "hintdesk: cannot save the settings of \"%s\"\n",
                 session.app_name.c_str());
  }
  return result;
}
