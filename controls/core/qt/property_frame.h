#ifndef MV_CONTROLS_CORE_QT_PROPERTY_FRAME_H_
#define MV_CONTROLS_CORE_QT_PROPERTY_FRAME_H_

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/core/control_object.h"
#include "controls/core/qt/property_page.h"

class QPushButton;
class QTabWidget;

namespace mv {

// The property frame of one or several controls: a modal dialog with one tab
// per page that the first control names, and OK, Cancel and Apply. OK and
// Apply write every dirty page to all the controls; a failing write is shown
// in a message box and keeps the frame open. The frame's own buttons speak
// the interface language `language_id` the caller hands over (7 German, 9
// English, 12 French, 19 Dutch; any other: English), as the pages speak the
// language of their control. User-interface thread only.
class PropertyFrame : public QDialog {
  Q_OBJECT

 public:
  PropertyFrame(QWidget* owner, const QString& caption,
                std::vector<std::shared_ptr<ControlObject>> objects, int32_t language_id);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* Page(int index) const { return pages_.at(static_cast<size_t>(index)); }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* CancelButton() const { return cancel_; }

  // Writes every dirty page; false (with the control's text in `error`) at
  // the first failure.
  bool ApplyPages(std::string* error);

 private:
  void UpdateApply();
  void OnOk();
  void OnApply();

  std::vector<PropertyPage*> pages_;
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
};

// Shows a modal property frame over `owner` for `objects` (the pages are
// those of the first), its buttons in `language_id`, and returns when the
// user closes it: true when OK closed it. Nothing opens for an empty list
// (false).
bool ShowPropertyFrame(QWidget* owner, const QString& caption,
                       std::vector<std::shared_ptr<ControlObject>> objects, int32_t language_id);

}  // namespace mv

#endif  // MV_CONTROLS_CORE_QT_PROPERTY_FRAME_H_
