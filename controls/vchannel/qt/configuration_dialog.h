#ifndef MV_CONTROLS_VCHANNEL_QT_CONFIGURATION_DIALOG_H_
#define MV_CONTROLS_VCHANNEL_QT_CONFIGURATION_DIALOG_H_

#include <QDialog>

#include <vector>

#include "controls/vchannel/channel_rows.h"

class QLabel;
class QTableWidget;

namespace mv {

class VChannel;

// The configuration window of the virtual-channel control: a table of its
// channels (name, type, formula, units, interval, description), editable
// where the channel allows it. OK hands the rows to the control and stays
// open with the fault shown while the control refuses them; Cancel changes
// nothing.
class ChannelConfigurationDialog final : public QDialog {
  Q_OBJECT

 public:
  enum Column { kName, kType, kFormula, kUnits, kInterval, kDescription, kColumnCount };

  ChannelConfigurationDialog(VChannel* control, QWidget* parent);

  QTableWidget* table() const { return table_; }
  QLabel* fault() const { return fault_; }

 private:
  void Accept();
  // The table's rows; false with *error when an interval is not a number.
  bool EditedRows(std::vector<VirtualChannelRow>* rows, std::string* error) const;

  VChannel* control_;
  std::vector<VirtualChannelRow> rows_;
  QTableWidget* table_;
  QLabel* fault_;
};

// Makes `control`'s Show Configuration open the window over `owner`.
void InstallConfigurationDialog(VChannel* control, QWidget* owner);

}  // namespace mv

#endif  // MV_CONTROLS_VCHANNEL_QT_CONFIGURATION_DIALOG_H_
