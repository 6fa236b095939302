#ifndef MV_TRIPS_CONTROL_WIDGETS_PROPERTY_PAGES_H_
#define MV_TRIPS_CONTROL_WIDGETS_PROPERTY_PAGES_H_

#include <vector>

#include <QWidget>

#include "trips_control/property_page_models.h"

class QCheckBox;
class QComboBox;
class QFontDialog;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mv {

class VX_Trips;

// One page of the trips control's property frame. Pages load from the first
// selected control; Apply writes when the page was changed.
class TripsPropertyPage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // The frame hands the page its controls (never empty).
  virtual void SetObjects(const std::vector<VX_Trips*>& controls) = 0;
  virtual void Apply() = 0;
  bool changed() const { return changed_; }

 signals:
  void Changed();

 protected:
  void MarkChanged() {
    changed_ = true;
    emit Changed();
  }
  void ClearChanged() { changed_ = false; }

 private:
  bool changed_ = false;
};

// "General": name, status or history, digits, hiding channels without trips
// and the trip log file. Applies to every selected control.
class GeneralPageWidget final : public TripsPropertyPage {
  Q_OBJECT

 public:
  explicit GeneralPageWidget(QWidget* parent = nullptr);
  void SetObjects(const std::vector<VX_Trips*>& controls) override;
  void Apply() override;

  QLineEdit* nameEdit() const { return name_; }
  QComboBox* modeBox() const { return mode_; }
  QLineEdit* digitsEdit() const { return digits_; }
  QCheckBox* hideBox() const { return hide_; }
  QCheckBox* loggingBox() const { return logging_; }
  QLineEdit* logNameEdit() const { return log_name_; }
  QPushButton* browseButton() const { return browse_; }

 private:
  void UpdateEnabling();
  GeneralPage Page() const;

  std::vector<VX_Trips*> controls_;
  QLineEdit* name_ = nullptr;
  QComboBox* mode_ = nullptr;
  QLineEdit* digits_ = nullptr;
  QCheckBox* hide_ = nullptr;
  QCheckBox* logging_ = nullptr;
  QLineEdit* log_name_ = nullptr;
  QPushButton* browse_ = nullptr;
};

// "Execute application": the command line, the switch, the minimum wait and
// the server's trips that start it. Reads and writes the first control only.
class ExternalAppPageWidget final : public TripsPropertyPage {
  Q_OBJECT

 public:
  explicit ExternalAppPageWidget(QWidget* parent = nullptr);
  void SetObjects(const std::vector<VX_Trips*>& controls) override;
  void Apply() override;

  QCheckBox* executeBox() const { return execute_; }
  QLineEdit* applicationEdit() const { return application_; }
  QLineEdit* minWaitEdit() const { return min_wait_; }
  QListWidget* tripList() const { return trips_; }
  QPushButton* testButton() const { return test_; }
  // What leaving the minimum-wait box does.
  void CommitMinWait();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  VX_Trips* control_ = nullptr;
  std::vector<TripLine> lines_;
  ExternalAppPage page_;
  QCheckBox* execute_ = nullptr;
  QLineEdit* application_ = nullptr;
  QLineEdit* min_wait_ = nullptr;
  QListWidget* trips_ = nullptr;
  QPushButton* test_ = nullptr;
};

// The font page: edits the control's Font, for every selected control.
class FontPageWidget final : public TripsPropertyPage {
  Q_OBJECT

 public:
  explicit FontPageWidget(QWidget* parent = nullptr);
  void SetObjects(const std::vector<VX_Trips*>& controls) override;
  void Apply() override;
  QFontDialog* fontDialog() const { return dialog_; }

 private:
  std::vector<VX_Trips*> controls_;
  QFontDialog* dialog_ = nullptr;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_WIDGETS_PROPERTY_PAGES_H_
