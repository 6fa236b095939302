// Hintdesk: shows the usage tips of a program one at a time.
//
//   hintdesk ["<application name>"]
//
// The application name keys the viewer's settings; only one viewer per
// application name runs at a time.

#include <QApplication>

#include <string>
#include <vector>

#include "common/language.h"
#include "common/qt/localize_widgets.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "platform/user_settings.h"
#include "resources/strings/hintdesk_strings.h"
#include "tip_viewer/frm_tips.h"
#include "tip_viewer/tips_session.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  mv::UserSettings settings;
  mv::Registry registry;
  mv::TipsSession session =
      mv::ReadTipsSession(args, settings, mv::GetLanguageID(registry, mv::ProcessEnvironment));

  // A viewer for this application is already showing: leave it alone.
  mv::NamedMutex single_instance;
  if (!single_instance.TryAcquire(mv::TipsMutexName(session.app_name))) return 0;

  QApplication app(argc, argv);
  mv::TipsModel model(session.startup);
  mv::FrmTips window(&model, QString::fromStdString(session.tips_file),
                     QString::fromStdString(session.current));
  mv::LocalizeForm(&window, mv::HintdeskStringTable(), session.lang_offset);
  QObject::connect(&window, &mv::FrmTips::closing,
                   [&] { mv::SaveTipsSession(session, model, settings); });
  window.show();
  return app.exec();
}
