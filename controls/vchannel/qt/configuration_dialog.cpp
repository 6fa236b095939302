/*
 * Shows a snapshot of the control's channels in a table, and on OK reads the cells back into a
 * copy of that snapshot and passes it to ApplyChannelRows. Table row r stands for rows_[r]
 * throughout, so the channel id never has to be shown or parsed. The control is not touched until
 * every interval parses and the rows are accepted; a refusal puts its message in the fault label
 * and keeps the window open. The control reaches this window through the callback that
 * InstallConfigurationDialog sets.
 */
#include "controls/vchannel/qt/configuration_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "controls/vchannel/vchannel.h"

namespace mv {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QTableWidgetItem* Cell(const QString& text, bool editable) {
  auto* item = new QTableWidgetItem(text);
  // Table items are editable by default, so only the read-only case needs a change of flags.
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

// The control is kept as a bare pointer and used again on OK, so it must outlive the window.
ChannelConfigurationDialog::ChannelConfigurationDialog(VChannel* control, QWidget* parent)
    : QDialog(parent), control_(control), rows_(ChannelRows(*control)) {
  setWindowTitle(tr("Virtual Channels"));
  table_ = new QTableWidget(static_cast<int>(rows_.size()), kColumnCount, this);
  table_->setObjectName("Channels");
  table_->setHorizontalHeaderLabels(
      {tr("Name"), tr("Type"), tr("Formula"), tr("Units"), tr("Interval (ms)"), tr("Description")});
  table_->verticalHeader()->hide();
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const VirtualChannelRow& row = rows_[static_cast<size_t>(r)];
    table_->setItem(r, kName, Cell(Q(row.name), true));
    table_->setItem(r, kType, Cell(Q(row.type), false));
    table_->setItem(r, kFormula, Cell(Q(row.formula), row.formula_editable));
    table_->setItem(r, kUnits, Cell(Q(row.units), true));
    // Twelve significant digits without trailing zeros: 100 shows as "100" and 0.5 as "0.5". A
    // rosette's interval is locked together with its formula.
    table_->setItem(r, kInterval,
                    Cell(QString::number(row.interval_ms, 'g', 12), row.formula_editable));
    table_->setItem(r, kDescription, Cell(Q(row.description), true));
  }
  // The channel the window was opened for is the current row.
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    if (rows_[static_cast<size_t>(r)].id == control->CurrentChannel()) table_->setCurrentCell(r, kFormula);
  }
  table_->horizontalHeader()->setSectionResizeMode(kFormula, QHeaderView::Stretch);
  table_->resizeColumnsToContents();

  fault_ = new QLabel(this);
  fault_->setObjectName("Fault");
  fault_->setStyleSheet("color: #b00000");
  fault_->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &ChannelConfigurationDialog::Accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(fault_);
  layout->addWidget(buttons);
  resize(720, 320);
}

// Starts from the snapshot, so id, type and formula_editable go back unchanged and only the cell
// texts are replaced.
bool ChannelConfigurationDialog::EditedRows(std::vector<VirtualChannelRow>* rows,
                                            std::string* error) const {
  *rows = rows_;
  for (int r = 0; r < static_cast<int>(rows->size()); ++r) {
    VirtualChannelRow& row = (*rows)[static_cast<size_t>(r)];
    // The constructor put an item in every cell, so item() is not null here.
    const auto text = [this, r](int column) { return table_->item(r, column)->text(); };
    row.name = text(kName).trimmed().toStdString();
    row.formula = text(kFormula).toStdString();
    row.units = text(kUnits).trimmed().toStdString();
    row.description = text(kDescription).toStdString();
    bool number = false;
    // The conversion uses the C locale: "12.5" is taken, while "12,5" and an empty cell are
    // refused.
    row.interval_ms = text(kInterval).trimmed().toDouble(&number);
    if (!number) {
      *error = "Virtual channel \"" + rows_[static_cast<size_t>(r)].name +
               "\": the interval is not a number";
      return false;
    }
  }
  return true;
}

void ChannelConfigurationDialog::Accept() {
  std::vector<VirtualChannelRow> rows;
  std::string error;
  // The order matters: ApplyChannelRows sees the rows only after all intervals have parsed.
  if (!EditedRows(&rows, &error) || !ApplyChannelRows(control_, rows, &error)) {
    fault_->setText(Q(error));
    return;
  }
  accept();
}

void InstallConfigurationDialog(VChannel* control, QWidget* owner) {
  // The QPointer turns null if the owner is destroyed before the callback runs; the window then
  // opens without a parent.
  control->SetConfigurationDialog([owner = QPointer<QWidget>(owner)](VChannel& target) {
    ChannelConfigurationDialog dialog(&target, owner);
    dialog.exec();
  });
}

}  // namespace mv
