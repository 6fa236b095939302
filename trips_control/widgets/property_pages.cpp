/*
 * Implements the three property pages of the trips control and registers their factories under the
 * control's page ids. Load finds the control behind the given object and fills the widgets, edits
 * call MarkDirty, and Save carries the widgets' state back to the control. The general and
 * external application pages pass their values through GeneralPage and ExternalAppPage, while the
 * font page converts directly between QFont and UiFont. Load also picks the language, so it must
 * run before a page shows the control's own texts.
 */
#include "trips_control/widgets/property_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/localize_widgets.h"
#include "resources/strings/limtrak_strings.h"
#include "trips_control/vx_trips.h"
#include "trips_control/vx_trips_dispatch.h"

namespace mv {
namespace {

// Returns the widget with its own type, so it can be created, tagged and stored in one expression.
template <typename W>
W* Tagged(W* widget, const char* tag) {
  widget->setProperty("tag", tag);
  return widget;
}

// The label of `field`: its access key gives `field` the focus.
QLabel* Buddied(QLabel* label, QWidget* field) {
  label->setBuddy(field);
  return label;
}

// The offset selects the language within the string table; the fallback is used when the table has
// no such string.
QString Text(int id, int offset, const char* fallback) {
  return QString::fromUtf8(
      std::string(LoadResString(LimtrakStringTable(), id + offset).value_or(fallback)).c_str());
}

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" as a Qt filter list.
QString QtFilter(const QString& pairs) {
  // The parts alternate between label and pattern, and only the labels are kept because Qt reads
  // the pattern from their parentheses. The example above gives "Text Files (*.txt);;All Files
  // (*.*)". A last part without a partner is dropped.
  const QStringList parts = pairs.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
  return filters.join(";;");
}

std::string Std(const QString& text) { return text.toStdString(); }

// The trips control behind a control object, or null for another kind.
VX_Trips* TripsOf(ControlObject& object) {
  auto* dispatch = dynamic_cast<VxTripsDispatch*>(&object);
  return dispatch != nullptr ? &dispatch->control() : nullptr;
}

constexpr char kNotATripsControl[] = "The object is not a trips control.";

// The font page's title ("Font").
constexpr int kFontPageTitleId = 1035;

}  // namespace

// Has to run before a page is asked for by its id. Each factory makes a new page under the given
// parent.
void RegisterTripsPropertyPages() {
  RegisterPropertyPage(VxTripsDispatch::kMainPageId,
                       [](QWidget* parent) { return new GeneralPageWidget(parent); });
  RegisterPropertyPage(VxTripsDispatch::kExternalAppPageId,
                       [](QWidget* parent) { return new ExternalAppPageWidget(parent); });
  RegisterPropertyPage(VxTripsDispatch::kFontPageId,
                       [](QWidget* parent) { return new FontPageWidget(parent); });
}

GeneralPageWidget::GeneralPageWidget(QWidget* parent) : PropertyPage(parent) {
  setWindowTitle("General");
  setProperty("tag", "1033");
  name_ = new QLineEdit;
  mode_ = new QComboBox;
  digits_ = new QLineEdit;
  hide_ = Tagged(new QCheckBox("Hide channels without trips"), "1086");
  logging_ = Tagged(new QCheckBox("Generate logfile on trips"), "1087");
  log_name_ = new QLineEdit;
  browse_ = Tagged(new QPushButton("Browse..."), "1088");
  auto* grid = new QGridLayout(this);
  grid->addWidget(Buddied(Tagged(new QLabel("Name:"), "1083"), name_), 0, 0);
  grid->addWidget(name_, 0, 1, 1, 2);
  grid->addWidget(Buddied(Tagged(new QLabel("Show As:"), "1084"), mode_), 1, 0);
  grid->addWidget(mode_, 1, 1, 1, 2);
  grid->addWidget(Buddied(Tagged(new QLabel("Presented accuracy (digits):"), "1085"), digits_), 2,
                  0);
  grid->addWidget(digits_, 2, 1, 1, 2);
  grid->addWidget(hide_, 3, 0, 1, 3);
  grid->addWidget(logging_, 4, 0, 1, 3);
  grid->addWidget(log_name_, 5, 0, 1, 2);
  grid->addWidget(browse_, 5, 2);
  grid->setRowStretch(6, 1);

  // The signals textEdited, clicked and activated report user actions only, so filling the widgets
  // in Load does not mark the page as changed through them.
  for (QLineEdit* edit : {name_, digits_, log_name_}) {
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkDirty(); });
  }
  connect(hide_, &QCheckBox::clicked, this, [this] { MarkDirty(); });
  connect(mode_, &QComboBox::activated, this, [this] {
    UpdateEnabling();
    MarkDirty();
  });
  connect(logging_, &QCheckBox::clicked, this, [this] {
    MarkDirty();
    UpdateEnabling();
  });
  connect(browse_, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getSaveFileName(
        this, QString(), log_name_->text(),
        QtFilter(Text(1130, lang_offset_, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*")));
    // An empty name means the file dialog was cancelled, and the present name stays.
    if (file.isEmpty()) return;
    // Setting the text from code sends no textEdited, so the change has to be marked by hand.
    log_name_->setText(file);
    MarkDirty();
  });
}

QString GeneralPageWidget::Title() const { return windowTitle(); }

void GeneralPageWidget::Load(ControlObject& object) {
  VX_Trips* control = TripsOf(object);
  if (control == nullptr) return;
  // Kept in a member because the Browse button needs the language later, when no control is at
  // hand.
  lang_offset_ = control->LanguageOffset();
  LocalizePage(this, LimtrakStringTable(), lang_offset_);
  // Load can run more than once, so the old items go first. The order of the two items gives
  // mode_index its meaning: 0 is the current status, 1 the history. They must exist before the
  // index is set below.
  mode_->clear();
  mode_->addItem(Text(1089, lang_offset_, "Current Status"));
  mode_->addItem(Text(1090, lang_offset_, "History"));

  const GeneralPage page = GeneralPage::Load(*control);
  name_->setText(QString::fromStdString(page.name));
  mode_->setCurrentIndex(page.mode_index);
  hide_->setChecked(page.hide_tripless == kChecked);
  logging_->setChecked(page.logging == kChecked);
  log_name_->setText(QString::fromStdString(page.log_name));
  digits_->setText(QString::fromStdString(page.digits));
  // The setters above do not send the user signals that otherwise lead to UpdateEnabling, so it is
  // called directly.
  UpdateEnabling();
}

// Takes a snapshot of the widgets, used both for enabling and for saving. The partly checked state
// is tested first because isChecked is true for it as well.
GeneralPage GeneralPageWidget::Page() const {
  GeneralPage page;
  page.name = Std(name_->text());
  page.mode_index = mode_->currentIndex();
  page.hide_tripless = hide_->checkState() == Qt::PartiallyChecked ? kGreyed
                       : hide_->isChecked()                        ? kChecked
                                                                   : kUnchecked;
  page.logging = logging_->checkState() == Qt::PartiallyChecked ? kGreyed
                 : logging_->isChecked()                        ? kChecked
                                                                : kUnchecked;
  page.log_name = Std(log_name_->text());
  page.digits = Std(digits_->text());
  return page;
}

// Works from what the widgets show now, not from the control, so fields follow an edit before it
// is applied. Browse goes with the log name because it only fills that field.
void GeneralPageWidget::UpdateEnabling() {
  const GeneralPage page = Page();
  hide_->setEnabled(page.hide_enabled());
  log_name_->setEnabled(page.log_name_enabled());
  browse_->setEnabled(page.log_name_enabled());
}

HRESULT GeneralPageWidget::Save(ControlObject& object, std::string* error) {
  VX_Trips* control = TripsOf(object);
  if (control == nullptr) {
    *error = kNotATripsControl;
    return E_NOINTERFACE;
  }
  // Apply takes a list of controls; Save handles one object for each call, so the list has a
  // single element.
  VX_Trips* const one[] = {control};
  Page().Apply(one, control->Locale());
  return S_OK;
}

ExternalAppPageWidget::ExternalAppPageWidget(QWidget* parent) : PropertyPage(parent) {
  setWindowTitle("Execute application");
  setProperty("tag", "1138");
  execute_ = Tagged(new QCheckBox("Execute application when trips occur"), "1138");
  application_ = new QLineEdit;
  min_wait_ = new QLineEdit("0");
  trips_ = new QListWidget;
  trips_->setSelectionMode(QAbstractItemView::MultiSelection);
  test_ = Tagged(new QPushButton("Execute now"), "1134");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(execute_);
  layout->addWidget(Buddied(Tagged(new QLabel("Application to execute:"), "1135"), application_));
  layout->addWidget(application_);
  layout->addWidget(
      Buddied(Tagged(new QLabel("Minimum time between 2 calls (sec.):"), "1136"), min_wait_));
  layout->addWidget(min_wait_);
  layout->addWidget(Buddied(
      Tagged(new QLabel("Select trip(s) that should trigger the application:"), "1137"), trips_));
  layout->addWidget(trips_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(test_);
  layout->addLayout(row);

  // Lets eventFilter see the field lose focus, which is when the typed time is committed.
  min_wait_->installEventFilter(this);
  connect(application_, &QLineEdit::textEdited, this, [this] { MarkDirty(); });
  connect(min_wait_, &QLineEdit::textEdited, this, [this] { MarkDirty(); });
  connect(execute_, &QCheckBox::clicked, this, [this] { MarkDirty(); });
  // Unlike textEdited and clicked, this signal also comes when code changes the selection, as Load
  // does.
  connect(trips_, &QListWidget::itemSelectionChanged, this, [this] { MarkDirty(); });
  connect(test_, &QPushButton::clicked, this, [this] {
    // Applies what the page shows first, then starts the program at once.
    MarkDirty();
    std::string error;
    // The program starts only if applying succeeded, so it runs with the settings on display.
    // ExecuteExternalNow does not ask for the check box or the minimum time, so the button works
    // with execution switched off.
    if (Apply(&error) && control_ != nullptr) control_->ExecuteExternalNow();
  });
}

QString ExternalAppPageWidget::Title() const { return windowTitle(); }

bool ExternalAppPageWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == min_wait_ && event->type() == QEvent::FocusOut) CommitMinWait();
  // The event is passed on after the commit, so the field still gets its normal focus handling.
  return PropertyPage::eventFilter(watched, event);
}

// Moves the typed time into page_. Does nothing until a trips control is loaded, as its locale is
// needed to read the text.
void ExternalAppPageWidget::CommitMinWait() {
  if (control_ == nullptr) return;
  // A text beyond a single stays as typed, for the user to correct.
  if (!page_.SetMinWaitText(Std(min_wait_->text()), control_->Locale())) return;
  // Writes the accepted value back in the control's locale, so the field shows the number that
  // will be saved.
  min_wait_->setText(QString::fromStdString(SingleText(page_.min_wait, control_->Locale())));
}

// Remembers the control without owning it; Save, CommitMinWait and the test button use it later.
// Another kind of object leaves control_ null, which turns them into no-ops or skips the launch.
void ExternalAppPageWidget::Load(ControlObject& object) {
  control_ = TripsOf(object);
  if (control_ == nullptr) return;
  LocalizePage(this, LimtrakStringTable(), control_->LanguageOffset());
  // When the trips cannot be read the list is emptied, so no lines of an earlier load remain.
  if (FAILED(LoadTripLines(control_->Server(), control_->Locale(), &lines_))) lines_.clear();
  page_ = ExternalAppPage::Load(*control_, lines_);
  trips_->clear();
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Creating the item with the list as parent appends it and gives the list ownership. It must
    // be in the list before setSelected, which has no effect on a loose item. Row i, lines_[i] and
    // page_.selected[i] belong together, and Save relies on that order, so the list must not be
    // sorted.
    auto* item = new QListWidgetItem(QString::fromStdString(lines_[i].text), trips_);
    item->setSelected(page_.selected[i]);
  }
  execute_->setChecked(page_.execute);
  application_->setText(QString::fromStdString(page_.application));
  min_wait_->setText(QString::fromStdString(SingleText(page_.min_wait, control_->Locale())));
}

HRESULT ExternalAppPageWidget::Save(ControlObject& object, std::string* error) {
  // Only the first control is written.
  if (control_ == nullptr || TripsOf(object) != control_) return S_OK;
  // The field may still have the focus, for instance when Enter triggers the default button, so
  // the time is committed here as well.
  CommitMinWait();
  page_.application = Std(application_->text());
  page_.execute = execute_->isChecked();
  for (int i = 0; i < trips_->count() && static_cast<size_t>(i) < page_.selected.size(); ++i) {
    page_.selected[static_cast<size_t>(i)] = trips_->item(i)->isSelected();
  }
  // Runs once page_ holds all the widgets' values; lines_ must still be the list that the
  // selection flags were loaded for.
  const HRESULT hr = page_.Apply(control_, lines_);
  if (FAILED(hr)) *error = "The chosen trips could not be set: " + HResultText(hr);
  return hr;
}

FontPageWidget::FontPageWidget(QWidget* parent) : PropertyPage(parent) {
  // No control is known yet, so the title starts in English; Load replaces it with the control's
  // language.
  setWindowTitle(Text(kFontPageTitleId, kLangOffsetEnglish, "Font"));
  dialog_ = new QFontDialog(this);
  // A QFontDialog is a window of its own by default; this flag makes it an ordinary child that
  // fits in the layout. The native dialog cannot be embedded this way, and its buttons would
  // compete with those of the surrounding frame.
  dialog_->setWindowFlags(Qt::Widget);
  dialog_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dialog_);
  connect(dialog_, &QFontDialog::currentFontChanged, this, [this] { MarkDirty(); });
}

void FontPageWidget::Load(ControlObject& object) {
  VX_Trips* control = TripsOf(object);
  if (control == nullptr) return;
  setWindowTitle(Text(kFontPageTitleId, control->LanguageOffset(), "Font"));
  const UiFont& ui = control->Font();
  QFont font(QString::fromStdString(ui.name));
  // Sizes are in points and may have a fraction, such as 8.25, which the integer setter would
  // lose.
  font.setPointSizeF(ui.size);
  font.setBold(ui.bold);
  font.setItalic(ui.italic);
  font.setUnderline(ui.underline);
  font.setStrikeOut(ui.strikeout);
  dialog_->setCurrentFont(font);
}

HRESULT FontPageWidget::Save(ControlObject& object, std::string* error) {
  VX_Trips* control = TripsOf(object);
  if (control == nullptr) {
    *error = kNotATripsControl;
    return E_NOINTERFACE;
  }
  const QFont font = dialog_->currentFont();
  UiFont ui;
  ui.name = Std(font.family());
  // Load sets the size in points, so this gives points back; for a font sized in pixels it would
  // be -1.
  ui.size = font.pointSizeF();
  ui.bold = font.bold();
  ui.italic = font.italic();
  ui.underline = font.underline();
  ui.strikeout = font.strikeOut();
  // Called once with the complete font, so the control does not pass through half-changed states.
  control->SetFont(ui);
  return S_OK;
}

}  // namespace mv
