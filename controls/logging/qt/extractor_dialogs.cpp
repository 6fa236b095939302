/*
 * Builds the extraction and clean-archives dialogs and carries the user's choices into a
 * VXExtractor. The constructors fill the widgets from the extractor's present values, and nothing
 * flows back before OK, when Accept runs ReadSelection and then hands the range and channels to
 * the setters. Those calls must come before Extract or CleanArchives, which work on the
 * extractor's own members and take nothing but output pointers. A fault goes to the red label and
 * leaves the dialog open; success closes it through accept(). InstallExtractorDialogs registers
 * the callbacks through which the extractor opens either dialog.
 */
#include "controls/logging/qt/extractor_dialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

#include "controls/logging/log_rule_text.h"
#include "controls/logging/vx_extractor.h"
#include "platform/filetime.h"

namespace mv {
namespace {

// One hour in milliseconds, the unit QDateTime::addMSecs takes: 3600 * 1000 = 3,600,000.
constexpr int64_t kDefaultSpanMs = 3600 * 1000;
constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";
// Texts of the program's string table (English ids).
constexpr int kDataNameText = 1196;
constexpr int kCleanArchivesText = 1211;
constexpr int kArchiveExtractionText = 1285;
constexpr int kExtractionWrittenText = 1487;
constexpr int kUnknownChannelsText = 1488;
constexpr int kCleanQuestionText = 1489;
constexpr int kCleanedText = 1490;
constexpr int kTabTextTypeText = 1406;
constexpr int kCsvTypeText = 1407;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Goes from currency bits to FILETIME to Unix nanoseconds, then divides by 1,000,000 for the
// milliseconds QDateTime counts in: 1,500,000,000 ns become 1500 ms. Anything finer than a
// millisecond is dropped.
QDateTime FromFileTime(int64_t bits) {
  return QDateTime::fromMSecsSinceEpoch(FileTimeToUnixNanos(CurrencyBitsToFileTime(bits)) /
                                        1'000'000);
}
// The reverse of FromFileTime, step by step: 1500 ms become 1,500,000,000 ns before the conversion
// to FILETIME and currency bits.
int64_t ToFileTime(const QDateTime& time) {
  return FileTimeToCurrencyBits(UnixNanosToFileTime(time.toMSecsSinceEpoch() * 1'000'000));
}

QDateTimeEdit* TimeEdit(const char* name, QWidget* parent) {
  auto* edit = new QDateTimeEdit(parent);
  edit->setObjectName(name);
  edit->setDisplayFormat(kDateFormat);
  edit->setCalendarPopup(true);
  return edit;
}

// The extractor's range, or the last hour when it has none.
void ShowRange(const VXExtractor& extractor, QDateTimeEdit* start, QDateTimeEdit* stop) {
  // Both ends must be 0 to count as no range; with just one of them 0 the stored values are shown
  // as they are.
  if (extractor.Start() == 0 && extractor.Stop() == 0) {
    const QDateTime now = QDateTime::currentDateTime();
    start->setDateTime(now.addMSecs(-kDefaultSpanMs));
    stop->setDateTime(now);
    return;
  }
  start->setDateTime(FromFileTime(extractor.Start()));
  stop->setDateTime(FromFileTime(extractor.Stop()));
}

QLabel* FaultLabel(QWidget* parent) {
  auto* fault = new QLabel(parent);
  fault->setObjectName("lblFault");
  fault->setStyleSheet("color: #b00000");
  return fault;
}

// Wires Cancel alone. Each dialog connects `accepted` to its own Accept, so OK closes the dialog
// only once that method has checked the input and called accept().
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  box->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  box->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

// `pattern` with "|1", "|2", ... replaced by `values` in their order.
QString Filled(QString pattern, const QStringList& values) {
  // Placeholders count from 1, the list from 0, hence i + 1. With the values 3, 5 and a path,
  // "wrote |1 of |2 channels to |3" becomes "wrote 3 of 5 channels to" and the path. A placeholder
  // that a translated pattern lacks is simply not replaced.
  for (qsizetype i = 0; i < values.size(); ++i) {
    pattern.replace(QString("|%1").arg(i + 1), values[i]);
  }
  return pattern;
}

// The line naming the channels the server does not know, or "" for none.
QString UnknownChannelsLine(const LoggingText& text, const std::vector<int32_t>& unknown) {
  if (unknown.empty()) return {};
  // The blank line in front sets this off from the message it is appended to. Callers append the
  // result unconditionally, which is why no unknown channels must give an empty string.
  return "\n\n" + Filled(LoggingMessage(text, kUnknownChannelsText,
                                          QObject::tr("Unknown to the data server, so left out: |1")),
                           {Q(IdListText(unknown))});
}

// Reads the range and the channel list; false with the fault shown.
bool ReadSelection(QDateTimeEdit* start, QDateTimeEdit* stop, QLineEdit* channels,
                   QLabel* fault, int64_t* from, int64_t* to, std::vector<int32_t>* ids) {
  // The list is parsed into *ids before the range is checked, so the outputs may be partly written
  // on a false return and count only after true. Whether an empty list is acceptable is left to
  // the caller.
  if (!ParseIdList(channels->text().toStdString(), ids)) {
    fault->setText(QObject::tr("The channels are channel identifiers separated by commas."));
    return false;
  }
  *from = ToFileTime(start->dateTime());
  *to = ToFileTime(stop->dateTime());
  // A range whose ends are equal passes; only an end before the start is refused.
  if (*to < *from) {
    fault->setText(QObject::tr("The range ends before it begins."));
    return false;
  }
  return true;
}

}  // namespace

// The initialisers create the widgets with the extractor's values already in them; the body names
// them, sets the captions and lays them out. The extractor is read here but not changed, so Cancel
// on a freshly opened dialog leaves it as it was.
ExtractionDialog::ExtractionDialog(VXExtractor* extractor, QWidget* parent,
                                   const LoggingText& text)
    : QDialog(parent),
      extractor_(extractor),
      text_(text),
      data_name_(new QLineEdit(Q(extractor->DataName()), this)),
      start_(TimeEdit("dtStart", this)),
      stop_(TimeEdit("dtStop", this)),
      channels_(new QLineEdit(Q(IdListText(extractor->ChannelList())), this)),
      folder_(new QLineEdit(Q(extractor->OutputFolder()), this)),
      file_type_(new QComboBox(this)),
      fault_(FaultLabel(this)) {
  setObjectName("dlgExtraction");
  setWindowTitle(LoggingCaption(text, kArchiveExtractionText, tr("Archive extraction")));
  data_name_->setObjectName("txtDataName");
  channels_->setObjectName("txtChannels");
  folder_->setObjectName("txtFolder");
  // Empty, the extraction goes to the configuration's archive folder.
  folder_->setPlaceholderText(Q(extractor->DefaultOutputFolder()));
  file_type_->setObjectName("cboFileType");
  // In the order of ExtractionFormat.
  file_type_->addItem(
      LoggingMessage(text, kTabTextTypeText, tr("Text, tab-separated (*.txt)")));
  file_type_->addItem(
      LoggingMessage(text, kCsvTypeText, tr("Comma-separated values (*.csv)")));
  // The position in the list is the file type number, here and in Accept, so a new entry must keep
  // that match. A stored number outside the list, such as -1 or 2 with these two entries, selects
  // entry 0.
  file_type_->setCurrentIndex(
      extractor->FileType() >= 0 && extractor->FileType() < file_type_->count()
          ? extractor->FileType()
          : 0);
  ShowRange(*extractor, start_, stop_);
  auto* browse = new QPushButton(tr("..."), this);
  browse->setObjectName("cmdBrowse");
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Output folder"),
                                                             folder_->text());
    // A cancelled folder choice returns an empty string, which must not wipe the folder already
    // entered.
    if (!chosen.isEmpty()) folder_->setText(chosen);
  });
  auto* folder_row = new QHBoxLayout;
  folder_row->addWidget(folder_);
  folder_row->addWidget(browse);
  auto* form = new QFormLayout(this);
  form->addRow(LoggingCaption(text, kDataNameText, tr("Data name:")), data_name_);
  form->addRow(tr("From:"), start_);
  form->addRow(tr("To:"), stop_);
  form->addRow(tr("Channels:"), channels_);
  form->addRow(tr("Output folder:"), folder_row);
  form->addRow(tr("File type:"), file_type_);
  form->addRow(fault_);
  QDialogButtonBox* box = OkCancel(this);
  connect(box, &QDialogButtonBox::accepted, this, &ExtractionDialog::Accept);
  form->addRow(box);
}

// Hands every field to the extractor before it extracts. If Extract then fails, the values stay in
// the extractor, and the user can correct a field and press OK again. Without an archive reader OK
// just keeps the settings and closes.
void ExtractionDialog::Accept() {
  int64_t from = 0;
  int64_t to = 0;
  std::vector<int32_t> ids;
  if (!ReadSelection(start_, stop_, channels_, fault_, &from, &to, &ids)) return;
  extractor_->SetDataName(data_name_->text().toStdString());
  extractor_->SetTimeRange(from, to);
  extractor_->SetChannelList(ids);
  extractor_->SetOutputFolder(folder_->text().toStdString());
  extractor_->SetFileType(file_type_->currentIndex());
  // Connected to a server, OK extracts and says what it wrote; the dialog
  // stays open on failure.
  if (extractor_->HasArchiveReader()) {
    std::string error;
    ExtractionReport report;
    // Extract does the checks ReadSelection leaves out, such as an empty channel list or an
    // unusable data name, and its error text is shown unchanged.
    if (FAILED(extractor_->Extract(&report, &error))) {
      fault_->setText(QString::fromStdString(error));
      return;
    }
    // Compares what was written with what was asked for: five listed channels of which two are
    // unknown give "3 of 5", and the two are named in the line appended below.
    const QString written =
        Filled(LoggingMessage(text_, kExtractionWrittenText,
                              tr("The extraction wrote |1 of |2 channels to |3.")),
               {QString::number(report.written), QString::number(ids.size()), Q(report.path)});
    QMessageBox::information(this, windowTitle(), written + UnknownChannelsLine(text_, report.skipped));
  }
  accept();
}

CleanArchivesDialog::CleanArchivesDialog(VXExtractor* extractor, QWidget* parent,
                                         const LoggingText& text)
    : QDialog(parent),
      extractor_(extractor),
      text_(text),
      start_(TimeEdit("dtStart", this)),
      stop_(TimeEdit("dtStop", this)),
      channels_(new QLineEdit(Q(IdListText(extractor->ChannelList())), this)),
      fault_(FaultLabel(this)) {
  setObjectName("dlgCleanArchives");
  setWindowTitle(LoggingCaption(text, kCleanArchivesText, tr("Clean Archives")));
  channels_->setObjectName("txtChannels");
  ShowRange(*extractor, start_, stop_);
  auto* form = new QFormLayout(this);
  form->addRow(new QLabel(tr("Removes the archived values of these channels in this range.")));
  form->addRow(tr("From:"), start_);
  form->addRow(tr("To:"), stop_);
  form->addRow(tr("Channels:"), channels_);
  form->addRow(fault_);
  QDialogButtonBox* box = OkCancel(this);
  connect(box, &QDialogButtonBox::accepted, this, &CleanArchivesDialog::Accept);
  form->addRow(box);
}

// The checks, the question and the removal run in that order, and the extractor's range and
// channels are replaced only after Yes. Declining therefore leaves its settings as they were.
void CleanArchivesDialog::Accept() {
  int64_t from = 0;
  int64_t to = 0;
  std::vector<int32_t> ids;
  if (!ReadSelection(start_, stop_, channels_, fault_, &from, &to, &ids)) return;
  if (ids.empty()) {
    fault_->setText(tr("Name at least one channel."));
    return;
  }
  // Tested before the question, so the user is not asked to confirm a removal that cannot be
  // carried out.
  if (!extractor_->HasArchiveCleaner()) {
    fault_->setText(tr("The data-sharing server is not connected."));
    return;
  }
  // Deleting archived values asks first; No removes nothing and leaves the
  // dialog open.
  const QStringList what{QString::number(ids.size()), start_->text(), stop_->text()};
  // The range is quoted as the edit fields display it, and the closing message reuses the same
  // strings, so both name the range in the same form.
  const QString question = Filled(
      LoggingMessage(text_, kCleanQuestionText,
                     tr("Remove the archived values of |1 channels from |2 to |3 from the "
                        "server's archives? They cannot be restored.")),
      what);
  // No is the default button, so pressing Enter straight away declines. Any answer other than Yes
  // counts as a refusal.
  if (QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // CleanArchives takes its range and channels from the extractor, so both must be set before the
  // call.
  extractor_->SetTimeRange(from, to);
  extractor_->SetChannelList(ids);
  CleanReport report;
  if (const HRESULT hr = extractor_->CleanArchives(&report); FAILED(hr)) {
    char code[16];
    // "0x", eight hex digits and the terminator need 11 of the 16 bytes. The cast is there because
    // %X expects an unsigned value; E_FAIL prints as 0x80004005.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    fault_->setText(tr("The data-sharing server refused to clean the archives (%1).").arg(code));
    return;
  }
  // Counts the channels passed on for cleaning, not those listed: five listed with two unknown
  // give 3 here, and the two follow in the appended line.
  const QString removed =
      Filled(LoggingMessage(text_, kCleanedText,
                            tr("The archived values of |1 channels from |2 to |3 were removed.")),
             {QString::number(report.cleaned.size()), what[1], what[2]});
  QMessageBox::information(this, windowTitle(), removed + UnknownChannelsLine(text_, report.unknown));
  accept();
}

// Each opening builds a new dialog on the stack, so it starts from the extractor's values at that
// moment, and exec() blocks until it closes. QPointer turns null when the owner is destroyed, in
// which case the dialog opens without a parent. The result of exec() is ignored because Accept has
// already stored the values.
void InstallExtractorDialogs(VXExtractor* extractor, QWidget* owner, LoggingText text) {
  extractor->SetExtractionDialog([owner = QPointer<QWidget>(owner), text](VXExtractor& target) {
    ExtractionDialog dialog(&target, owner, text);
    (void)dialog.exec();
  });
  extractor->SetCleanArchivesDialog([owner = QPointer<QWidget>(owner), text](VXExtractor& target) {
    CleanArchivesDialog dialog(&target, owner, text);
    (void)dialog.exec();
  });
}

}  // namespace mv
