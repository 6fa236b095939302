#ifndef MV_APP_DIALOGS_SMALL_DIALOGS_H_
#define MV_APP_DIALOGS_SMALL_DIALOGS_H_

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/dialog_text.h"
#include "app/shell/experiment_name.h"
#include "app/shell/log_start_time.h"
#include "app/shell/network_status.h"
#include "app/shell/start_up.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;

namespace mv {

class Registry;

// The log name dialog (dlgExperimentName): the name of the next manual log
// and the two options of manual logging.
class DlgExperimentName : public QDialog {
  Q_OBJECT

 public:
  // `naming` must outlive the dialog; it is changed when the dialog closes.
  DlgExperimentName(ManualLogNaming* naming, const DialogText& text, QWidget* parent = nullptr);
  bool accepted_name() const { return accepted_; }

 private:
  void Close(bool ok);

  ManualLogNaming* naming_;
  QLineEdit* name_;
  QCheckBox* ask_;
  QCheckBox* copy_;
  bool accepted_ = false;
};

// Shows the log name dialog modally; true when closed with OK.
bool AskExperimentName(QWidget* owner, ManualLogNaming* naming, const DialogText& text);

// The log start dialog (frmLogStartTime) over LogStartTime: the name of a
// logger's retrieved data and, when `ask_time`, its start time.
class FrmLogStartTime : public QDialog {
  Q_OBJECT

 public:
  // `logic` must outlive the dialog; its fields are the dialog's.
  FrmLogStartTime(LogStartTime* logic, bool ask_time, const DialogText& text,
                  QWidget* parent = nullptr);

 private:
  LogStartTime* logic_;
  QLineEdit* date_time_;
  QLineEdit* data_name_;
};

// Shows the log start dialog modally; the logic's valid, msec_time and
// log_name hold the result.
void AskLogStartTime(QWidget* owner, LogStartTime* logic, bool ask_time, const DialogText& text);

// Asks the server for its network status: nothing while the program has no
// connection to it.
using NetworkStatusSource = std::function<std::optional<std::vector<NetworkPc>>()>;

// The network-status dialog (dlgNetwork): the PCs the server shares
// channels with, each connection's state as an image and its status text as
// the item's tool tip.
class DlgNetwork : public QDialog {
  Q_OBJECT

 public:
  DlgNetwork(NetworkStatusSource source, const DialogText& text,
             std::function<std::string(int64_t)> time_text, QWidget* parent = nullptr);
  // Asks the server again and rebuilds the list.
  void RefreshNetworkList();
  QTreeWidget* list() const { return list_; }

 private:
  NetworkStatusSource source_;
  DialogText text_;
  std::function<std::string(int64_t)> time_text_;
  QTreeWidget* list_;
};

// The about window (frmAbout): product, version and build, the notices,
// and the system-information button, which starts the system-information
// program the registry names (FindSysInfoProgram) or says that there is none.
class FrmAbout : public QDialog {
  Q_OBJECT

 public:
  // `registry` must outlive the window; System Info starts the
  // system-information program it names through `start`.
  FrmAbout(const std::string& product, bool qlm_edition, const Registry& registry,
           const DialogText& text, QWidget* parent = nullptr,
           ProgramStarter start = SpawnProgram);
};

}  // namespace mv

#endif  // MV_APP_DIALOGS_SMALL_DIALOGS_H_
