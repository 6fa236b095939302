#ifndef MV_APP_MAIN_WINDOW_APP_DIALOGS_H_
#define MV_APP_MAIN_WINDOW_APP_DIALOGS_H_

#include <string>

class QPrinter;
class QWidget;

namespace mv {

class clsSettings;
class DataHub;
class LoggingControl;
class MainForm;
class Prompter;
struct StartState;

// What the main window's menu commands give the dialogs. None is owned;
// all outlive the call.
struct AppDialogContext {
  const StartState* state = nullptr;
  clsSettings* document = nullptr;
  DataHub* hub = nullptr;
  MainForm* form = nullptr;
  Prompter* prompter = nullptr;
  // The document's logging: archive extraction of a retrieved range.
  LoggingControl* logging = nullptr;
};

// Logging > Retrieve Manual Log...: a new retrieval dialog, modal over
// `owner`, over the document's manual log file and activity logs; archive
// extraction opens the logging's extraction dialog for the range.
void ShowRetrieveManualLog(QWidget* owner, const AppDialogContext& context);

// Logging > Manual Log Name (and a start that asks for the name): the log
// name dialog, modal over `owner`, over the names and options of `document`;
// true when the user pressed OK. Both options are kept on Cancel too.
bool ShowExperimentName(QWidget* owner, const AppDialogContext& context, clsSettings& document);

// Help > Network Status: a new network-status dialog, modal; an empty list
// while no configuration is open.
void ShowNetworkStatus(QWidget* owner, const AppDialogContext& context);

// Help > About: the about window, modal.
void ShowAbout(QWidget* owner, const AppDialogContext& context);

// File > Print and Edit > Copy for the active view (see print_capture.h);
// with no printer installed the page goes to "<product>.pdf" in the home
// folder.
void PrintActiveView(QWidget* owner, const AppDialogContext& context);
void CopyActiveView(const AppDialogContext& context);

}  // namespace mv

#endif  // MV_APP_MAIN_WINDOW_APP_DIALOGS_H_
