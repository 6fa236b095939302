#ifndef MV_APP_DEVICES_LOGGER_QT_FRM_DEVICE_TYPE_DIALOG_H_
#define MV_APP_DEVICES_LOGGER_QT_FRM_DEVICE_TYPE_DIALOG_H_

#include <QDialog>
#include <functional>
#include <memory>

#include "app/devices/logger/device_type_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace mv {

class DlgRetrieveSettingsProgress;

// The add-logger dialog ("Choose Device Type"): model, port and address,
// then OK or "Get Configuration from Device". A thin view over
// DeviceTypeDialog; the caller reads logic().Device and
// logic().DatalogSettings after it closed.
class FrmDeviceTypeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FrmDeviceTypeDialog(std::shared_ptr<const LoggerServices> services,
                               QWidget* parent = nullptr);
  DeviceTypeDialog& logic() { return logic_; }

  // Called with the progress window just before it is shown (tests watch it).
  void SetProgressShown(std::function<void(DlgRetrieveSettingsProgress&)> shown) {
    progress_shown_ = std::move(shown);
  }

 private:
  void LeaveAddress();
  void Retrieve();
  void Ok();

  std::shared_ptr<const LoggerServices> services_;
  DeviceTypeDialog logic_;
  QComboBox* ports_;
  QPushButton* retrieve_;
  QLineEdit* address_;
  QComboBox* models_;
  std::function<void(DlgRetrieveSettingsProgress&)> progress_shown_;
};

// Shows the add-logger dialog modally over `owner`: the logger it made
// (null when nothing is to be added) and the datalog settings it read.
LoggerPtr ShowAddLoggerDialog(QWidget* owner, std::shared_ptr<const LoggerServices> services,
                              std::string* datalog_settings);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_QT_FRM_DEVICE_TYPE_DIALOG_H_
