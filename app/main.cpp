// Tessavo: the main program of the measuring suite.
//
//   tessavo [/MIN | /MAX] [-Embedding] [configuration file]
//   tessavo --help

#include <unistd.h>

#include <QApplication>
#include <QStatusBar>
#include <QTimer>
#include <QMetaObject>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_dialogs.h"
#include "app/devices/logger/qt/logger_family_plug.h"
#include "app/automation.h"
#include "app/document/data_share_client.h"
#include "app/document/connector.h"
#include "app/document/document_context.h"
#include "app/document/logging_control.h"
#include "app/document/manual_logging.h"
#include "app/document/settings.h"
#include "app/dlg_project_selection.h"
#include "app/frm_main.h"
#include "app/keep_awake.h"
#include "app/keyed_status_bar.h"
#include "app/main_form_host.h"
#include "app/qt_prompter.h"
#include "app/settings_device_tables.h"
#include "app/settings_document.h"
#include "app/settings_menu_document.h"
#include "app/small_dialogs.h"
#include "app/shell/data_hub.h"
#include "app/shell/log_start_time.h"
#include "app/shell/main_form.h"
#include "app/shell/start_up.h"
#include "common/qt/quit_on_signals.h"
#include "common/string_table.h"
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

  // "-RegServer" / "-UnregServer" register or remove the automation class
  // and end.
  if (const int registered = mv::RunRegistrationCommand(arguments); registered >= 0) {
    return registered;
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
  // The device families the document makes from configuration files.
  mv::LoggerFamilyPlug loggers;
  mv::DocumentServices device_families;
  loggers.RegisterWith(&device_families);
  mv::clsSettings settings_document(device_families);
  if (settings_document.CleanupFailed()) {
    prompter->Ask(mv::Question{"A component of " + product + " could not be created.", product,
                               mv::Buttons::kOk, mv::BoxIcon::kCritical, mv::Answer::kOk});
    std::fprintf(stderr, "tessavo: a component of the configuration could not be created\n");
    return 1;
  }
  program.settings = &settings_document;
  loggers.services().document = &settings_document;
  // The document's logging: status log, manual.log markers, the log-group
  // panels and the wait for loggers; manual logging over it.
  mv::LoggingControl logging(settings_document, mv::SystemClock::Instance());
  mv::ManualLogging manual_logging(&settings_document, &logging, nullptr);
  mv::SettingsDocument document(&settings_document, &logging);

  // The server connection of an open configuration: the document reaches
  // the server through the program's source object.
  mv::RpcDataHub hub;
  // The server's status and trips events run on the window's thread.
  mv::MainForm* form_for_events = nullptr;
  mv::MenuCommands* commands_for_events = nullptr;
  mv::ServerEventLog event_log({
      [&](int id) {
        const std::optional<std::string_view> text =
            mv::LoadResString(id + (commands_for_events != nullptr
                                        ? commands_for_events->lang_offset()
                                        : state.lang_offset()));
        return std::string(text.value_or(""));
      },
      [&](int32_t channel_id) { return hub.ChannelName(channel_id); },
      [&](const std::string& line) { document.StoreInLog(line); },
      [&] {
        if (form_for_events != nullptr) form_for_events->UpdateLogGroupStatus();
      }});
  hub.SetEventLog(&event_log, [&window](std::function<void()> task) {
    QMetaObject::invokeMethod(&window, std::move(task), Qt::QueuedConnection);
  });
  std::unique_ptr<mv::DataShareClient> document_server;
  auto connection_changed = [&](bool connected) {
    settings_document.SetServer(nullptr);
    logging.SetServer(nullptr);
    manual_logging.SetServer(nullptr);
    document_server.reset();
    loggers.SetServer(nullptr, 0);
    if (connected && hub.source() != nullptr) {
      program.source_id = hub.source_id();
      loggers.SetServer(hub.source(), hub.source_id());
      document_server = std::make_unique<mv::DataShareClient>(hub.source());
      settings_document.SetServer(document_server.get());
      logging.SetServer(document_server.get());
      manual_logging.SetServer(document_server.get());
    }
  };
  mv::MainForm form(mv::MainFormServices{
      &state, &document, prompter, &settings, &hub, &window,
      [&](const std::string& type_name) { return window.CreateView(type_name); },
      [&] { keep_awake.Renew(); }, connection_changed,
      [&] { return logging.WaitingForLoggers(); }});
  mv::MainFormHost host(&form, prompter);
  settings_document.SetHost(&host);
  form_for_events = &form;

  // The menus' commands. The device kinds and the measurement dialogs plug
  // into the factory and the dialog hooks as they arrive.
  mv::SettingsMenuDocument menu_document(
      &settings_document, mv::DocumentLoggingDialogs(&logging, &manual_logging));
  mv::MenuCommands commands(mv::MenuCommandServices{
      &form, &document, &menu_document, &hub, prompter, &registry, &window,
      [&](int32_t language_id, int32_t lang_offset) {
        program.language_id = language_id;
        program.lang_offset = lang_offset;
      }});
  commands_for_events = &commands;
  mv::DeviceFactory device_factory;
  device_factory.logger_dialog = [&](std::string* settings) {
    return loggers.RunAddLoggerDialog(settings);
  };
  device_factory.process_datalog_settings = &mv::LoggerFamilyPlug::ProcessDatalogSettings;
  mv::SettingsDeviceTables device_tables(&settings_document, &device_factory);
  mv::AddDeviceCommands add_device(
      &device_tables, [&] { document.SetDocumentChanged(true); },
      [&] { form.RefreshContents(); });
  window.SetCommands(
      &commands, &add_device,
      mv::WindowHooks{
          [&] {
            (void)mv::SpawnProgram(state.program_folder + "/hintdesk", {form.this_app()});
          },
          [&] { return settings_document.ManualLogActive(); },
          state.program_folder + "/doc/user_guide.md"});
  const mv::AppDialogContext dialog_context{&state, &settings_document, &hub, &form, prompter,
                                            &logging};
  logging.SetWindow(mv::LoggingWindow{
      .panels = &window,
      .pump = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
      .experiment_name_dialog =
          [&](mv::clsSettings& named) {
            return !state.embedded() && mv::ShowExperimentName(&window, dialog_context, named);
          },
      .set_graphics_titles = [&](const std::string& name) { form.SetGraphicsTitles(name); }});
  window.SetDialogContext(dialog_context);
  // The loggers' windows open over the main window; their retrieval asks
  // for the name (and, when the device lost it, the start time) of the data.
  loggers.SetOwner(&window);
  loggers.services().store_log_start_marker = [&](int32_t rule, int64_t time) {
    logging.StoreLogStartMarker(rule, time);
  };
  loggers.services().store_log_stop_marker = [&](int32_t rule, int64_t time,
                                                 const std::string& name) {
    logging.StoreLogStopMarker(rule, time, name);
  };
  loggers.services().ask_log_start = [&](mv::LogStartRequest* request) {
    const mv::DialogText text = [&](int id, const std::string& fallback) {
      return mv::StartText(state, id, fallback);
    };
    mv::LogStartTime logic(mv::LogStartTime::Services{&state.locale, &mv::SystemClock::Instance(),
                                                      prompter, state.embedded(), product, text});
    logic.log_name = request->name;
    logic.msec_min_time = request->min_time;
    mv::AskLogStartTime(&window, &logic, request->ask_time, text);
    if (!logic.valid) return false;
    request->name = logic.log_name;
    request->time = logic.msec_time;
    return true;
  };
  window.Attach(&form, state.lang_offset());

  const int16_t shown = mv::ShownWindowState(state.start);
  if (shown == mv::kStartWindowMinimized) {
    window.showMinimized();
  } else if (shown == mv::kStartWindowMaximized) {
    window.showMaximized();
  } else {
    window.show();
  }

  // Automation clients reach the program through Tessavo.Connector for as
  // long as the window is open, and until the last one lets go after that.
  mv::Connector connector(&window, &settings_document, &logging, &manual_logging);
  mv::AutomationServer automation(&connector);
  if (std::string why; !automation.Start(&why)) {
    std::fprintf(stderr, "tessavo: automation clients cannot reach the program: %s\n",
                 why.c_str());
  }
  QApplication::setQuitOnLastWindowClosed(false);
  QTimer quit_check;
  QObject::connect(&quit_check, &QTimer::timeout, [&] {
    if (!window.isHidden()) return;
    connector.WindowClosed();
    automation.WindowClosed();
    if (automation.ShouldQuit()) QApplication::quit();
  });
  quit_check.start(100);

  (void)mv::StartTipViewer(state, form.this_app(), settings, mv::SpawnProgram);

  if (!state.start.start_file.empty()) {
    (void)form.LoadFile(state.start.start_file, false);
  } else if (!state.embedded()) {
    // Without a file named, the user chooses what to open.
    std::vector<std::string> recent;
    for (int k = 1; k <= mv::kMruEntries; ++k) {
      if (!form.recent_files().Entry(k).empty()) recent.push_back(form.recent_files().Entry(k));
    }
    const std::string choice = mv::ChooseProject(
        &window, recent,
        [&](int id, const std::string& fallback) { return mv::StartText(state, id, fallback); });
    (void)form.LoadFile(choice, true);
  }

  const int result = app.exec();
  // Clients still calling find the window gone.
  connector.WindowClosed();
  logging.SetWindow(mv::LoggingWindow{});
  window_owner.reset();
  settings_document.SetHost(nullptr);
  settings_document.SetServer(nullptr);
  logging.SetServer(nullptr);
  manual_logging.SetServer(nullptr);
  program.settings = nullptr;
  return result;
}
