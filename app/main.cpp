// Tessavo: the main program of the measuring suite.
//
//   tessavo [/MIN | /MAX] [-Embedding] [configuration file]
//   tessavo --help

#include <unistd.h>

#include <QApplication>
#include <QStatusBar>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/data_share_client.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/frm_main.h"
#include "app/keep_awake.h"
#include "app/main_form_host.h"
#include "app/qt_prompter.h"
#include "app/settings_document.h"
#include "app/shell/data_hub.h"
#include "app/shell/main_form.h"
#include "app/shell/start_up.h"
#include "common/qt/quit_on_signals.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "platform/user_settings.h"

namespace {

// The folder of the running program file.
std::string ProgramFolder(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0, error);
  return self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& argument : arguments) {
    if (argument == "--help") {
      std::fputs(mv::UsageText("tessavo").c_str(), stdout);
      return 0;
    }
  }

  // Before anything else: a logout or Ctrl-C ends the program in order (the
  // window unloads, the server registrations go).
  mv::QuitOnSignals quit_on_signals;

  mv::Registry registry;
  mv::UserSettings settings;
  mv::StartState state =
      mv::ReadStartState(argv[0], ProgramFolder(argv[0]), arguments, registry,
                         mv::ProcessEnvironment, mv::CanOpenForReading);
  (void)mv::WriteAppType(registry, state);
  state.locale = mv::ReadLocaleSeparators();

  // One main program at a time: a second one ends at once, silently. The
  // lock goes with the process, so a crashed program leaves none behind.
  mv::NamedMutex single_instance;
  if (!single_instance.TryAcquire(mv::kSingleInstanceName)) return 0;
  if (!mv::HasWindowSystem(mv::ProcessEnvironment)) {
    std::fputs("tessavo: no display to show the main window on (DISPLAY is not set; "
               "QT_QPA_PLATFORM=offscreen runs it without one)\n",
               stderr);
    return 1;
  }

  QApplication app(argc, argv);
  quit_on_signals.Watch(&app);
  const std::string product = mv::ProductName(state);
  QApplication::setApplicationName(QString::fromStdString(product));
  // Asked for at start and renewed by the window every 500 ms.
  mv::KeepAwake keep_awake;
  keep_awake.Renew();

  // The window goes before the logic it shows (see the end).
  auto window_owner = std::make_unique<mv::FrmMain>();
  mv::FrmMain& window = *window_owner;
  mv::QtPrompter dialogs(&window);
  mv::SilentPrompter silent;
  mv::Prompter* prompter = state.embedded() ? static_cast<mv::Prompter*>(&silent) : &dialogs;

  // What the document model reads of the start.
  mv::DocumentContext& program = mv::Program();
  program.lang_offset = state.lang_offset();
  program.language_id = state.language_id;
  program.embedded = state.embedded();
  program.locale = state.locale;
  program.edition = state.edition;
  program.app_path = state.program_folder;

  // The one configuration document. A component it needs that cannot be
  // made ends the program here, with a message.
  mv::clsSettings settings_document;
  if (settings_document.CleanupFailed()) {
    prompter->Ask(mv::Question{"A component of " + product + " could not be created.", product,
                               mv::Buttons::kOk, mv::BoxIcon::kCritical, mv::Answer::kOk});
    std::fprintf(stderr, "tessavo: a component of the configuration could not be created\n");
    return 1;
  }
  program.settings = &settings_document;
  mv::SettingsDocument document(&settings_document, [&](const std::string& line) {
    window.statusBar()->showMessage(QString::fromStdString(line));
  });

  // The server connection of an open configuration: the document reaches
  // the server through the program's source object.
  mv::RpcDataHub hub;
  std::unique_ptr<mv::DataShareClient> document_server;
  auto connection_changed = [&](bool connected) {
    settings_document.SetServer(nullptr);
    document_server.reset();
    if (connected && hub.source() != nullptr) {
      program.source_id = hub.source_id();
      document_server = std::make_unique<mv::DataShareClient>(hub.source());
      settings_document.SetServer(document_server.get());
    }
  };
  mv::MainForm form(mv::MainFormServices{
      &state, &document, prompter, &settings, &hub, &window,
      [&](const std::string& type_name) { return window.CreateView(type_name); },
      [&] { keep_awake.Renew(); }, connection_changed});
  mv::MainFormHost host(&form, prompter);
  settings_document.SetHost(&host);
  window.Attach(&form, state.lang_offset());

  const int16_t shown = mv::ShownWindowState(state.start);
  if (shown == mv::kStartWindowMinimized) {
    window.showMinimized();
  } else if (shown == mv::kStartWindowMaximized) {
    window.showMaximized();
  } else {
    window.show();
  }

  (void)mv::StartTipViewer(state, form.this_app(), settings, mv::SpawnProgram);

  if (!state.start.start_file.empty()) {
    (void)form.LoadFile(state.start.start_file, false);
  }
  // Without a file named, the choice of a project comes from the File menu.

  const int result = app.exec();
  window_owner.reset();
  settings_document.SetHost(nullptr);
  settings_document.SetServer(nullptr);
  program.settings = nullptr;
  return result;
}
