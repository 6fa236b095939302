#ifndef MV_CONTROLS_VCHANNEL_QT_ROSETTE_DIALOG_H_
#define MV_CONTROLS_VCHANNEL_QT_ROSETTE_DIALOG_H_

#include <QDialog>

#include <array>
#include <vector>

#include "controls/vchannel/rosette.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace mv {

class VChannel;

// The rosette dialog of Add Rosette Channel: the rosette's kind, its three
// gauges (chosen from the server's strain channels), the material values,
// the stem of its channel names and the outputs it is to have (only those
// its kind provides can be chosen). OK checks the definition and stays open
// with the fault shown while it cannot be built.
class RosetteDialog final : public QDialog {
  Q_OBJECT

 public:
  RosetteDialog(const RosetteDefinition& proposal, const std::vector<RosetteGauge>& gauges,
                QWidget* parent);

  // The definition as accepted (valid after OK).
  const RosetteDefinition& definition() const { return definition_; }

  QComboBox* type() const { return type_; }
  QComboBox* gauge(int i) const { return gauges_[static_cast<size_t>(i)]; }
  QDoubleSpinBox* kt() const { return kt_; }
  QLineEdit* stem() const { return stem_; }
  QListWidget* outputs() const { return outputs_; }
  QLabel* fault() const { return fault_; }

 private:
  void TypeChanged();
  void Accept();

  QComboBox* type_;
  std::array<QComboBox*, 3> gauges_{};
  QDoubleSpinBox* poisson_spec_;
  QDoubleSpinBox* poisson_ref_;
  QDoubleSpinBox* kt_;
  QDoubleSpinBox* modulus_;
  QLineEdit* stem_;
  QListWidget* outputs_;
  QLabel* fault_;
  RosetteDefinition definition_;
};

// Makes `control`'s Add Rosette Channel open the dialog over `owner`.
void InstallRosetteDialog(VChannel* control, QWidget* owner);

}  // namespace mv

#endif  // MV_CONTROLS_VCHANNEL_QT_ROSETTE_DIALOG_H_
