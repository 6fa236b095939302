#ifndef MV_CONTROLS_CORE_QT_FIELDS_PAGE_H_
#define MV_CONTROLS_CORE_QT_FIELDS_PAGE_H_

#include <QString>
#include <QStringList>
#include <vector>

#include "controls/core/qt/property_page.h"

class QWidget;

namespace mv {

// One field of a FieldsPage: a property of the control, read and written
// late-bound by its DISPID.
struct PageField {
  enum class Kind { kInteger, kNumber, kText, kChoice };
  QString label;
  DispId dispid = 0;
  Kind kind = Kind::kInteger;
  double low = 0;         // kInteger, kNumber
  double high = 0;
  QStringList choices;    // kChoice: the texts of codes 0, 1, …
  bool read_only = false;
};

PageField IntegerField(QString label, DispId dispid, int low, int high);
PageField NumberField(QString label, DispId dispid, double low = -1e30, double high = 1e30);
PageField TextField(QString label, DispId dispid);
PageField ChoiceField(QString label, DispId dispid, QStringList choices);
// The same field shown but not editable.
PageField ReadOnly(PageField field);

// A page of labelled fields, one per property. Only the fields the user
// changed are written on Apply, so the other values of each control stay
// its own when one frame edits several controls.
class FieldsPage : public PropertyPage {
  Q_OBJECT

 public:
  FieldsPage(QString title, std::vector<PageField> fields, QWidget* parent = nullptr);

  QString Title() const override { return title_; }
  // The editor widget of field `index` (a QSpinBox, QDoubleSpinBox,
  // QLineEdit or QComboBox), for tests and subclasses.
  QWidget* Editor(size_t index) const { return editors_.at(index); }

 protected:
  void Load(ControlObject& object) override;
  HRESULT Save(ControlObject& object, std::string* error) override;
  void Applied() override { changed_.assign(fields_.size(), false); }

 private:
  Variant ValueOf(size_t index) const;

  QString title_;
  std::vector<PageField> fields_;
  std::vector<QWidget*> editors_;
  std::vector<bool> changed_;
};

}  // namespace mv

#endif  // MV_CONTROLS_CORE_QT_FIELDS_PAGE_H_
