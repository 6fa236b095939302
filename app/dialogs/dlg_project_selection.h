#ifndef MV_APP_DIALOGS_DLG_PROJECT_SELECTION_H_
#define MV_APP_DIALOGS_DLG_PROJECT_SELECTION_H_

#include <QDialog>

#include <string>
#include <vector>

#include "app/dialogs/dialog_text.h"
#include "app/shell/project_selection.h"

class QListWidget;
class QPushButton;

namespace mv {

// The project-selection dialog shown at start: create a configuration, open
// one with the Open dialog, or open a recent one. A thin view over
// ProjectSelection.
class DlgProjectSelection : public QDialog {
  Q_OBJECT

 public:
  DlgProjectSelection(std::vector<std::string> recent, const DialogText& text,
                      QWidget* parent = nullptr);
  // "@@@", "~~~", "~~~" + a path, a path, or "" (see LoadFile).
  const std::string& file_to_load() const { return logic_.file_to_load(); }
  ProjectSelection& logic() { return logic_; }

 private:
  void ShowSelection();

  ProjectSelection logic_;
  DialogText text_;
  QListWidget* list_;
  QPushButton* cancel_;
};

// Shows the dialog modally over `owner` and gives its result.
std::string ChooseProject(QWidget* owner, const std::vector<std::string>& recent,
                          const DialogText& text);

}  // namespace mv

#endif  // MV_APP_DIALOGS_DLG_PROJECT_SELECTION_H_
