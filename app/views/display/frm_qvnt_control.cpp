/*
 * Lays out the control panel and ties its widgets to a ControlPanelView. Input goes one way:
 * edits, clicks and row changes call methods of the view. State comes back through Render, which
 * the view runs by its changed callback and which copies paths, check mark, lists and selections
 * into the widgets. Both directions meet in the same widgets, so Render must not set off the
 * handlers that report user input. A timer drives the view's polling of the groups.
 */
#include "app/views/display/frm_qvnt_control.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/document_context.h"

namespace mv {
namespace {

// Looks the text up by its identifier and falls back to the English literal, so a missing string
// still gives a readable label.
QString Text(int32_t id, const char* english) {
  const std::string text = DocumentText(id);
  return QString::fromStdString(text.empty() ? english : text);
}

// imgMeasGroup: image 1 running (green), image 2 stopped (red).
// Gives `list` exactly `count` rows, keeping the rows already there when the
// count fits.
void ResizeList(QListWidget* list, size_t count) {
  // With an equal count the items stay and Render just overwrites their contents, which spares a
  // rebuild on updates that change texts or icons. Otherwise all rows are replaced by blank ones:
  // going from 3 to 4 clears the three and adds four. The clear also drops the current row.
  if (list->count() == static_cast<int>(count)) return;
  list->clear();
  for (size_t i = 0; i < count; ++i) list->addItem(QString());
}

// Draws the icon in code instead of loading an image: a green triangle for kGroupRunningImage, a
// red square for any other value.
QIcon GroupIcon(int image) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(image == kGroupRunningImage ? QColor(40, 180, 70) : QColor(200, 50, 40));
  painter.setPen(Qt::NoPen);
  if (image == kGroupRunningImage) {
    const QPointF play[] = {{4, 2}, {14, 8}, {4, 14}};
    painter.drawPolygon(play, 3);
  } else {
    painter.drawRect(3, 3, 10, 10);
  }
  return QIcon(pixmap);
}

// The object name is what FrmQVNTControl::button searches for later, so it must stay unique within
// the window. The parent widget owns the button.
QPushButton* Button(const char* name, int32_t id, const char* english, QWidget* parent) {
  auto* button = new QPushButton(Text(id, english), parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

FrmQVNTControl::FrmQVNTControl(ViewManager* manager, QMdiArea* area,
                               std::unique_ptr<DisplayViewHost> host, QuovexFactory factory)
    : DisplayMdiWindow(manager, area), host_(std::move(host)) {
  setObjectName("frmQVNTControl");
  auto* layout = new QVBoxLayout(this);

  auto* configuration = new QGroupBox(Text(1314, "Configuration:"), this);
  auto* config_layout = new QGridLayout(configuration);
  config_layout->addWidget(new QLabel(Text(1315, "Settings file:"), configuration), 0, 0);
  settings_ = new QLineEdit(configuration);
  settings_->setObjectName("txtSettings");
  config_layout->addWidget(settings_, 0, 1);
  QPushButton* browse = Button("cmdBrowse", 1112, "Browse...", configuration);
  config_layout->addWidget(browse, 0, 2);
  QPushButton* load = Button("cmdLoad", 1316, "&Load Settings", configuration);
  config_layout->addWidget(load, 1, 2);
  show_ = new QCheckBox(Text(1317, "&Show Quovex NT"), configuration);
  show_->setObjectName("chkShow");
  config_layout->addWidget(show_, 1, 1);
  QPushButton* stop_program = Button("cmdStopQVNT", 1318, "Stop Quovex NT", configuration);
  config_layout->addWidget(stop_program, 2, 2);
  layout->addWidget(configuration);

  auto* lists = new QHBoxLayout;
  auto* measurement = new QGroupBox(Text(1319, "Measurement Groups:"), this);
  auto* meas_layout = new QGridLayout(measurement);
  groups_ = new QListWidget(measurement);
  groups_->setObjectName("lstMeasGroups");
  meas_layout->addWidget(groups_, 0, 0, 1, 2);
  QPushButton* start = Button("cmdStartMeas", 1321, "Start", measurement);
  QPushButton* stop = Button("cmdStop", 1322, "Stop", measurement);
  meas_layout->addWidget(start, 1, 0);
  meas_layout->addWidget(stop, 1, 1);
  lists->addWidget(measurement);
  auto* balancing = new QGroupBox(Text(1320, "Balance Groups:"), this);
  auto* bal_layout = new QGridLayout(balancing);
  balance_ = new QListWidget(balancing);
  balance_->setObjectName("lstBalGroups");
  bal_layout->addWidget(balance_, 0, 0, 1, 2);
  QPushButton* balance = Button("cmdBalance", 1323, "Balance", balancing);
  QPushButton* zero = Button("cmdZero", 1324, "Zero", balancing);
  bal_layout->addWidget(balance, 1, 0);
  bal_layout->addWidget(zero, 1, 1);
  lists->addWidget(balancing);
  layout->addLayout(lists);

  // The widgets must exist by now and view_ must be assigned before the callback is set, because
  // Render uses them all without null checks.
  view_ = std::make_unique<ControlPanelView>(this, host_.get(), std::move(factory));
  view_->SetChanged([this] { Render(); });

  // Qt emits textEdited for typing but not for setText. Render can thus write the box without an
  // echo, while Browse has to hand its path to the view itself.
  connect(settings_, &QLineEdit::textEdited, this,
          [this](const QString& text) { view_->SetSettingsPath(text.toStdString()); });
  connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
  connect(load, &QPushButton::clicked, this, [this] { view_->LoadSettings(); });
  connect(show_, &QCheckBox::clicked, this, [this](bool on) { view_->SetShowChecked(on); });
  connect(stop_program, &QPushButton::clicked, this, [this] { view_->StopProgram(); });
  connect(start, &QPushButton::clicked, this, [this] { view_->StartMeasurement(); });
  connect(stop, &QPushButton::clicked, this, [this] { view_->StopMeasurement(); });
  connect(balance, &QPushButton::clicked, this, [this] { view_->Balance(); });
  connect(zero, &QPushButton::clicked, this, [this] { view_->Zero(); });
  // This signal also fires when code changes the row, and it carries -1 when no row is current.
  // Render therefore blocks it while it fills the lists.
  connect(groups_, &QListWidget::currentRowChanged, this,
          [this](int row) { view_->SelectGroup(row); });
  connect(balance_, &QListWidget::currentRowChanged, this,
          [this](int row) { view_->SelectBalanceGroup(row); });
  timer_.setInterval(kControlPanelPollMs);
  connect(&timer_, &QTimer::timeout, this, [this] { view_->PollGroups(); });
  timer_.start();
}

// The timer stops first so that no poll reaches a view being taken down. The explicit reset then
// ends the view while the host and the widgets used by Render still exist.
FrmQVNTControl::~FrmQVNTControl() {
  timer_.stop();
  Detach();
  view_.reset();
}

// The search goes through nested children, which is needed because the buttons sit inside group
// boxes. An unknown name gives null.
QPushButton* FrmQVNTControl::button(const char* name) const {
  return findChild<QPushButton*>(name);
}

void FrmQVNTControl::Browse() {
  const QString chosen = QFileDialog::getOpenFileName(
      this, QString(), settings_->text(),
      tr("Quovex NT Settings Files (*.set);;All Files (*)"));
  if (chosen.isEmpty()) return;  // cancelled: the box stays as it was
  settings_->setText(chosen);
  view_->SetSettingsPath(chosen.toStdString());
}

void FrmQVNTControl::Render() {
  // Writes the box only when the text differs, since setText moves the cursor to the end. If the
  // user types in the middle of a path and the view answers with a change, the texts already match
  // and the cursor stays put.
  if (settings_->text().toStdString() != view_->settings_path()) {
    settings_->setText(QString::fromStdString(view_->settings_path()));
  }
  const QSignalBlocker block_show(show_);
  show_->setChecked(view_->show_checked());

  const auto& items = view_->measurement_groups();
  // Without this, clearing or selecting rows would call SelectGroup from inside Render and could
  // overwrite the selection about to be shown. The blocker lasts until the method returns.
  const QSignalBlocker block_groups(groups_);
  ResizeList(groups_, items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    QListWidgetItem* item = groups_->item(static_cast<int>(i));
    item->setText(QString::fromStdString(items[i].text));
    item->setData(Qt::UserRole, QString::fromStdString(items[i].key));
    item->setIcon(GroupIcon(items[i].image));
  }
  // The selection comes after the rows, as a rebuilt list has no current row. A row of -1 leaves
  // none selected.
  groups_->setCurrentRow(view_->selected_group());

  const auto& lines = view_->balance_groups();
  const QSignalBlocker block_balance(balance_);
  ResizeList(balance_, lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    QListWidgetItem* item = balance_->item(static_cast<int>(i));
    item->setText(QString::fromStdString(lines[i].text));
    item->setData(Qt::UserRole, lines[i].data);
  }
  balance_->setCurrentRow(view_->selected_balance());
}

}  // namespace mv
