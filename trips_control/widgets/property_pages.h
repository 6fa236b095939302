#ifndef MV_TRIPS_CONTROL_WIDGETS_PROPERTY_PAGES_H_
#define MV_TRIPS_CONTROL_WIDGETS_PROPERTY_PAGES_H_

#include <vector>

#include "controls/core/qt/property_page.h"
#include "trips_control/property_page_models.h"

class QCheckBox;
class QComboBox;
class QFontDialog;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mv {

class VX_Trips;

// The property pages of the trips control, shown by the property frame of
// controls/core over one or several VX_Trips objects (VxTripsDispatch).
// Registers them under the page ids the control names; may be called again.
void RegisterTripsPropertyPages();

// "General": name, status or history, digits, hiding channels without trips
// and the trip log file. Loads from the first control, writes every one.
class GeneralPageWidget final : public PropertyPage {
  Q_OBJECT

 public:
  explicit GeneralPageWidget(QWidget* parent = nullptr);
  QString Title() const override;

  QLineEdit* nameEdit() const { return name_; }
  QComboBox* modeBox() const { return mode_; }
  QLineEdit* digitsEdit() const { return digits_; }
  QCheckBox* hideBox() const { return hide_; }
  QCheckBox* loggingBox() const { return logging_; }
  QLineEdit* logNameEdit() const { return log_name_; }
  QPushButton* browseButton() const { return browse_; }

 protected:
  void Load(ControlObject& object) override;
  [[nodiscard]] HRESULT Save(ControlObject& object, std::string* error) override;

 private:
  void UpdateEnabling();
  GeneralPage Page() const;

  int lang_offset_ = 0;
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
class ExternalAppPageWidget final : public PropertyPage {
  Q_OBJECT

 public:
  explicit ExternalAppPageWidget(QWidget* parent = nullptr);
  QString Title() const override;

  QCheckBox* executeBox() const { return execute_; }
  QLineEdit* applicationEdit() const { return application_; }
  QLineEdit* minWaitEdit() const { return min_wait_; }
  QListWidget* tripList() const { return trips_; }
  QPushButton* testButton() const { return test_; }
  // What leaving the minimum-wait box does.
  void CommitMinWait();

 protected:
  void Load(ControlObject& object) override;
  [[nodiscard]] HRESULT Save(ControlObject& object, std::string* error) override;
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
class FontPageWidget final : public PropertyPage {
  Q_OBJECT

 public:
  explicit FontPageWidget(QWidget* parent = nullptr);
  // "Font" in the control's language once the page shows a control.
  QString Title() const override { return windowTitle(); }
  QFontDialog* fontDialog() const { return dialog_; }

 protected:
  void Load(ControlObject& object) override;
  [[nodiscard]] HRESULT Save(ControlObject& object, std::string* error) override;

 private:
  QFontDialog* dialog_ = nullptr;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_WIDGETS_PROPERTY_PAGES_H_
