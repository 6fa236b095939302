/*
 * Builds a form of editors from a list of PageField descriptions and moves values between them and
 * a control by DISPID. fields_, editors_ and changed_ run in parallel, so one index names a field,
 * its widget and its flag. A change signal from an editor sets the flag and calls MarkDirty; Save
 * writes the flagged fields, and Applied resets the flags once all objects are written.
 */
#include "controls/core/qt/fields_page.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <utility>

namespace mv {

// The other makers start from this one with the range 0..0 and then overwrite the kind and
// whatever that kind uses.
PageField IntegerField(QString label, DispId dispid, int low, int high) {
  PageField f;
  f.label = std::move(label);
  f.dispid = dispid;
  f.kind = PageField::Kind::kInteger;
  f.low = low;
  f.high = high;
  return f;
}

PageField NumberField(QString label, DispId dispid, double low, double high) {
  PageField f = IntegerField(std::move(label), dispid, 0, 0);
  f.kind = PageField::Kind::kNumber;
  f.low = low;
  f.high = high;
  return f;
}

PageField TextField(QString label, DispId dispid) {
  PageField f = IntegerField(std::move(label), dispid, 0, 0);
  f.kind = PageField::Kind::kText;
  return f;
}

PageField ChoiceField(QString label, DispId dispid, QStringList choices) {
  PageField f = IntegerField(std::move(label), dispid, 0, 0);
  f.kind = PageField::Kind::kChoice;
  f.choices = std::move(choices);
  return f;
}

// Changes its own copy, so it can wrap a maker directly, as in ReadOnly(TextField(label, dispid)).
PageField ReadOnly(PageField field) {
  field.read_only = true;
  return field;
}

FieldsPage::FieldsPage(QString title, std::vector<PageField> fields, QWidget* parent)
    : PropertyPage(parent), title_(std::move(title)), fields_(std::move(fields)) {
  auto* form = new QFormLayout(this);
  changed_.assign(fields_.size(), false);
  for (size_t i = 0; i < fields_.size(); ++i) {
    const PageField& f = fields_[i];
    QWidget* editor = nullptr;
    // `i` is captured by value because the signals arrive after the loop has ended. The lambda
    // takes no parameters, so it fits the int, double and text signals alike: Qt drops the surplus
    // arguments.
    const auto edited = [this, i] {
      changed_[i] = true;
      MarkDirty();
    };
    switch (f.kind) {
      case PageField::Kind::kInteger: {
        auto* spin = new QSpinBox(this);
        spin->setRange(static_cast<int>(f.low), static_cast<int>(f.high));
        connect(spin, &QSpinBox::valueChanged, this, edited);
        editor = spin;
        break;
      }
      case PageField::Kind::kNumber: {
        auto* spin = new QDoubleSpinBox(this);
        // With the default of two decimals a loaded 0.001 would be rounded to 0.
        spin->setDecimals(6);
        spin->setRange(f.low, f.high);
        connect(spin, &QDoubleSpinBox::valueChanged, this, edited);
        editor = spin;
        break;
      }
      case PageField::Kind::kText: {
        auto* line = new QLineEdit(this);
        connect(line, &QLineEdit::textEdited, this, edited);
        editor = line;
        break;
      }
      case PageField::Kind::kChoice: {
        auto* combo = new QComboBox(this);
        combo->addItems(f.choices);
        // Connected after addItems, because filling an empty combo box moves its index from -1 to
        // 0, which would otherwise count as an edit.
        connect(combo, &QComboBox::currentIndexChanged, this, edited);
        editor = combo;
        break;
      }
    }
    editor->setEnabled(!f.read_only);
    editor->setObjectName(QStringLiteral("field%1").arg(f.dispid));
    form->addRow(f.label, editor);
    editors_.push_back(editor);
  }
}

void FieldsPage::Load(ControlObject& object) {
  for (size_t i = 0; i < fields_.size(); ++i) {
    changed_[i] = false;
    ArgumentList none;
    // An empty argument list reads the property; Save passes one argument to write it. A failed
    // read leaves that editor as it was and the loop goes on.
    const InvokeResult r = object.Invoke(fields_[i].dispid, none);
    if (FAILED(r.hr)) continue;
    QWidget* editor = editors_[i];
    double number = 0;
    std::string text;
    switch (fields_[i].kind) {
      case PageField::Kind::kInteger:
        if (SUCCEEDED(r.value.ToDouble(&number))) static_cast<QSpinBox*>(editor)->setValue(static_cast<int>(number));
        break;
      case PageField::Kind::kNumber:
        if (SUCCEEDED(r.value.ToDouble(&number))) static_cast<QDoubleSpinBox*>(editor)->setValue(number);
        break;
      case PageField::Kind::kText:
        if (SUCCEEDED(r.value.ToString(&text))) static_cast<QLineEdit*>(editor)->setText(QString::fromStdString(text));
        break;
      case PageField::Kind::kChoice:
        if (SUCCEEDED(r.value.ToDouble(&number))) static_cast<QComboBox*>(editor)->setCurrentIndex(static_cast<int>(number));
        break;
    }
  }
}

// Integers and choices leave as int32_t, numbers as double and text as UTF-8. A choice is the
// index in its list, or -1 when nothing is selected.
Variant FieldsPage::ValueOf(size_t index) const {
  QWidget* editor = editors_[index];
  switch (fields_[index].kind) {
    case PageField::Kind::kInteger:
      return Variant(static_cast<int32_t>(static_cast<QSpinBox*>(editor)->value()));
    case PageField::Kind::kNumber:
      return Variant(static_cast<QDoubleSpinBox*>(editor)->value());
    case PageField::Kind::kText:
      return Variant(static_cast<QLineEdit*>(editor)->text().toStdString());
    case PageField::Kind::kChoice:
      return Variant(static_cast<int32_t>(static_cast<QComboBox*>(editor)->currentIndex()));
  }
  return Variant();
}

HRESULT FieldsPage::Save(ControlObject& object, std::string* error) {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!changed_[i] || fields_[i].read_only) continue;
    ArgumentList args = {{ValueOf(i), false}};
    const InvokeResult r = object.Invoke(fields_[i].dispid, args);
    if (FAILED(r.hr)) {
      if (error != nullptr) *error = r.error_text;
      // The flags stay set on failure, so the next Apply writes these fields again, also to
      // objects that already took them.
      return r.hr;
    }
  }
  return S_OK;
}

}  // namespace mv
