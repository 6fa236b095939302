#ifndef MV_APP_MAIN_WINDOW_QT_PROMPTER_H_
#define MV_APP_MAIN_WINDOW_QT_PROMPTER_H_

#include <QString>

#include "app/shell/prompter.h"

class QWidget;

namespace mv {

// Questions as real message boxes and file dialogs owned by the main window.
class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(QWidget* owner) : owner_(owner) {}
  Answer Ask(const Question& question) override;
  std::string ChooseFile(const FileQuestion& question) override;

  // "Text (*.x)|*.x|All Files (*.*)|*.*" as a Qt name filter list.
  static QString NameFilters(const std::string& filter);

 private:
  QWidget* owner_;
};

}  // namespace mv

#endif  // MV_APP_MAIN_WINDOW_QT_PROMPTER_H_
