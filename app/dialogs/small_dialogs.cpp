/*
 * Builds four small dialogs in code and connects them to logic kept elsewhere. The name and
 * start-time dialogs copy values from a caller's object into their widgets and hand them back when
 * the user confirms; the network dialog rebuilds its list from a query, and the about window only
 * shows texts and starts a program. Captions are looked up by number with a fallback text. The two
 * Ask functions run their dialog modally and reduce the ways of closing it to one result.
 */
#include "app/dialogs/small_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/shell/about_text.h"
#include "app/shell/sys_info.h"
#include "platform/file_util.h"

namespace mv {
namespace {

// The parent owns the button and deletes it; the object name is what findChild and style sheets
// can address it by.
QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

QLineEdit* Edit(QWidget* parent, const char* name, const std::string& value) {
  auto* edit = new QLineEdit(QString::fromStdString(value), parent);
  edit->setObjectName(name);
  return edit;
}

// The contact address of the QLM edition.
constexpr char kQlmContact[] = "support@qlm-daq.example";

}  // namespace

// The widgets start as copies of *naming, and nothing is written back while the user edits; that
// happens in Close.
DlgExperimentName::DlgExperimentName(ManualLogNaming* naming, const DialogText& text,
                                     QWidget* parent)
    : QDialog(parent), naming_(naming) {
  setObjectName("dlgExperimentName");
  setWindowTitle(Tr(text, 1275, "Name Manual Log"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Tr(text, 1276, "Name to assign to logged data:"), this));
  name_ = Edit(this, "txtName", naming->name);
  layout->addWidget(name_);
  ask_ = new QCheckBox(Tr(text, 1277, "Ask for a new name when logging starts"), this);
  ask_->setObjectName("chkAskName");
  ask_->setChecked(naming->ask_for_name);
  copy_ = new QCheckBox(Tr(text, 1348, "Copy name to title of open graphic group(s)"), this);
  copy_->setObjectName("chkCopyGfxName");
  copy_->setChecked(naming->copy_to_graphics);
  layout->addWidget(ask_);
  layout->addWidget(copy_);
  auto* buttons = new QHBoxLayout;
  QPushButton* ok = Button(this, "OKButton", Tr(text, 1062, "OK"));
  QPushButton* cancel = Button(this, "CancelButton", Tr(text, 1061, "Cancel"));
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { Close(true); });
  connect(cancel, &QPushButton::clicked, this, [this] { Close(false); });
}

// Both buttons end here. ApplyExperimentName gets the three widget values together with the
// button's answer, and its result is kept for accepted_name. Esc and the window's close button go
// straight to reject, so accepted_ then keeps its initial false.
void DlgExperimentName::Close(bool ok) {
  accepted_ = ApplyExperimentName(
      naming_, {name_->text().toStdString(), ask_->isChecked(), copy_->isChecked()}, ok);
  ok ? accept() : reject();
}

// The answer comes from the dialog's stored result, not from the code exec returns.
bool AskExperimentName(QWidget* owner, ManualLogNaming* naming, const DialogText& text) {
  DlgExperimentName dialog(naming, text, owner);
  dialog.exec();
  return dialog.accepted_name();
}

FrmLogStartTime::FrmLogStartTime(LogStartTime* logic, bool ask_time, const DialogText& text,
                                 QWidget* parent)
    : QDialog(parent), logic_(logic) {
  setObjectName("frmLogStartTime");
  setWindowTitle(Tr(text, 1193, "Logging Information"));
  // Load must come before the edits are made, because they copy date_time_text and log_name once,
  // at construction.
  logic_->Load();
  auto* layout = new QVBoxLayout(this);
  auto* start_label = new QLabel(Tr(text, 1194,
                                    "The start date and time for the measurement data is not "
                                    "available. Please enter your own date and time:"),
                                 this);
  start_label->setObjectName("lblStartDate");
  start_label->setWordWrap(true);
  date_time_ = Edit(this, "txtDateTime", logic_->date_time_text);
  layout->addWidget(start_label);
  layout->addWidget(date_time_);
  // Without ask_time the date field is hidden but still exists, so the OK handler can read it in
  // both cases and hands back the loaded text unchanged.
  start_label->setVisible(ask_time);
  date_time_->setVisible(ask_time);
  layout->addWidget(new QLabel(Tr(text, 1292, "Name for identification of this data:"), this));
  data_name_ = Edit(this, "txtDataName", logic_->log_name);
  layout->addWidget(data_name_);
  auto* buttons = new QHBoxLayout;
  QPushButton* ok = Button(this, "cmdOK", Tr(text, 1062, "OK"));
  QPushButton* cancel = Button(this, "cmdCancel", Tr(text, 1061, "Cancel"));
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // Runs when Enter is pressed or the field loses the focus. CheckTime works on date_time_text in
  // place, so the text goes in, is checked and is shown again as the logic left it. setText does
  // not emit editingFinished, so this does not call itself.
  connect(date_time_, &QLineEdit::editingFinished, this, [this] {
    logic_->date_time_text = date_time_->text().toStdString();
    logic_->CheckTime();
    date_time_->setText(QString::fromStdString(logic_->date_time_text));
  });
  // The date text is stored before Ok, which is given only the name. Whatever Ok leaves in
  // date_time_text is shown again, since on a false result the dialog stays open for another try.
  connect(ok, &QPushButton::clicked, this, [this] {
    logic_->date_time_text = date_time_->text().toStdString();
    const bool close = logic_->Ok(data_name_->text().toStdString());
    date_time_->setText(QString::fromStdString(logic_->date_time_text));
    if (close) accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    logic_->valid = false;
    reject();
  });
}

// Esc or closing the window skips the Cancel handler, so valid is cleared here for every exit but
// OK. Callers then need to look at valid alone.
void AskLogStartTime(QWidget* owner, LogStartTime* logic, bool ask_time, const DialogText& text) {
  FrmLogStartTime dialog(logic, ask_time, text, owner);
  if (dialog.exec() != QDialog::Accepted) logic->valid = false;
}

// The source and both text functions are kept as members because each refresh needs them again,
// long after the constructor's arguments are gone.
DlgNetwork::DlgNetwork(NetworkStatusSource source, const DialogText& text,
                       std::function<std::string(int64_t)> time_text, QWidget* parent)
    : QDialog(parent),
      source_(std::move(source)),
      text_(text),
      time_text_(std::move(time_text)) {
  setObjectName("dlgNetwork");
  setWindowTitle(Tr(text, 1248, "Network Status"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QTreeWidget(this);
  list_->setObjectName("lvComputers");
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  QPushButton* refresh = Button(this, "cmdRefresh", Tr(text, 1249, "&Refresh"));
  QPushButton* close = Button(this, "cmdClose", Tr(text, 1250, "&Close"));
  buttons->addWidget(refresh);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(refresh, &QPushButton::clicked, this, &DlgNetwork::RefreshNetworkList);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // The first fill comes last, as it needs list_.
  RefreshNetworkList();
}

// The list is cleared before the server is asked, so no entries of an earlier answer stay behind
// when there is no new one. An unset source_ is treated like a source without a connection.
void DlgNetwork::RefreshNetworkList() {
  list_->clear();
  const std::optional<std::vector<NetworkPc>> pcs = source_ ? source_() : std::nullopt;
  if (!pcs) return;  // no connection to the server: an empty list
  const QIcon up = style()->standardIcon(QStyle::SP_DialogApplyButton);
  const QIcon down = style()->standardIcon(QStyle::SP_DialogCancelButton);
  // BuildNetworkList gets a function that can be called in any case: with no text_ set it gives
  // back the fallback, where calling an empty std::function would throw.
  const auto text = [this](int id, const std::string& fallback) {
    return text_ ? text_(id, fallback) : fallback;
  };
  for (const NetworkListItem& entry : BuildNetworkList(*pcs, text, time_text_)) {
    // Constructing the item with list_ as parent appends it and makes the tree its owner.
    auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(entry.text)});
    item->setIcon(0, entry.up ? up : down);
    // The key and the state are stored under user roles, which the view does not draw; code can
    // read them from the item without parsing its text.
    item->setData(0, Qt::UserRole, QString::fromStdString(entry.key));
    item->setData(0, Qt::UserRole + 1, entry.up ? "UP" : "DOWN");
    item->setToolTip(0, QString::fromStdString(entry.status));
  }
}

FrmAbout::FrmAbout(const std::string& product, bool qlm_edition, const Registry& registry,
                   const DialogText& text, QWidget* parent, ProgramStarter start)
    : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle(Tr(text, 1063, "About"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QString::fromStdString(AboutTitle(product, registry)), this);
  title->setObjectName("lblTitle");
  auto* version = new QLabel(tr("Measuring suite for bridge and strain-gauge instruments"), this);
  version->setObjectName("lblVersion");
  auto* description = new QLabel(Tr(text, 1069, ""), this);
  description->setObjectName("lblDescription");
  description->setWordWrap(true);
  // Held as std::string rather than passed through Tr, because EditionDisclaimer may still rework
  // it. Without a text function it starts empty.
  std::string disclaimer = text ? text(1066, "") : "";
  if (qlm_edition) disclaimer = EditionDisclaimer(disclaimer, kQlmContact);
  auto* contact = new QLabel(QString::fromStdString(disclaimer), this);
  contact->setObjectName("lblDisclaimer");
  contact->setWordWrap(true);
  for (QLabel* label : {title, version, description, contact}) layout->addWidget(label);
  auto* buttons = new QHBoxLayout;
  QPushButton* ok = Button(this, "cmdOK", Tr(text, 1065, "OK"));
  QPushButton* info = Button(this, "cmdSysInfo", Tr(text, 1064, "&System Info..."));
  buttons->addWidget(ok);
  buttons->addWidget(info);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  const QString caption = QString::fromStdString(product);
  // The handler runs after the constructor has returned: caption and start are captured by value,
  // while registry is a reference, which is why it must outlive the window.
  connect(info, &QPushButton::clicked, this, [this, caption, &registry, start] {
    // The message box appears only when StartSysInfo reports that it started nothing.
    if (StartSysInfo(registry, IsExecutableFile, start)) return;
    QMessageBox::information(this, caption, kSysInfoUnavailable);
  });
}

}  // namespace mv
