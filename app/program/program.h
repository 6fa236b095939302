#ifndef MV_APP_PROGRAM_PROGRAM_H_
#define MV_APP_PROGRAM_PROGRAM_H_

#include <QTimer>

#include <memory>
#include <string>

#include "app/devices/busnet/qt/busnet_poll_timer.h"
#include "app/devices/busnet/qt/busy_main_window.h"
#include "app/devices/logger/qt/logger_family_plug.h"
#include "app/document/archive_request_client.h"
#include "app/document/connector.h"
#include "app/document/data_share_client.h"
#include "app/document/document_context.h"
#include "app/document/logging_control.h"
#include "app/document/manual_logging.h"
#include "app/document/settings.h"
#include "app/document_adapters/main_form_host.h"
#include "app/document_adapters/settings_device_tables.h"
#include "app/document_adapters/settings_document.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/app_dialogs.h"
#include "app/main_window/frm_main.h"
#include "app/main_window/qt_prompter.h"
#include "app/main_window/view_registry.h"
#include "app/program/automation.h"
#include "app/program/keep_awake.h"
#include "app/program/program_language.h"
#include "app/shell/add_device.h"
#include "app/shell/data_hub.h"
#include "app/shell/main_form.h"
#include "app/shell/menu_commands.h"
#include "app/shell/server_events.h"
#include "app/shell/start_state.h"
#include "controls/vchannel/vchannels_server_sink.h"
#include "platform/registry.h"
#include "platform/user_settings.h"

namespace mv {

// What the document model reads of the start (the program's
// DocumentContext), set while this object lives.
class StartContext {
 public:
  explicit StartContext(const StartState& state);
  ~StartContext();
  StartContext(const StartContext&) = delete;
  StartContext& operator=(const StartContext&) = delete;
};

// The program tessavo, composed: every object of the running program as a
// member, in the order in which each one needs the ones before it, so each
// is made after what it points to and destroyed (in reverse) before it. The
// device families and the views plug in here. Make it after the
// QApplication, and run it once.
class TessavoProgram {
 public:
  // `state`, `registry` and `settings` are not owned and outlive the
  // program; the language switch changes the language of `state`.
  TessavoProgram(StartState& state, Registry* registry, UserSettings* settings);
  // Closes the window first (see Close), then every member in reverse.
  ~TessavoProgram();
  TessavoProgram(const TessavoProgram&) = delete;
  TessavoProgram& operator=(const TessavoProgram&) = delete;

  // Shows the window, offers automation, opens the start file (or lets the
  // user choose one) and runs the event loop. The program's exit code; 1
  // when the document could not be made (the user was told).
  int Run();

 private:
  // The window goes before the logic it shows: it unloads the form when
  // it closes. Then the document lets go of the window and the server.
  void Close();
  // The server connection of an open configuration came (true) or went.
  void ConnectionChanged(bool connected);
  // What the bus-network family's devices need of the program.
  void PlugBusnetServices();
  // The loggers' windows and markers go through the main window and the
  // document's logging.
  void ConnectLoggers();
  void ShowWindow();
  void StartAutomation();
  void OpenStartFile();

  StartState& state_;
  // The interface language; Qt's own texts follow it from the start.
  ProgramLanguage language_;
  Registry* registry_;
  UserSettings* settings_;
  const std::string product_;
  // Asked for at start and renewed by the window every 500 ms.
  KeepAwake keep_awake_;
  // The makers of the view kinds (PlugViews), which the window uses.
  ViewRegistry views_;
  std::unique_ptr<FrmMain> window_;
  QtPrompter dialogs_;
  SilentPrompter silent_;
  Prompter* const prompter_;
  StartContext context_;
  // The device families with a state of their own in the program; the
  // document's devices are made over them, so they outlive it.
  LoggerFamilyPlug loggers_;
  // The one configuration document.
  clsSettings document_;
  // Its logging (status log, manual.log markers, log-group panels, the
  // wait for loggers) and manual logging over it.
  LoggingControl logging_;
  ManualLogging manual_logging_;
  SettingsDocument shell_document_;
  // The server connection: the document reaches the server through the
  // program's source object while a configuration is open.
  RpcDataHub hub_;
  std::unique_ptr<DataShareClient> document_server_;
  std::unique_ptr<ArchiveRequestClient> archive_reader_;  // the extraction's own server object
  // The document's virtual channels are calculated by the server's
  // virtual-channel object while a configuration is open.
  std::unique_ptr<VChannelsServerSink> vchannels_;
  MainForm form_;
  MainFormHost host_;
  SettingsMenuDocument menu_document_;
  MenuCommands commands_;
  // The server's status and trips events, run on the window's thread.
  ServerEventLog event_log_;
  SettingsDeviceTables device_tables_;
  AddDeviceCommands add_device_;
  AppDialogContext dialog_context_;
  // The bus-network family's hardware moves on the window's thread; its
  // controls disable the window while they work.
  BusyMainWindow busy_window_;
  BusnetPollTimer busnet_poll_;
  // The measuring systems' simulated bus moves on the window's thread too.
  QTimer modular_bus_poll_;
  // Automation clients reach the program through Tessavo.Connector for as
  // long as the window is open, and until the last one lets go after that.
  Connector connector_;
  AutomationServer automation_;
  QTimer quit_check_;
  bool closed_ = false;
};

}  // namespace mv

#endif  // MV_APP_PROGRAM_PROGRAM_H_
