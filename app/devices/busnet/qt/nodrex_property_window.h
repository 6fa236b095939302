#ifndef MV_APP_DEVICES_BUSNET_QT_NODREX_PROPERTY_WINDOW_H_
#define MV_APP_DEVICES_BUSNET_QT_NODREX_PROPERTY_WINDOW_H_

#include <QDialog>

#include <string>
#include <vector>

#include "controls/busnet/nodrex_ctrl.h"

class QPushButton;
class QTableWidget;

namespace mv {

// The bus network's property window: one row per channel (its address, its
// own name, whether it measures and its interval), for the whole network or
// the listed channels, and "Scan Bus" to read the nodes on the bus. OK
// writes the rows into the control in one parameter batch; Cancel changes
// nothing the rows hold (a scan stays).
class NodrexPropertyWindow : public QDialog {
  Q_OBJECT

 public:
  // `channels`: "" for the whole network, else "p,n,c,p,n,c…".
  NodrexPropertyWindow(NodrexCtrl& control, const std::string& title,
                       const std::string& channels, QWidget* parent = nullptr);

  QTableWidget* table() const { return table_; }
  QPushButton* scan_button() const { return scan_; }
  // Writes the rows into the control.
  void Apply();

 private:
  struct Address {
    int16_t p, n, c;
  };
  void Fill();

  NodrexCtrl& control_;
  const bool whole_network_;
  std::vector<Address> listed_;
  std::vector<Address> rows_;
  QTableWidget* table_ = nullptr;
  QPushButton* scan_ = nullptr;
};

// The property window of the program's bus networks, modal over `owner`
// (parentless once `owner` is gone).
NodrexCtrl::PropertyWindow MakeNodrexPropertyWindow(QWidget* owner);

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_QT_NODREX_PROPERTY_WINDOW_H_
