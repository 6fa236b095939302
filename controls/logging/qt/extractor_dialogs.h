#ifndef MV_CONTROLS_LOGGING_QT_EXTRACTOR_DIALOGS_H_
#define MV_CONTROLS_LOGGING_QT_EXTRACTOR_DIALOGS_H_

#include <QDialog>

#include "controls/logging/qt/logging_text.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

namespace mv {

class VXExtractor;

// The extraction dialog: the data name, time range, channel list, output
// folder and file type of an extraction, taken into the extractor on OK.
// Connected to a server, OK writes the file and says what it wrote and
// which channels the server did not know.
class ExtractionDialog final : public QDialog {
  Q_OBJECT

 public:
  ExtractionDialog(VXExtractor* extractor, QWidget* parent, const LoggingText& text = {});

  QLineEdit* data_name() const { return data_name_; }
  QDateTimeEdit* start() const { return start_; }
  QDateTimeEdit* stop() const { return stop_; }
  QLineEdit* channels() const { return channels_; }
  QLineEdit* folder() const { return folder_; }
  QComboBox* file_type() const { return file_type_; }
  QLabel* fault() const { return fault_; }

 private:
  void Accept();

  VXExtractor* extractor_;
  LoggingText text_;
  QLineEdit* data_name_;
  QDateTimeEdit* start_;
  QDateTimeEdit* stop_;
  QLineEdit* channels_;
  QLineEdit* folder_;
  QComboBox* file_type_;
  QLabel* fault_;
};

// The clean-archives dialog: removes the archived values of the listed
// channels over a time range from the data-sharing server's archives,
// after asking (how many channels, which range), and then says what it
// removed. Stays open with the reason when the server refuses or is not
// there, and when the user declines.
class CleanArchivesDialog final : public QDialog {
  Q_OBJECT

 public:
  CleanArchivesDialog(VXExtractor* extractor, QWidget* parent, const LoggingText& text = {});

  QDateTimeEdit* start() const { return start_; }
  QDateTimeEdit* stop() const { return stop_; }
  QLineEdit* channels() const { return channels_; }
  QLabel* fault() const { return fault_; }

 private:
  void Accept();

  VXExtractor* extractor_;
  LoggingText text_;
  QDateTimeEdit* start_;
  QDateTimeEdit* stop_;
  QLineEdit* channels_;
  QLabel* fault_;
};

// Makes the extractor open both dialogs over `owner`, with the texts of the
// program's string table that `text` gives when they open.
void InstallExtractorDialogs(VXExtractor* extractor, QWidget* owner, LoggingText text = {});

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_QT_EXTRACTOR_DIALOGS_H_
