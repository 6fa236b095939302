#ifndef MV_CONTROLS_CORE_QT_PROPERTY_PAGE_H_
#define MV_CONTROLS_CORE_QT_PROPERTY_PAGE_H_

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/core/control_object.h"

namespace mv {

// One page of a control's property frame. The page shows the values of the
// first of its objects and, on Apply, writes what the user changed to every
// object, so one frame edits several controls at once. The page holds
// references to the objects while it lives. User-interface thread only.
class PropertyPage : public QWidget {
  Q_OBJECT

 public:
  explicit PropertyPage(QWidget* parent = nullptr) : QWidget(parent) {}

  // The tab title.
  virtual QString Title() const = 0;
  // Takes the objects (at least one) and shows the first one's values; the
  // page is clean afterwards.
  void SetObjects(std::vector<std::shared_ptr<ControlObject>> objects);
  // Whether the user changed something since SetObjects or the last Apply.
  bool IsDirty() const { return dirty_; }
  // Writes the changes to every object in order. Returns false at the first
  // failing control call, with its text in `error`; the page stays dirty and
  // what was written before stays written.
  bool Apply(std::string* error);

 signals:
  // The page became dirty or clean.
  void DirtyChanged(bool dirty);

 protected:
  // Shows the values of `object`.
  virtual void Load(ControlObject& object) = 0;
  // Writes the changed values to `object`.
  [[nodiscard]] virtual HRESULT Save(ControlObject& object, std::string* error) = 0;
  // Called once every object was saved.
  virtual void Applied() {}
  // Called by subclasses when the user edits a value.
  void MarkDirty();
  const std::vector<std::shared_ptr<ControlObject>>& objects() const { return objects_; }

 private:
  void SetDirty(bool dirty);

  std::vector<std::shared_ptr<ControlObject>> objects_;
  bool dirty_ = false;
  bool loading_ = false;
};

// Makes a page by the id a control names in PropertyPageIds.
using PropertyPageFactory = std::function<PropertyPage*(QWidget* parent)>;

// Registers `factory` under `page_id`; a later registration replaces it.
// Thread-safe.
void RegisterPropertyPage(const std::string& page_id, PropertyPageFactory factory);
// A new page of `page_id` owned by `parent`, or null for an unknown id.
PropertyPage* CreatePropertyPage(const std::string& page_id, QWidget* parent);

}  // namespace mv

#endif  // MV_CONTROLS_CORE_QT_PROPERTY_PAGE_H_
