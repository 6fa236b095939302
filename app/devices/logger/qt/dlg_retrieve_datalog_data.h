#ifndef MV_APP_DEVICES_LOGGER_QT_DLG_RETRIEVE_DATALOG_DATA_H_
#define MV_APP_DEVICES_LOGGER_QT_DLG_RETRIEVE_DATALOG_DATA_H_

#include <QDialog>
#include <QTimer>

#include "app/devices/logger/retrieve_datalog_progress.h"

class QProgressBar;

namespace mv {

// The modeless retrieval window ("Retrieving measurement data..."): a thin
// view over RetrieveDatalogProgress, ticked every 100 ms; it deletes itself
// when closed.
class DlgRetrieveDatalogData : public QDialog {
  Q_OBJECT

 public:
  explicit DlgRetrieveDatalogData(QWidget* owner = nullptr);
  void SetDevice(VantrelPtr logger) { logic_.SetDevice(std::move(logger)); }
  RetrieveDatalogProgress& logic() { return logic_; }

 private:
  RetrieveDatalogProgress logic_;
  QProgressBar* bar_;
  QTimer timer_;
};

// Opens a retrieval window over `logger`, owned by `owner`.
DlgRetrieveDatalogData* ShowRetrieveDatalogData(QWidget* owner, VantrelPtr logger);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_QT_DLG_RETRIEVE_DATALOG_DATA_H_
