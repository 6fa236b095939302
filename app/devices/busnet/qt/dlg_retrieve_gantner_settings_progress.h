#ifndef MV_APP_DEVICES_BUSNET_QT_DLG_RETRIEVE_GANTNER_SETTINGS_PROGRESS_H_
#define MV_APP_DEVICES_BUSNET_QT_DLG_RETRIEVE_GANTNER_SETTINGS_PROGRESS_H_

#include <QDialog>
#include <QTimer>

#include <vector>

#include "app/devices/busnet/retrieve_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace mv {

// The small modal window shown while the Gantner module network and
// e.gates read their configuration after a load
// (dlgRetrieveGantnerSettingsProgress): a moving bar, the progress text of
// an e.gate still reading, and Cancel, which closes it while the reads go
// on. It closes by itself on the first tick that finds no device reading.
// The devices must outlive the dialog.
class DlgRetrieveGantnerSettingsProgress : public QDialog {
  Q_OBJECT

 public:
  DlgRetrieveGantnerSettingsProgress(std::vector<GantnerFamilyDevice*> devices,
                                     QWidget* parent = nullptr);

  QProgressBar* bar() const { return bar_; }
  QLabel* label() const { return label_; }
  QPushButton* cancel_button() const { return cancel_; }

 private:
  void OnTick();

  RetrieveProgress progress_;
  QProgressBar* bar_ = nullptr;
  QLabel* label_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTimer timer_;
};

// Shows the dialog modally over `owner` until it closes.
void ShowRetrieveProgress(QWidget* owner, const std::vector<GantnerFamilyDevice*>& devices);

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_QT_DLG_RETRIEVE_GANTNER_SETTINGS_PROGRESS_H_
