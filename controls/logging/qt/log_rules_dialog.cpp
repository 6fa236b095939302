/*
 * Shows log rules and log groups in two editable tables and turns the tables back into definitions
 * on OK. RuleRows and GroupRows convert definitions to text rows, AddRule and AddGroup put these
 * into cells, and Accept collects the cells again and passes them to ReadRows, which does the
 * checking. Values that no cell displays ride along as item data, so the table holds the whole
 * state of a rule while the dialog is open. InstallLogRulesDialog connects this to VXLogRules and
 * copies the lists back only after the dialog is accepted.
 */
#include "controls/logging/qt/log_rules_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "controls/logging/vx_log_rules.h"

namespace mv {
namespace {

// These are column indexes, so their order must match the header lists in the constructor; a
// column added to one has to be added at the same place in the other.
enum RuleColumn { kName, kType, kOneValue, kTrips, kInterval, kDuration, kMaxDuration, kMinPause };
enum GroupColumn { kGroupName, kChannels, kRules };
// Two separate roles on the name item, one for a rule's start and one for its stop. They begin at
// Qt::UserRole, which keeps them clear of the roles Qt uses for text and check state.
constexpr int kStartRole = Qt::UserRole;
constexpr int kStopRole = Qt::UserRole + 1;
// Texts of the program's string table (English ids).
constexpr int kNameTextId = 1183;
constexpr int kLoggingRulesTextId = 1203;

QString Q(const std::string& text) { return QString::fromStdString(text); }
// A cell that was never given an item yields a null pointer, which reads as empty text.
std::string Text(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item != nullptr ? item->text().toStdString() : std::string();
}

// The number of headers sets the number of columns; the table starts without rows.
QTableWidget* Table(const QStringList& headers, const char* name, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(headers);
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->setVisible(true);  // the row number names a rule
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  return table;
}

// "Add" and "Remove" under a table.
QHBoxLayout* RowButtons(QTableWidget* table, const char* name, std::function<void()> add) {
  // The buttons and the layout get no parent here; adding the layout to the dialog's own layout
  // gives them one.
  auto* buttons = new QHBoxLayout;
  auto* add_button = new QPushButton(QObject::tr("&Add"));
  add_button->setObjectName(QString(name) + "Add");
  auto* remove_button = new QPushButton(QObject::tr("&Remove"));
  remove_button->setObjectName(QString(name) + "Remove");
  QObject::connect(add_button, &QPushButton::clicked, std::move(add));
  QObject::connect(remove_button, &QPushButton::clicked, [table] {
    // currentRow() is -1 when no cell is current, and Remove then does nothing.
    if (table->currentRow() >= 0) table->removeRow(table->currentRow());
  });
  buttons->addWidget(add_button);
  buttons->addWidget(remove_button);
  buttons->addStretch();
  return buttons;
}

}  // namespace

// The rows are added last, after both tables exist and are laid out, and the column widths are
// fitted after that because they are measured from the cell contents. The given lists are only
// read; edits live in the tables until Accept.
LogRulesDialog::LogRulesDialog(const std::vector<LogRuleDefinition>& rules,
                               const std::vector<LogGroupDefinition>& groups, QWidget* parent,
                               const LoggingText& text)
    : QDialog(parent),
      rule_table_(Table({LoggingCaption(text, kNameTextId, tr("Name")), tr("Type"), tr("One value"),
                         tr("Trips (channel/trip)"), tr("Interval (s)"), tr("Duration (s)"),
                         tr("Longest (s)"), tr("Shortest pause (s)")},
                        "tblRules", this)),
      group_table_(Table({LoggingCaption(text, kNameTextId, tr("Name")), tr("Channels"), tr("Rules")},
                         "tblGroups", this)),
      fault_(new QLabel(this)) {
  setObjectName("dlgLogRules");
  setWindowTitle(LoggingCaption(text, kLoggingRulesTextId, tr("Logging Rules")));
  fault_->setObjectName("lblFault");
  fault_->setStyleSheet("color: #b00000");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Log rules:")));
  layout->addWidget(rule_table_);
  // A new rule starts from the defaults of LogRuleRow: type 2, no one-value flag, empty texts, and
  // 0 for start and stop.
  layout->addLayout(RowButtons(rule_table_, "cmdRule", [this] { AddRule(LogRuleRow{}); }));
  layout->addWidget(new QLabel(tr("Log groups:")));
  layout->addWidget(group_table_);
  layout->addLayout(RowButtons(group_table_, "cmdGroup", [this] { AddGroup(LogGroupRow{}); }));
  layout->addWidget(fault_);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  box->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  connect(box, &QDialogButtonBox::accepted, this, &LogRulesDialog::Accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  for (const LogRuleRow& row : RuleRows(rules)) AddRule(row);
  for (const LogGroupRow& row : GroupRows(groups)) AddGroup(row);
  rule_table_->resizeColumnsToContents();
  resize(1000, 480);
}

// Appends one row, used both for loaded rules and for the Add button. Each column gets its item or
// widget here, which Accept later looks up by the same column index.
void LogRulesDialog::AddRule(const LogRuleRow& row) {
  const int at = rule_table_->rowCount();
  rule_table_->insertRow(at);
  auto* name = new QTableWidgetItem(Q(row.name));
  // Start and stop have no column, so they are attached to the name item. Editing the name changes
  // its text only, and Accept can return both values as they came in.
  name->setData(kStartRole, QVariant::fromValue<qlonglong>(row.start));
  name->setData(kStopRole, QVariant::fromValue<qlonglong>(row.stop));
  rule_table_->setItem(at, kName, name);
  auto* type = new QComboBox;
  // The type number is stored as the entry's data and read back from there, so neither the
  // displayed text nor the position in the list has a meaning of its own.
  for (const LogRuleTypeName& entry : LogRuleTypeNames()) type->addItem(tr(entry.name), entry.type);
  // findData returns -1 for a type that is not in the list, and max turns that into 0. Such a rule
  // shows the first type and is stored with it on OK.
  type->setCurrentIndex(std::max(0, type->findData(row.type)));
  rule_table_->setCellWidget(at, kType, type);
  auto* one_value = new QTableWidgetItem;
  // Leaving out Qt::ItemIsEditable makes the cell a plain check box in which no text can be typed.
  one_value->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  one_value->setCheckState(row.one_value ? Qt::Checked : Qt::Unchecked);
  rule_table_->setItem(at, kOneValue, one_value);
  rule_table_->setItem(at, kTrips, new QTableWidgetItem(Q(row.trips)));
  rule_table_->setItem(at, kInterval, new QTableWidgetItem(Q(row.interval)));
  rule_table_->setItem(at, kDuration, new QTableWidgetItem(Q(row.duration)));
  rule_table_->setItem(at, kMaxDuration, new QTableWidgetItem(Q(row.max_duration)));
  rule_table_->setItem(at, kMinPause, new QTableWidgetItem(Q(row.min_pause)));
}

void LogRulesDialog::AddGroup(const LogGroupRow& row) {
  const int at = group_table_->rowCount();
  group_table_->insertRow(at);
  group_table_->setItem(at, kGroupName, new QTableWidgetItem(Q(row.name)));
  group_table_->setItem(at, kChannels, new QTableWidgetItem(Q(row.channels)));
  group_table_->setItem(at, kRules, new QTableWidgetItem(Q(row.rules)));
}

// Rebuilds every row from its cells without judging them, then lets ReadRows check them all
// together. The row order is kept, which matters because groups refer to rules by number, the
// first row being 1.
void LogRulesDialog::Accept() {
  std::vector<LogRuleRow> rule_rows;
  for (int r = 0; r < rule_table_->rowCount(); ++r) {
    LogRuleRow row;
    row.name = Text(rule_table_, r, kName);
    // Without a name item, start and stop keep the 0 that LogRuleRow gives them.
    if (const QTableWidgetItem* name = rule_table_->item(r, kName)) {
      row.start = name->data(kStartRole).toLongLong();
      row.stop = name->data(kStopRole).toLongLong();
    }
    // The type sits in a cell widget, not in an item, so it is fetched by cast. If no combo box is
    // found, the default type 2 stays.
    if (auto* type = qobject_cast<QComboBox*>(rule_table_->cellWidget(r, kType))) {
      row.type = type->currentData().toInt();
    }
    const QTableWidgetItem* one_value = rule_table_->item(r, kOneValue);
    row.one_value = one_value != nullptr && one_value->checkState() == Qt::Checked;
    row.trips = Text(rule_table_, r, kTrips);
    row.interval = Text(rule_table_, r, kInterval);
    row.duration = Text(rule_table_, r, kDuration);
    row.max_duration = Text(rule_table_, r, kMaxDuration);
    row.min_pause = Text(rule_table_, r, kMinPause);
    rule_rows.push_back(std::move(row));
  }
  std::vector<LogGroupRow> group_rows;
  for (int r = 0; r < group_table_->rowCount(); ++r) {
    group_rows.push_back(LogGroupRow{Text(group_table_, r, kGroupName),
                                     Text(group_table_, r, kChannels),
                                     Text(group_table_, r, kRules)});
  }
  std::string error;
  // rules_ and groups_ are written only when all rows are valid, so after a fault they are
  // unchanged and the user goes on editing the same cells.
  if (!ReadRows(rule_rows, group_rows, &rules_, &groups_, &error)) {
    fault_->setText(Q(error));
    return;
  }
  accept();
}

// The editor works on copies inside the dialog and reports through its return value whether the
// lists were replaced. QPointer guards against an owner destroyed before the dialog is opened.
void InstallLogRulesDialog(VXLogRules* rules, QWidget* owner, LoggingText text) {
  rules->SetEditor([owner = QPointer<QWidget>(owner), text](std::vector<LogRuleDefinition>* list,
                                                            std::vector<LogGroupDefinition>* groups) {
    LogRulesDialog dialog(*list, *groups, owner, text);
    // Any way of closing other than OK leaves both lists untouched and returns false.
    if (dialog.exec() != QDialog::Accepted) return false;
    *list = dialog.rules();
    *groups = dialog.groups();
    return true;
  });
}

}  // namespace mv
