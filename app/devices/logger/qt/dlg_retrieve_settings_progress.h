#ifndef MV_APP_DEVICES_LOGGER_QT_DLG_RETRIEVE_SETTINGS_PROGRESS_H_
#define MV_APP_DEVICES_LOGGER_QT_DLG_RETRIEVE_SETTINGS_PROGRESS_H_

#include <QDialog>
#include <QTimer>

#include "app/devices/logger/retrieve_settings_progress.h"

class QProgressBar;

namespace mv {

// The configuration-retrieval window ("Retrieving Device
// Configuration..."), modal over the add-logger dialog: a thin view over
// RetrieveSettingsProgress, ticked every 100 ms.
class DlgRetrieveSettingsProgress : public QDialog {
  Q_OBJECT

 public:
  DlgRetrieveSettingsProgress(std::shared_ptr<const LoggerServices> services,
                              QWidget* parent = nullptr);
  RetrieveSettingsProgress& logic() { return logic_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Tick();

  RetrieveSettingsProgress logic_;
  QProgressBar* bar_;
  QTimer timer_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_QT_DLG_RETRIEVE_SETTINGS_PROGRESS_H_
