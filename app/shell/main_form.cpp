/*
 * Runs the life of the one open configuration: preparing, loading, saving and closing it, along
 * with its views and the server connection. Opening goes through PrepareDocument, which closes the
 * old document, creates the first views and connects the hub before anything is loaded.
 * CloseDocument asks its questions first and only then tears down; it returns nothing, so callers
 * test document_open_ afterwards to learn whether the close was refused. Tick drives the periodic
 * work, from repainting to watching the server.
 */
#include "app/shell/main_form.h"

#include <algorithm>

namespace mv {
namespace {

// Message ids of the document commands.
constexpr int kSaveQuestionId = 1157;
constexpr int kSaveQuestionTitleId = 1158;
constexpr int kStopLoggingQuestionId = 1264;
constexpr int kStopLoggingTitleId = 1265;
constexpr int kMissingComponentsTitleId = 1272;
constexpr int kMissingComponentsId = 1273;
constexpr int kSaveAsTitleId = 1125;
constexpr int kOpenTitleId = 1126;
constexpr int kServerLostId = 1360;
constexpr int kServerBackId = 1361;
constexpr int kDataShareErrorId = 1494;
constexpr int kBufferedDataQuestionId = 1500;

constexpr char kBufferedDataQuestion[] =
    "Buffered data from the Corvalo 2600 is waiting for retrieval. Do you want to retrieve this "
    "data? If you select 'no', the data will be lost forever!";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that itself contains the
  // searched text is not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

// Cuts up to the first colon, then up to the last slash of either kind: "C:\data\run.cfg" and
// "C:run.cfg" both give "run.cfg". An empty path gives an empty name.
std::string DocumentTitleName(const std::string& path) {
  std::string name = path;
  if (const size_t colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
  if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  return name;
}

// The services are moved into the member first, so the initializers after it read services_ and
// not the emptied parameter. The hooks capture this, so the form must stay at one address.
MainForm::MainForm(MainFormServices services)
    : services_(std::move(services)),
      this_app_(ProductName(*services_.state)),
      recent_files_(services_.settings, this_app_),
      views_(ViewManager::Hooks{
          services_.create_view,
          [this] {
            if (services_.document != nullptr) services_.document->SetDocumentChanged(true);
          },
          [this] { ReportMissingComponents(); },
          [this] { CheckCloseDocument(); },
      }) {}

std::string MainForm::Text(int id, const std::string& fallback) const {
  return StartText(state(), id, fallback);
}

// Puts the form into its state without a document and returns the stored placement for the caller
// to apply.
WindowPlacement MainForm::Load() {
  auto_close_allowed_ = false;
  this_app_ = ProductName(state());
  EnableMenus(false);
  if (services_.document != nullptr) services_.document->SetDocumentChanged(false);
  SetDocumentTitle("");
  const WindowPlacement placement = ReadWindowPlacement(*services_.settings, this_app_);
  SetDocumentTitle("");
  recent_files_.Load();
  services_.surface->ShowRecentFiles(recent_files_);
  return placement;
}

// Only decides whether the window may close; the teardown is left to Unload. The manual log period
// ends last, when no answer can cancel the close any more.
bool MainForm::QueryUnload() {
  if (!CanCloseDocument()) return false;
  if (!auto_close_allowed_) {
    if (!AskStopLoggerLogging()) return false;
    if (CheckSaveChanges() == Answer::kCancel) return false;
  }
  EndManualLogPeriod();
  return true;
}

void MainForm::Unload(const WindowPlacement& placement) {
  (void)SaveWindowPlacement(*services_.settings, this_app_, placement);
  // Set before the views close and never cleared here, so that a view closing now or later does
  // not start CheckCloseDocument's questions.
  unloaded_ = true;
  CloseViewsSilently();
  EnableMenus(false);
  if (services_.document != nullptr) services_.document->Cleanup();
  Disconnect();
}

// The flag and the menus change together here. The rest of the form reads the flag to know whether
// a document is open.
void MainForm::EnableMenus(bool open) {
  document_open_ = open;
  services_.surface->ShowDocumentMenus(open);
}

void MainForm::SetDocumentTitle(const std::string& path) {
  // An empty path makes the next SaveDocument ask for a file name, and the caption then shows the
  // program name alone.
  document_file_ = path;
  const std::string name = DocumentTitleName(path);
  caption_ = name.empty() ? this_app_ : this_app_ + " - " + name;
  services_.surface->SetCaption(caption_);
}

void MainForm::UpdateFileMenu(const std::string& path) {
  recent_files_.Update(path);
  services_.surface->ShowRecentFiles(recent_files_);
}

bool MainForm::LoadFile(const std::string& file, bool ask_questions) {
  if (file.empty() || WaitingForLoggers()) return false;
  // The prefix asks for the open dialog instead of a load, and the rest is its initial path:
  // "~~~C:\data" starts it at "C:\data". The dialog calls LoadFile again with the chosen file.
  if (file.size() >= 3 && file.compare(0, 3, "~~~") == 0) return ShowOpenDialog(file.substr(3));
  if (file == "@@@") {
    FileNew();
    return true;
  }
  // From here on the previous document is closed, so a load that fails does not bring it back.
  if (PrepareDocument(false) != Prepared::kOk) return false;
  if (!services_.document->LoadConfigurationFromFile(file, ask_questions)) {
    // Nothing of a failed load is the user's work: it is neither offered for
    // saving nor kept as the file to save to, and the title stops naming the
    // file that did not load, even where the close is refused.
    services_.document->SetDocumentChanged(false);
    SetDocumentTitle("");
    CloseDocument();
    return false;
  }
  services_.document->SetDocumentChanged(false);
  SetDocumentTitle(file);
  UpdateFileMenu(file);
  return true;
}

void MainForm::FileNew() {
  if (WaitingForLoggers()) return;
  CloseDocument();
  // Still open means the close was refused or cancelled, and the old document stays as it is.
  if (document_open_) return;
  (void)PrepareDocument(true);
}

// kRefused means the old document is still open; kFailed means that it was closed and no new one
// could be set up.
MainForm::Prepared MainForm::PrepareDocument(bool ask_for_file_name) {
  CloseDocument();
  if (document_open_) return Prepared::kRefused;
  views_.CreateInitialForm(kDeviceTreeView);
  bool component_missing = false;
  views_.CreateInitialForm(kChannelTableView, &component_missing);
  if (component_missing) {
    CloseViewsSilently();
    return Prepared::kFailed;
  }
  std::string error;
  if (!services_.hub->Connect(&error)) {
    // The hub's error follows the text, as in "Error on DataShare (frmMain): " and then the code
    // and its message. It goes to the log even when no message box is shown.
    const std::string failure =
        ReplaceAll(Text(kDataShareErrorId, "Error on DataShare (|1): "), "|1", "frmMain") + error;
    if (!state().embedded()) {
      services_.prompter->Ask(Question{failure, this_app_,
                                       Buttons::kOk, BoxIcon::kCritical, Answer::kOk});
    }
    // Without the server no configuration can work: give the preparation up
    // and leave the program running without a document.
    services_.document->StoreInLog(failure);
    CloseViewsSilently();
    services_.document->Cleanup();
    // A failed Connect can leave one of its objects behind; this releases it.
    Disconnect();
    return Prepared::kFailed;
  }
  // Logged only when WatchServerConnection reported a loss before, so an ordinary first connection
  // writes nothing.
  if (server_gone_) {
    server_gone_ = false;
    StoreInLog(Text(kServerBackId, "The connection to the data-sharing server is back"));
  }
  if (services_.connection_changed) services_.connection_changed(true);
  EnableMenus(true);
  services_.document->SetDocumentChanged(false);
  SetDocumentTitle("");
  UpdateLogGroupStatus();
  // A new document needs a file: cancelling the dialog, or a failed write, closes it again.
  if (ask_for_file_name && !ShowSaveAsDialog()) CloseDocument();
  return Prepared::kOk;
}

bool MainForm::ShowOpenDialog(const std::string& initial_path) {
  if (WaitingForLoggers()) return false;
  // The current document closes before the dialog appears, so cancelling the file choice leaves
  // the program without one.
  CloseDocument();
  if (document_open_) return false;
  const std::string file = services_.prompter->ChooseFile(FileQuestion{
      Text(kOpenTitleId, "Open"), Text(state().edition.file_filter_id, "All Files (*.*)|*.*"),
      initial_path, true});
  if (file.empty()) return false;
  (void)LoadFile(file, true);
  // True means that a file was chosen, not that it loaded.
  return true;
}

bool MainForm::ShowSaveAsDialog() {
  if (!HasVisibleView()) return false;
  const std::string file = services_.prompter->ChooseFile(FileQuestion{
      Text(kSaveAsTitleId, "Save As"), Text(state().edition.file_filter_id, "All Files (*.*)|*.*"),
      "", false});
  if (file.empty()) return false;
  // The title, the file to save to and the recent list change only after the file has been
  // written.
  if (!services_.document->StoreConfigurationToFile(file)) return false;
  services_.document->SetDocumentChanged(false);
  SetDocumentTitle(file);
  UpdateFileMenu(file);
  return true;
}

bool MainForm::SaveDocument() {
  if (document_file_.empty()) return ShowSaveAsDialog();
  if (!services_.document->StoreConfigurationToFile(document_file_)) return false;
  services_.document->SetDocumentChanged(false);
  SetDocumentTitle(document_file_);
  return true;
}

bool MainForm::WaitingForLoggers() const {
  return services_.waiting_for_loggers && services_.waiting_for_loggers();
}

bool MainForm::CanCloseDocument() const {
  if (WaitingForLoggers()) return false;
  // An open property window blocks the close, and so does a missing document.
  return services_.document != nullptr && !services_.document->HasPropertyWindowsOpen();
}

bool MainForm::AskStopLoggerLogging() {
  ShellDocument* document = services_.document;
  if (document == nullptr || !document->VantrelIsLogging()) return true;
  // Under automation nobody can be asked, so logging is stopped as if the user had chosen Yes. No
  // lets the close go on with the logging ignored; Cancel stops the close.
  Answer answer = Answer::kYes;
  if (!state().embedded()) {
    answer = services_.prompter->Ask(Question{
        Text(kStopLoggingQuestionId, "Stop logging before closing the configuration?"),
        Text(kStopLoggingTitleId, "Still logging"), Buttons::kYesNoCancel, BoxIcon::kQuestion,
        Answer::kYes});
  }
  if (answer == Answer::kCancel) return false;
  if (answer == Answer::kYes) {
    document->VantrelStopLogging();
  } else {
    document->VantrelIgnoreLogging();
  }
  return true;
}

Answer MainForm::CheckSaveChanges() {
  ShellDocument* document = services_.document;
  if (document == nullptr) return Answer::kNo;
  // For an unchanged document Yes just means that the close may go on; nothing is saved.
  Answer answer = Answer::kYes;
  if (document->DocumentChanged() && document_open_) {
    // Under automation this answer stands, so unsaved changes are dropped without a question.
    answer = Answer::kNo;
    if (!state().embedded()) {
      answer = services_.prompter->Ask(Question{
          Text(kSaveQuestionId, "Save changes to current configuration?"),
          Text(kSaveQuestionTitleId, "Save changes?"), Buttons::kYesNoCancel,
          BoxIcon::kQuestion, Answer::kNo});
    }
    // A save that did not happen must not let the changes go.
    if (answer == Answer::kYes && !SaveDocument()) answer = Answer::kCancel;
  }
  // Clears the mark so that a later check in the same close does not ask about the dropped changes
  // again.
  if (answer == Answer::kNo) document->SetDocumentChanged(false);
  return answer;
}

void MainForm::EndManualLogPeriod() {
  ShellDocument* document = services_.document;
  if (document != nullptr && document->LogStartMarked() && !document->ManualLogActive()) {
    document->ManualLogStoreStop();
  }
}

// Every check that can refuse comes before the first change, so a refused close leaves the views,
// the title and the connection alone. The document is cleaned up while the server is still
// connected.
void MainForm::CloseDocument() {
  if (!CanCloseDocument()) return;
  if (!auto_close_allowed_) {
    if (!AskStopLoggerLogging()) return;
    if (CheckSaveChanges() == Answer::kCancel) return;
  }
  EndManualLogPeriod();
  EnableMenus(false);
  CloseViewsSilently();
  SetDocumentTitle("");
  services_.document->Cleanup();
  Disconnect();
  EnableMenus(false);
}

void MainForm::Disconnect() {
  services_.hub->Disconnect();
  if (services_.connection_changed) services_.connection_changed(false);
}

void MainForm::CloseViewsSilently() {
  // Restores the former value instead of false, so a nested call does not end the suppression
  // while an outer one is still closing views.
  const bool was_closing = closing_views_;
  closing_views_ = true;
  views_.SilentCloseAll();
  closing_views_ = was_closing;
}

// A hidden view does not count, as it may only be finishing its work.
bool MainForm::HasVisibleView() const {
  for (const DocumentView* view : views_.views()) {
    if (view->Visible()) return true;
  }
  return false;
}

void MainForm::CheckCloseDocument() {
  // Views closed by a document close or by the window's unload ask nothing.
  if (closing_views_ || unloaded_) return;
  if (HasVisibleView()) return;
  CloseDocument();
  // The close was refused although no view is visible, so the device tree comes back to give the
  // user access to the open document.
  if (document_open_) views_.CreateOrActivateForm(kDeviceTreeView);
}

void MainForm::ReportMissingComponents() {
  const std::string text = ReplaceAll(
      Text(kMissingComponentsId, "|1 needs components that are not installed on this PC."), "|1",
      this_app_);
  services_.prompter->Ask(Question{text, Text(kMissingComponentsTitleId, "Components missing!"),
                                   Buttons::kOk, BoxIcon::kCritical, Answer::kOk});
}

void MainForm::DoRefreshConnection() {
  views_.RefreshConnections();
  services_.surface->UpdateLoggingButtons();
}

void MainForm::CheckBufferedMeasurements() {
  ShellDocument* document = services_.document;
  // The question stays single while it is open: the timer goes on ticking.
  if (document == nullptr || buffered_question_open_) return;
  if (!document->HasTR5120MeasBufferRequestWaiting()) return;
  buffered_question_open_ = true;
  const Answer answer =
      services_.prompter->Ask(Question{Text(kBufferedDataQuestionId, kBufferedDataQuestion),
                                       this_app_, Buttons::kYesNo, BoxIcon::kQuestion,
                                       Answer::kYes});
  buffered_question_open_ = false;
  // The document gets an answer for No as well, so the request does not stay unanswered.
  document->AcknowledgeTR5120MeasBuffer(answer == Answer::kYes);
}

void MainForm::WatchServerConnection() {
  // Reports each loss once: the flag stays set until PrepareDocument connects again.
  if (server_gone_ || !services_.hub->ServerGone()) return;
  server_gone_ = true;
  StoreInLog(Text(kServerLostId, "The connection to the data-sharing server was lost"));
}

void MainForm::UpdateActivityPanel() {
  const std::string text = services_.surface->ActivityText();
  // Only a text starting with '2' blinks; each pass then flips the state and redraws the panel.
  if (text.empty() || text[0] != '2') return;
  activity_blink_ = !activity_blink_;
  services_.surface->RedrawActivityPanel();
}

void MainForm::UpdateLogGroupStatus() {
  DataHub* hub = services_.hub;
  ShellDocument* document = services_.document;
  std::vector<bool> in_use;
  std::vector<bool> active;
  int32_t count = 0;
  if (document == nullptr || !hub->GetLogGroupActivation(&in_use, &active, &count)) return;
  // Limits the count to what both lists hold, since the loop below indexes them: a count of 4 with
  // lists of 3 and 5 becomes 3, and a negative count becomes 0.
  count = std::max<int32_t>(0, std::min<int32_t>(count, static_cast<int32_t>(
                                                            std::min(in_use.size(), active.size()))));
  bool running = false;
  // A group runs only when it is both in use and active.
  for (int32_t i = 0; i < count; ++i) running = running || (in_use[i] && active[i]);
  if (!running) {
    document->SetManualLogActive(false);
    // A lone group left over from a manual log goes.
    if (hub->LogGroupCount() == 1 && hub->LogGroupName(0) == "*TEMP*") {
      hub->RemoveLogGroup(0);
      // The lists were fetched before the removal, so the local copy is corrected for the document
      // call below.
      if (!in_use.empty()) in_use[0] = false;
    }
    services_.surface->UpdateLoggingButtons();
  }
  document->UpdateLogGroupStatus(count, in_use, active, hub->IsArchivingDisabled());
}

// The schedule decides which of these passes run on a given tick. They are matched by position, so
// their order must follow the fields of Passes.
void MainForm::Tick() {
  schedule_.Tick(RefreshSchedule::Passes{
      [this] { UpdateActivityPanel(); },
      [this] { CheckBufferedMeasurements(); },
      [this] {
        if (services_.keep_awake) services_.keep_awake();
        WatchServerConnection();
      },
      [this] { DoRefreshConnection(); },
      [this] { views_.RefreshAllContents(); },
  });
}

}  // namespace mv
