#ifndef MV_APP_DEVICES_BUSNET_QT_MODULE_PROPERTY_WINDOW_H_
#define MV_APP_DEVICES_BUSNET_QT_MODULE_PROPERTY_WINDOW_H_

#include <QDialog>

#include <string>

#include "controls/busnet/module_network_ctrl.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mv {

// The property windows of the Gantner module network and the e.gate: the
// network or controller (its channels by module, "Read Configuration" to
// read the hardware), one module (its caption and channels) and one channel
// (its name, units and description, which only this window changes). OK
// writes the channel window's fields; the other windows show what is there.
class ModulePropertyWindow : public QDialog {
  Q_OBJECT

 public:
  ModulePropertyWindow(ModuleNetworkCtrl& control, ModuleNetworkCtrl::Window which,
                       const std::string& title, QWidget* parent = nullptr);

  QTableWidget* table() const { return table_; }
  QPushButton* read_button() const { return read_; }
  QLineEdit* name() const { return name_; }
  QLineEdit* units() const { return units_; }
  QLineEdit* description() const { return description_; }
  // Writes the channel window's fields into the control.
  void Apply();

 private:
  void Fill();

  ModuleNetworkCtrl& control_;
  const ModuleNetworkCtrl::Window which_;
  int16_t channel_index_ = -1;
  QTableWidget* table_ = nullptr;
  QPushButton* read_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* units_ = nullptr;
  QLineEdit* description_ = nullptr;
};

// The windows of the program's module networks and e.gates, modal over
// `owner` (parentless once `owner` is gone).
ModuleNetworkCtrl::PropertyWindow MakeModulePropertyWindow(QWidget* owner);

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_QT_MODULE_PROPERTY_WINDOW_H_
