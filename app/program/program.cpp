/*
 * Joins the document, the main form, the window, logging, the server connection and automation
 * into one running program. The constructor wires them with callbacks that capture the program or
 * its window; Run then shows the window, starts automation, opens a file and turns the event loop.
 * When the server connection comes or goes, ConnectionChanged swaps the server objects that the
 * document and its logging share. Close takes the wiring apart in a fixed order, because the
 * device families and the program context are reached through global accessors and would otherwise
 * keep callbacks into objects that are gone.
 */
#include "app/program/program.h"

#include <QApplication>
#include <QMetaObject>

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/busnet/qt/dlg_retrieve_gantner_settings_progress.h"
#include "app/devices/busnet/qt/module_property_window.h"
#include "app/devices/busnet/qt/nodrex_property_window.h"
#include "app/devices/measuring_system/measuring_system_family.h"
#include "app/dialogs/dlg_project_selection.h"
#include "app/dialogs/logging_windows.h"
#include "app/dialogs/small_dialogs.h"
#include "app/dialogs/vchannel_windows.h"
#include "app/program/program_families.h"
#include "app/program/program_views.h"
#include "app/shell/log_start_time.h"
#include "app/shell/start_up.h"
#include "common/qt/quit_on_signals.h"
#include "common/string_table.h"
#include "controls/core/property_frame_opener.h"
#include "controls/core/qt/property_frame.h"
#include "controls/measuring_system/qt/tr5120_pages.h"
#include "interfaces/data_share_methods.h"

namespace mv {
namespace {

constexpr int32_t kComponentMissingId = 1502;

// Runs while the document is being constructed, so `loggers` and `window` must exist by then; the
// member order in the class sees to that.
DocumentServices ProgramDocumentServices(LoggerFamilyPlug* loggers, QWidget* window,
                                         bool embedded) {
  DocumentServices services;
  PlugDeviceFamilies(&services.families);
  loggers->Plug(&services.families);
  PlugLoggingWindows(&services, window);
  // Started by a client, the program asks nothing: a rosette is added as
  // proposed.
  if (!embedded) PlugVirtualChannelWindows(&services, window);
  return services;
}

}  // namespace

// Copies the start state into the program-wide context. It is a member placed before the document,
// so the language, edition and folder are there when the document is made.
StartContext::StartContext(const StartState& state) {
  DocumentContext& program = Program();
  program.lang_offset = state.lang_offset();
  program.language_id = state.language_id;
  program.embedded = state.embedded();
  program.locale = state.locale;
  program.edition = state.edition;
  program.app_path = state.program_folder;
}

// Only the document pointer is cleared; the other fields keep their values. Close clears the same
// pointer earlier, while the document still exists.
StartContext::~StartContext() { Program().settings = nullptr; }

// Members are initialized in the order of the class declaration, and each takes pointers to
// earlier ones, so moving a member can hand out a pointer to something not yet made. The prompter
// is chosen once: a program started by a client gets the silent one for its whole run.
TessavoProgram::TessavoProgram(StartState& state, Registry* registry, UserSettings* settings)
    : state_(state),
      language_(&state),
      registry_(registry),
      settings_(settings),
      product_(ProductName(state)),
      window_(std::make_unique<FrmMain>()),
      dialogs_(window_.get()),
      prompter_(state.embedded() ? static_cast<Prompter*>(&silent_) : &dialogs_),
      context_(state),
      document_(ProgramDocumentServices(&loggers_, window_.get(), state.embedded())),
      logging_(document_, SystemClock::Instance()),
      manual_logging_(&document_, &logging_, nullptr),
      shell_document_(&document_, &logging_),
      form_(MainFormServices{
          &state_, &shell_document_, prompter_, settings_, &hub_, window_.get(),
          [this](const std::string& type_name) { return window_->CreateView(type_name); },
          [this] { keep_awake_.Renew(); },
          [this](bool connected) { ConnectionChanged(connected); },
          [this] { return logging_.WaitingForLoggers(); }}),
      host_(&form_, prompter_),
      menu_document_(&document_, DocumentLoggingDialogs(&logging_, &manual_logging_)),
      commands_(MenuCommandServices{&form_, &shell_document_, &menu_document_, &hub_, prompter_,
                                    registry_, window_.get(),
                                    [this](int32_t language_id, int32_t lang_offset) {
                                      language_.Switch(language_id, lang_offset);
                                    }}),
      event_log_({[this](int id) {
                    // String ids are shifted by the current language offset, read at each event so
                    // that a language switch takes effect. An id without a string gives an empty
                    // text.
                    const std::optional<std::string_view> text =
                        LoadResString(id + commands_.lang_offset());
                    return std::string(text.value_or(""));
                  },
                  [this](int32_t channel_id) { return hub_.ChannelName(channel_id); },
                  [this](const std::string& line) { shell_document_.StoreInLog(line); },
                  [this] { form_.UpdateLogGroupStatus(); }}),
      device_tables_(&document_),
      add_device_(
          &device_tables_, [this] { shell_document_.SetDocumentChanged(true); },
          [this] { form_.RefreshContents(); }),
      dialog_context_{&state_, &document_, &hub_, &form_, prompter_, &logging_},
      busy_window_(window_.get()),
      busnet_poll_(&BusnetFamily::Program().simulation(), 100),
      connector_(window_.get(), &document_, &logging_, &manual_logging_),
      automation_(&connector_) {
  keep_awake_.Renew();
  PlugViews(&views_);
  window_->SetViews(&views_);
  // Events are queued to the window instead of run where they arrive, so the event log touches the
  // form and the document on the window's thread.
  hub_.SetEventLog(&event_log_, [window = window_.get()](std::function<void()> task) {
    QMetaObject::invokeMethod(window, std::move(task), Qt::QueuedConnection);
  });
  // The document and its host need each other: the host is built on the form, and the form on the
  // document. The document is therefore made without a host and gets it here.
  document_.SetHost(&host_);
  window_->SetCommands(
      &commands_, &add_device_,
      WindowHooks{[this] {
                    (void)SpawnProgram(state_.program_folder + "/hintdesk", {form_.this_app()});
                  },
                  [this] { return document_.ManualLogActive(); },
                  state_.program_folder + "/doc/user_guide.md"});
  // While logging waits, the pump handles repaints and timers but leaves out user input, so no
  // second command can start in the middle of the wait.
  logging_.SetWindow(LoggingWindow{
      .panels = window_.get(),
      .pump = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
      .experiment_name_dialog =
          [this](clsSettings& named) {
            // Started by a client, the program opens no dialog here and the answer is false.
            return !state_.embedded() && ShowExperimentName(window_.get(), dialog_context_, named);
          },
      .set_graphics_titles = [this](const std::string& name) { form_.SetGraphicsTitles(name); }});
  window_->SetDialogContext(dialog_context_);
  ConnectLoggers();
  PlugBusnetServices();
  MeasuringSystemFamily::Program().SetDocument(&document_);
  // Controls open their property frames over the main window, in the
  // program's language.
  RegisterTr5120PropertyPages();
  // The language is read when a frame opens, not captured now. Close removes the opener before the
  // window it points to is destroyed.
  SetPropertyFrameOpener([window = window_.get()](
                             const std::string& caption,
                             const std::vector<std::shared_ptr<ControlObject>>& objects) {
    return ShowPropertyFrame(window, QString::fromStdString(caption), objects,
                             Program().language_id);
  });
  // The bus is polled every 100 ms from the event loop, so it moves on this thread and stands
  // still when the loop does. Close stops the timer.
  QObject::connect(&modular_bus_poll_, &QTimer::timeout,
                   [] { MeasuringSystemFamily::Program().bus().Poll(); });
  modular_bus_poll_.start(100);
  // The channel-settings file dialog (string 1083); saving asks itself
  // before it replaces a file.
  Program().choose_settings_file = [this](bool for_saving) {
    // One question serves both directions: for saving, `open` is false, otherwise true.
    FileQuestion question;
    question.filter = DocumentText(1083);
    question.open = !for_saving;
    question.confirm_overwrite = false;
    return prompter_->ChooseFile(question);
  };
  host_.SetBusscanProgress([this](const std::vector<GantnerFamilyDevice*>& devices) {
    ShowRetrieveProgress(window_.get(), devices);
  });
}

// The family is reached through a global accessor and keeps these callbacks, most of which capture
// this program. Close replaces them with empty ones before it destroys the window.
void TessavoProgram::PlugBusnetServices() {
  BusnetFamily::Program().SetNodrexWindow(MakeNodrexPropertyWindow(window_.get()));
  BusnetFamily::Program().SetModuleWindow(MakeModulePropertyWindow(window_.get()));
  BusnetFamily::Program().SetServices(BusnetServices{
      .refresh_contents = [this] { form_.RefreshContents(); },
      .refresh_connection = [this] { form_.RefreshConnection(); },
      .update_values = [this](int32_t id) { form_.UpdateValues(id); },
      .store_in_log = [this](const std::string& line) { shell_document_.StoreInLog(line); },
      .set_main_window_busy = [this](bool busy) { busy_window_.Set(busy); },
      .set_channel_description =
          [this](int32_t id, const std::string& text) {
            // Without a server source there is nothing to tell the description to, and the call is
            // dropped silently.
            if (hub_.source() == nullptr) return;
            ArgumentList args = {{Variant(id), false}, {Variant(text), false}};
            (void)hub_.source()->Invoke(kDispSetChannelDescription, args);
          },
      .make_unique_name =
          [this](const std::string& name) { return document_.MakeUniqueName(name); },
      .mark_document_changed = [this] { shell_document_.SetDocumentChanged(true); },
      .show_message =
          [this](const std::string& text) {
            prompter_->Ask(Question{text, product_, Buttons::kOk, BoxIcon::kNone, Answer::kOk});
          },
      .post =
          [window = window_.get()](std::function<void()> task) {
            // The task runs later on the window's thread, not inside this call, so the poster must
            // not count on its effect yet.
            QMetaObject::invokeMethod(window, std::move(task), Qt::QueuedConnection);
          }});
}

void TessavoProgram::ConnectLoggers() {
  // A reference to the services held by `loggers_`, so the assignments below take effect in place.
  LoggerServices& services = loggers_.services();
  services.document = &document_;
  loggers_.SetOwner(window_.get());
  services.store_log_start_marker = [this](int32_t rule, int64_t time) {
    logging_.StoreLogStartMarker(rule, time);
  };
  services.store_log_stop_marker = [this](int32_t rule, int64_t time, const std::string& name) {
    logging_.StoreLogStopMarker(rule, time, name);
  };
  // The name of the retrieved data and, when the device lost it, its start.
  services.ask_log_start = [this](LogStartRequest* request) {
    const DialogText text = [this](int id, const std::string& fallback) {
      return StartText(state_, id, fallback);
    };
    // The request is both input and output: its name and earliest time go into the logic, the
    // dialog works on the logic, and the results are copied back.
    LogStartTime logic(LogStartTime::Services{&state_.locale, &SystemClock::Instance(), prompter_,
                                              state_.embedded(), product_, text});
    logic.log_name = request->name;
    logic.msec_min_time = request->min_time;
    AskLogStartTime(window_.get(), &logic, request->ask_time, text);
    // Without a valid answer the request stays as it was, and false tells the caller so.
    if (!logic.valid) return false;
    request->name = logic.log_name;
    request->time = logic.msec_time;
    return true;
  };
}

TessavoProgram::~TessavoProgram() { Close(); }

// The order matters: the context gets the document before the form is attached, and the window is
// shown before automation starts, because the quit check there takes a hidden window for a closed
// one.
int TessavoProgram::Run() {
  // A component the document needs that cannot be made ends the program
  // here, with a message.
  if (document_.CleanupFailed()) {
    prompter_->Ask(Question{DocumentTextWith(kComponentMissingId,
                                             "A component of |1 could not be created.", product_),
                            product_,
                            Buttons::kOk, BoxIcon::kCritical, Answer::kOk});
    // Written in addition to the message box, so the reason also shows where the silent prompter
    // is in use.
    std::fprintf(stderr, "tessavo: a component of the configuration could not be created\n");
    return 1;
  }
  Program().settings = &document_;
  window_->Attach(&form_, state_.lang_offset());
  ShowWindow();
  StartAutomation();
  (void)StartTipViewer(state_, form_.this_app(), *settings_, SpawnProgram);
  OpenStartFile();
  // A signal that came while the start-up dialog was open ends the program
  // here as it would have ended its event loop.
  const int result = QuitOnSignals::Requested() ? 0 : QApplication::exec();
  // Closing here destroys the window right after the event loop ends; the destructor's call then
  // finds `closed_` set and does nothing.
  Close();
  return result;
}

// Callbacks into the window go first, then the window, then the document's links to host and
// server. Each user is given null before the object it points to is destroyed. `document_server_`
// is not reset here, but as a later member it is destroyed before the document, so the document
// must have let go of it by then.
void TessavoProgram::Close() {
  if (closed_) return;
  closed_ = true;
  // Clients still calling find the window gone.
  connector_.WindowClosed();
  logging_.SetWindow(LoggingWindow{});
  BusnetFamily::Program().SetServices({});
  BusnetFamily::Program().SetNodrexWindow({});
  BusnetFamily::Program().SetModuleWindow({});
  modular_bus_poll_.stop();
  Program().choose_settings_file = nullptr;
  SetPropertyFrameOpener({});
  // Done while the window still exists, since the busy state acts on it.
  busy_window_.Set(false);
  // The host is still set at this point, so the document can reach it while the window unloads the
  // form.
  window_.reset();
  document_.SetHost(nullptr);
  document_.SetVirtualChannelSink(nullptr);
  vchannels_.reset();
  document_.SetServer(nullptr);
  document_.SetArchiveReader(nullptr);
  archive_reader_.reset();
  logging_.SetServer(nullptr);
  manual_logging_.SetServer(nullptr);
  Program().settings = nullptr;
}

// Starts by dropping the old connection in both cases, so a second `true` without a `false`
// between leaves no object of the earlier one in use. Users are set to null first and the objects
// destroyed after that.
void TessavoProgram::ConnectionChanged(bool connected) {
  document_.SetServer(nullptr);
  logging_.SetServer(nullptr);
  manual_logging_.SetServer(nullptr);
  document_.SetVirtualChannelSink(nullptr);
  vchannels_.reset();
  document_server_.reset();
  document_.SetArchiveReader(nullptr);
  archive_reader_.reset();
  loggers_.SetServer(nullptr, 0);
  // Both conditions are needed: a connection reported without a source leaves the document and the
  // loggers without a server.
  if (connected && hub_.source() != nullptr) {
    Program().source_id = hub_.source_id();
    loggers_.SetServer(hub_.source(), hub_.source_id());
    // The document, its logging and manual logging share this one client, so all three must be
    // cleared before it is replaced.
    document_server_ = std::make_unique<DataShareClient>(hub_.source());
    document_.SetServer(document_server_.get());
    logging_.SetServer(document_server_.get());
    manual_logging_.SetServer(document_server_.get());
    std::string why;
    archive_reader_ = ArchiveRequestClient::Connect(&why);
    // A failed connection costs only its own feature. The null pointer is passed on below, and the
    // document works without extraction; the virtual channels are handled the same way.
    if (archive_reader_ == nullptr) {
      std::fprintf(stderr, "tessavo: archives cannot be extracted: %s\n", why.c_str());
    }
    document_.SetArchiveReader(archive_reader_.get());
    vchannels_ = VChannelsServerSink::Connect(&why);
    if (vchannels_ == nullptr) {
      std::fprintf(stderr, "tessavo: the virtual channels cannot be calculated: %s\n",
                   why.c_str());
    }
    document_.SetVirtualChannelSink(vchannels_.get());
  }
  // Called for a lost connection too, so that the family learns of both changes; the same holds
  // for the measuring systems.
  if (std::string why; !BusnetFamily::Program().ConnectPublisher(connected, &why)) {
    std::fprintf(stderr, "tessavo: the bus networks cannot publish their values: %s\n",
                 why.c_str());
  }
  if (std::string why; !MeasuringSystemFamily::Program().ConnectPublisher(connected, &why)) {
    std::fprintf(stderr, "tessavo: the measuring systems cannot publish their values: %s\n",
                 why.c_str());
  }
}

// A start state other than minimized or maximized shows the window at its normal size.
void TessavoProgram::ShowWindow() {
  const int16_t shown = ShownWindowState(state_.start);
  if (shown == kStartWindowMinimized) {
    window_->showMinimized();
  } else if (shown == kStartWindowMaximized) {
    window_->showMaximized();
  } else {
    window_->show();
  }
}

void TessavoProgram::StartAutomation() {
  // A failure is reported and the program goes on. The quit check below is still needed then, as
  // it becomes the way the program ends after its window closes.
  if (std::string why; !automation_.Start(&why)) {
    std::fprintf(stderr, "tessavo: automation clients cannot reach the program: %s\n",
                 why.c_str());
  }
  // Closing the window must not end the program while a client still holds an object, so Qt's own
  // rule is switched off and the timer decides.
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(&quit_check_, &QTimer::timeout, [this] {
    // A minimized window does not count as hidden, so it keeps the program running.
    if (!window_->isHidden()) return;
    connector_.WindowClosed();
    // Repeated on each tick while clients remain. With one client object left, the window's lock
    // goes at the first tick and the later ticks wait for the count to reach zero.
    automation_.WindowClosed();
    if (automation_.ShouldQuit()) QApplication::quit();
  });
  // The timer is declared after `automation_` and so is destroyed before it. That matters because
  // the automation destructor processes events, and a tick then would use a window that is already
  // gone.
  quit_check_.start(100);
}

void TessavoProgram::OpenStartFile() {
  // A named file is opened without asking, also when a client started the program.
  if (!state_.start.start_file.empty()) {
    (void)form_.LoadFile(state_.start.start_file, false);
    return;
  }
  // A client start without a file opens nothing and shows no dialog; the client can go on from
  // there.
  if (state_.embedded()) return;
  // Without a file named, the user chooses what to open.
  std::vector<std::string> recent;
  // Entries count from 1, and empty ones are left out: with entries 1 and 3 filled, the dialog
  // gets a list of two.
  for (int k = 1; k <= kMruEntries; ++k) {
    if (!form_.recent_files().Entry(k).empty()) recent.push_back(form_.recent_files().Entry(k));
  }
  const std::string choice = ChooseProject(
      window_.get(), recent,
      [this](int id, const std::string& fallback) { return StartText(state_, id, fallback); });
  (void)form_.LoadFile(choice, true);
}

}  // namespace mv
