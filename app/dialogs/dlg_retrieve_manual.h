#ifndef MV_APP_DIALOGS_DLG_RETRIEVE_MANUAL_H_
#define MV_APP_DIALOGS_DLG_RETRIEVE_MANUAL_H_

#include <QDialog>

#include "app/dialogs/dialog_text.h"
#include "app/shell/manual_log_retrieval.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace mv {

// The manual-log retrieval dialog: logged time ranges of the manual log
// file or of the activity logs, and what to do with the selected ones. A
// thin view over ManualLogRetrieval; each opening makes a new one.
class DlgRetrieveManual : public QDialog {
  Q_OBJECT

 public:
  DlgRetrieveManual(RetrievalServices services, const DialogText& text,
                    QWidget* parent = nullptr);
  ManualLogRetrieval& logic() { return logic_; }

 private:
  void FillList(int source);
  void UpdateOk();
  void Ok();

  ManualLogRetrieval logic_;
  QComboBox* source_;
  QListWidget* list_;
  QComboBox* action_;
  QPushButton* ok_;
};

}  // namespace mv

#endif  // MV_APP_DIALOGS_DLG_RETRIEVE_MANUAL_H_
