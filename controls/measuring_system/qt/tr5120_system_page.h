#ifndef MV_CONTROLS_MEASURING_SYSTEM_QT_TR5120_SYSTEM_PAGE_H_
#define MV_CONTROLS_MEASURING_SYSTEM_QT_TR5120_SYSTEM_PAGE_H_

#include <QString>

#include "controls/core/qt/property_page.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace mv {

class Tr5120SystemView;

// The system page of TR5120Ctrl ("tr5120.system", over a Tr5120SystemView):
// the driver number of the simulated system the measuring system is bound
// to, chosen among those no other system uses, and the modules the chosen
// one carries on the bus (place, kinds, slot). Apply binds the control to
// the chosen system. Texts in the control's language.
class Tr5120SystemPage : public PropertyPage {
  Q_OBJECT

 public:
  explicit Tr5120SystemPage(QWidget* parent = nullptr);

  QString Title() const override { return title_; }
  QComboBox* driver_box() const { return driver_; }
  QListWidget* module_list() const { return modules_; }
  // Shown instead of the list when no system is free.
  QLabel* none_label() const { return none_; }

 protected:
  void Load(ControlObject& object) override;
  HRESULT Save(ControlObject& object, std::string* error) override;

 private:
  void ShowModules();

  const Tr5120SystemView* view_ = nullptr;
  int offset_ = 0;
  QString title_;
  QLabel* driver_label_ = nullptr;
  QComboBox* driver_ = nullptr;
  QLabel* modules_label_ = nullptr;
  QListWidget* modules_ = nullptr;
  QLabel* none_ = nullptr;
};

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_QT_TR5120_SYSTEM_PAGE_H_
