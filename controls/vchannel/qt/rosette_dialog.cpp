/*
 * Lets the user turn a proposed rosette into a checked definition. The constructor fills the
 * widgets from the proposal, TypeChanged keeps gauge C and the output list in step with the chosen
 * kind, and Accept builds a new definition from the widgets and has CheckRosette judge it. Kinds,
 * gauges and outputs are carried as item data, so the code reads numbers from there and not from
 * the texts shown. definition_ is written only when the check passes, and the callback set by
 * InstallRosetteDialog copies it out only after OK.
 */
#include "controls/vchannel/qt/rosette_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "controls/vchannel/vchannel.h"
#include "platform/ascii.h"

namespace mv {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QDoubleSpinBox* Number(double low, double high, int decimals, double value, const char* name,
                       QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(name);
  // Range and decimals come before the value, because setValue clamps and rounds to what is set at
  // that time. With the default maximum of 99.99 a modulus of 210000 would be cut down.
  box->setRange(low, high);
  box->setDecimals(decimals);
  box->setValue(value);
  return box;
}

// The stem of the proposal's channel names ("Rosette1" of "Rosette1_eps1").
std::string StemOf(const RosetteDefinition& rosette) {
  for (const std::string& name : rosette.names) {
    if (name.empty()) continue;
    // The last underscore is the one that counts, so a stem may contain some itself: "My_Ros_phi"
    // gives "My_Ros".
    const size_t cut = name.rfind('_');
    return cut == std::string::npos ? name : name.substr(0, cut);
  }
  // A proposal without a single named output still needs a stem to offer.
  return "Rosette";
}

}  // namespace

RosetteDialog::RosetteDialog(const RosetteDefinition& proposal,
                             const std::vector<RosetteGauge>& gauges, QWidget* parent)
    : QDialog(parent),
      type_(new QComboBox(this)),
      poisson_spec_(Number(0, 0.5, 3, proposal.parameters.poisson_spec, "spnPoissonSpec", this)),
      poisson_ref_(Number(0, 0.5, 3, proposal.parameters.poisson_ref, "spnPoissonRef", this)),
      kt_(Number(-100, 100, 3, proposal.parameters.kt, "spnKt", this)),
      modulus_(Number(1, 1e7, 0, proposal.parameters.modulus, "spnEModulus", this)),
      stem_(new QLineEdit(Q(StemOf(proposal)), this)),
      outputs_(new QListWidget(this)),
      fault_(new QLabel(this)) {
  setObjectName("dlgRosette");
  setWindowTitle(tr("Add Rosette Channel"));
  type_->setObjectName("cboType");
  for (int16_t t = kRosetteTee; t <= kRosetteRectangular; ++t) {
    // The type number goes along as item data; TypeChanged and Accept read it from there.
    type_->addItem(tr(RosetteTypeName(t)), t);
  }
  // findData gives -1 for a type that is not in the list; the first entry is chosen then.
  type_->setCurrentIndex(std::max(0, type_->findData(proposal.parameters.type)));
  for (size_t i = 0; i < gauges_.size(); ++i) {
    auto* box = new QComboBox(this);
    // Gives cboGaugeA, cboGaugeB and cboGaugeC for i = 0, 1 and 2.
    box->setObjectName(QString("cboGauge") + QChar('A' + static_cast<int>(i)));
    for (const RosetteGauge& gauge : gauges) box->addItem(Q(gauge.name), gauge.id);
    const int32_t proposed = proposal.gauges[i];
    // A proposed gauge that is missing from the list gets an entry of its own, or the proposal
    // would be lost. 0 means that no gauge is proposed and leaves the box without a selection.
    if (proposed != 0 && box->findData(proposed) < 0) {
      box->addItem(tr("Channel %1").arg(proposed), proposed);
    }
    box->setCurrentIndex(proposed != 0 ? box->findData(proposed) : -1);
    gauges_[i] = box;
  }
  stem_->setObjectName("txtName");
  outputs_->setObjectName("lstOutputs");
  for (int k = 1; k <= kRosetteOutputCount; ++k) {
    const RosetteOutputInfo& info = RosetteOutput(k);
    auto* item = new QListWidgetItem(
        QString("%1 \u2014 %2 (%3)").arg(info.suffix, tr(info.description), QString::fromUtf8(info.units)),
        outputs_);
    // The output number k is stored with the item, and a name at names[k - 1] means that the
    // output is wanted.
    item->setData(Qt::UserRole, k);
    item->setCheckState(proposal.names[k - 1].empty() ? Qt::Unchecked : Qt::Checked);
  }
  fault_->setObjectName("lblFault");
  fault_->setStyleSheet("color: #b00000");
  auto* form = new QFormLayout(this);
  form->addRow(tr("Type:"), type_);
  form->addRow(tr("Gauge A:"), gauges_[0]);
  form->addRow(tr("Gauge B:"), gauges_[1]);
  form->addRow(tr("Gauge C:"), gauges_[2]);
  form->addRow(tr("Poisson ratio of the specimen:"), poisson_spec_);
  form->addRow(tr("Poisson ratio of the gauge factor:"), poisson_ref_);
  form->addRow(tr("Transverse sensitivity (%):"), kt_);
  form->addRow(tr("Modulus of elasticity (N/mm\u00B2):"), modulus_);
  form->addRow(tr("Channel names begin with:"), stem_);
  form->addRow(tr("Outputs:"), outputs_);
  form->addRow(fault_);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  box->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  connect(box, &QDialogButtonBox::accepted, this, &RosetteDialog::Accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(box);
  connect(type_, &QComboBox::currentIndexChanged, this, &RosetteDialog::TypeChanged);
  // The type was selected before the signal was connected, so the first adjustment has to be
  // called directly. It needs the gauge boxes and the filled output list.
  TypeChanged();
  resize(560, 640);
}

// Runs once at construction and on each change of type. Outputs the new type lacks are unchecked
// and disabled; the checks on the others stay.
void RosetteDialog::TypeChanged() {
  const auto type = static_cast<int16_t>(type_->currentData().toInt());
  // The box is only disabled and keeps its choice, so going from tee back to rectangular finds
  // gauge C as it was.
  gauges_[2]->setEnabled(type != kRosetteTee);
  bool any = false;
  for (int row = 0; row < outputs_->count(); ++row) {
    QListWidgetItem* item = outputs_->item(row);
    const bool provided = RosetteProvides(type, item->data(Qt::UserRole).toInt());
    item->setFlags(provided ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::NoItemFlags);
    // A disabled item can still be checked, and Accept looks at the check state alone, so the
    // check must be removed.
    if (!provided) item->setCheckState(Qt::Unchecked);
    any = any || item->checkState() == Qt::Checked;
  }
  // A kind whose outputs were all left out starts with its usual ones.
  if (any) return;
  // Only which names are filled matters here, not their wording. With just eps1 checked, a change
  // to tee leaves nothing checked, and sigmaX and sigmaY are then checked instead.
  const RosetteDefinition usual = DefaultRosette(type, {}, "");
  for (int row = 0; row < outputs_->count(); ++row) {
    const int k = outputs_->item(row)->data(Qt::UserRole).toInt();
    if (!usual.names[k - 1].empty()) outputs_->item(row)->setCheckState(Qt::Checked);
  }
}

// Collects everything in a local definition, so a refused attempt leaves definition_ as it was and
// the window open for correction.
void RosetteDialog::Accept() {
  RosetteDefinition rosette;
  RosetteParameters& p = rosette.parameters;
  p.type = static_cast<int16_t>(type_->currentData().toInt());
  p.poisson_spec = poisson_spec_->value();
  p.poisson_ref = poisson_ref_->value();
  p.kt = kt_->value();
  p.modulus = modulus_->value();
  for (size_t i = 0; i < gauges_.size(); ++i) {
    // A box without a selection gives 0, which CheckRosette reports as a missing gauge.
    rosette.gauges[i] = gauges_[i]->currentIndex() >= 0 ? gauges_[i]->currentData().toInt() : 0;
  }
  // The disabled box may still hold a channel from another type.
  if (p.type == kRosetteTee) rosette.gauges[2] = 0;
  const std::string typed = Blanked(stem_->text().toStdString(), kLineBreaksAndTabs);
  const std::string stem(Trim(typed, kSpaces));
  // CheckRosette cannot catch this: a name made from an empty stem, such as "_eps1", is not empty
  // itself.
  if (stem.empty()) {
    fault_->setText(tr("Give the rosette's channels a name."));
    return;
  }
  for (int row = 0; row < outputs_->count(); ++row) {
    const QListWidgetItem* item = outputs_->item(row);
    // An unchecked output keeps its empty name, which marks it as not wanted.
    if (item->checkState() != Qt::Checked) continue;
    const int k = item->data(Qt::UserRole).toInt();
    // Stem "Rosette1" and output 7 give "Rosette1_eps1".
    rosette.names[k - 1] = stem + "_" + RosetteOutput(k).suffix;
    rosette.descriptions[k - 1] = RosetteOutput(k).description;
  }
  std::string error;
  if (!CheckRosette(rosette, &error)) {
    fault_->setText(Q(error));
    return;
  }
  definition_ = std::move(rosette);
  accept();
}

void InstallRosetteDialog(VChannel* control, QWidget* owner) {
  control->SetRosetteDialog([owner = QPointer<QWidget>(owner)](
                                RosetteDefinition* rosette,
                                const std::vector<RosetteGauge>& gauges) {
    RosetteDialog dialog(*rosette, gauges, owner);
    // After Cancel the caller's definition is left as it was, and false tells it to stop.
    if (dialog.exec() != QDialog::Accepted) return false;
    *rosette = dialog.definition();
    return true;
  });
}

}  // namespace mv
