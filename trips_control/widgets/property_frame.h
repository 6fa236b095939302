#ifndef MV_TRIPS_CONTROL_WIDGETS_PROPERTY_FRAME_H_
#define MV_TRIPS_CONTROL_WIDGETS_PROPERTY_FRAME_H_

#include <vector>

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace mv {

class VX_Trips;
class TripsPropertyPage;

// The property frame of one or several trips controls: the general page,
// the external-application page and the font page as tabs, with OK, Cancel,
// Apply (enabled once a page changed) and Help (the control's page of the
// suite's documentation). The caption is the first control's Name.
class TripsPropertyFrame final : public QDialog {
  Q_OBJECT

 public:
  TripsPropertyFrame(const std::vector<VX_Trips*>& controls, QWidget* parent = nullptr);

  TripsPropertyPage* page(int index) const;
  QPushButton* applyButton() const { return apply_; }
  QPushButton* okButton() const { return ok_; }
  // Runs every changed page's apply step.
  void ApplyPages();

 private:
  std::vector<TripsPropertyPage*> pages_;
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* help_ = nullptr;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_WIDGETS_PROPERTY_FRAME_H_
