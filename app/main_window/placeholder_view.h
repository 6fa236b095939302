#ifndef MV_APP_MAIN_WINDOW_PLACEHOLDER_VIEW_H_
#define MV_APP_MAIN_WINDOW_PLACEHOLDER_VIEW_H_

#include "app/main_window/mdi_view.h"

namespace mv {

// Stands in for a view type whose own window is not part of the program
// yet: a titled child window that keeps its place in the configuration
// (its record stores and restores the window's placement).
class PlaceholderView : public MdiView {
  Q_OBJECT

 public:
  PlaceholderView(const std::string& type_name, ViewManager* manager, QMdiArea* area);

  void RefreshContents() override {}
  void StoreProperties(PropertyBag& bag) override;
  void LoadProperties(const PropertyBag& bag) override;
  void SetUniqueName(const std::string& names) override;
};

}  // namespace mv

#endif  // MV_APP_MAIN_WINDOW_PLACEHOLDER_VIEW_H_
