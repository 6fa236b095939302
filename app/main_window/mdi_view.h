#ifndef MV_APP_MAIN_WINDOW_MDI_VIEW_H_
#define MV_APP_MAIN_WINDOW_MDI_VIEW_H_

#include <QWidget>

#include "app/shell/document_view.h"
#include "app/shell/view_manager.h"

class QMdiArea;
class QMdiSubWindow;
class QCloseEvent;

namespace mv {

// The window side of every view: a child window of the main window's MDI
// area that tells the view manager when it goes. Subclasses implement the
// view protocol. The manager must outlive the view.
class MdiView : public QWidget, public DocumentView {
  Q_OBJECT

 public:
  // Loads the view into `area`, hidden until Show.
  MdiView(std::string type_name, ViewManager* manager, QMdiArea* area);
  ~MdiView() override;

  std::string TypeName() const override { return type_name_; }
  void SilentClose() override;
  std::string Caption() const override;
  void Show() override;
  void ShowAndActivate() override;
  bool Visible() const override;

  QMdiSubWindow* sub_window() const { return sub_window_; }

  // The record's window keys: "WindowState", "Left", "Top", "Width",
  // "Height" (twips), after "Section".
  void StoreWindowProperties(PropertyBag& bag, const std::string& section) const;
  void LoadWindowProperties(const PropertyBag& bag);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Leaves the manager's list (once).
  void Detach();

  std::string type_name_;
  ViewManager* manager_;
  QMdiSubWindow* sub_window_;
  bool detached_ = false;
};

}  // namespace mv

#endif  // MV_APP_MAIN_WINDOW_MDI_VIEW_H_
