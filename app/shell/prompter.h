#ifndef MV_APP_SHELL_PROMPTER_H_
#define MV_APP_SHELL_PROMPTER_H_

#include <string>

namespace mv {

// Answers of a message box, numbered as the program's callers compare them.
enum class Answer { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

enum class Buttons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class BoxIcon { kNone, kCritical, kQuestion, kExclamation, kInformation };

// One message box: a question or a message (Buttons::kOk).
// `default_answer` is what a start for automation answers without showing
// anything.
struct Question {
  std::string text;
  std::string title;
  Buttons buttons = Buttons::kOk;
  BoxIcon icon = BoxIcon::kNone;
  Answer default_answer = Answer::kOk;
};

// A file dialog. `initial_path` is preset as the file name when not empty.
struct FileQuestion {
  std::string title;
  std::string filter;  // "Text (*.x)|*.x|All Files (*.*)|*.*"
  std::string initial_path;
  bool open = true;    // false: a Save As dialog
  // A Save As dialog asks before it names an existing file; false when the
  // caller asks that itself.
  bool confirm_overwrite = true;
};

// Every question the main program asks the user goes through one object of
// this kind: message boxes and file dialogs. The window program shows real
// dialogs, tests answer from a script, and a start for automation answers
// silently with the defaults.
class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows `question` and returns the button chosen.
  virtual Answer Ask(const Question& question) = 0;
  // Shows a file dialog; the chosen path, or "" when cancelled.
  virtual std::string ChooseFile(const FileQuestion& question) = 0;
};

// Asks nothing: every question takes its default answer and every file
// dialog is cancelled.
class SilentPrompter : public Prompter {
 public:
  Answer Ask(const Question& question) override { return question.default_answer; }
  std::string ChooseFile(const FileQuestion&) override { return ""; }
};

}  // namespace mv

#endif  // MV_APP_SHELL_PROMPTER_H_
