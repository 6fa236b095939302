#ifndef MV_CONTROLS_LOGGER_QT_LOGGER_CONNECTION_PAGE_H_
#define MV_CONTROLS_LOGGER_QT_LOGGER_CONNECTION_PAGE_H_

#include "controls/core/qt/property_page.h"

class QComboBox;
class QSpinBox;

namespace mv {

// The logger control's page: the communication port, the hardware address
// and the interface settings. A changed port is applied with the control's
// change-port member, a changed address by writing the address property
// (the logger moves to it), so the host sees both afterwards.
class LoggerConnectionPage : public PropertyPage {
  Q_OBJECT

 public:
  explicit LoggerConnectionPage(QWidget* parent = nullptr);
  QString Title() const override { return tr("Connection"); }

  QComboBox* port() const { return port_; }
  QSpinBox* address() const { return address_; }

 protected:
  void Load(ControlObject& object) override;
  HRESULT Save(ControlObject& object, std::string* error) override;
  void Applied() override;

 private:
  QComboBox* port_ = nullptr;
  QSpinBox* address_ = nullptr;
  QSpinBox* cf_master_ = nullptr;
  QComboBox* rs232_ = nullptr;
  QComboBox* rs485_ = nullptr;
  bool port_changed_ = false, address_changed_ = false, cf_changed_ = false;
  bool rs232_changed_ = false, rs485_changed_ = false;
};

// Registers the pages of kd7400Ctrl, tx2bCtrl and rvcCtrl with the
// property frame. Call once at start-up.
void RegisterLoggerPropertyPages();

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_QT_LOGGER_CONNECTION_PAGE_H_
