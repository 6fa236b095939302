/*
 * Fills the page from a Tr5120SystemView and writes the chosen driver number back through Invoke.
 * Load keeps the view and the language offset, and ShowModules reads both, so the list can only be
 * filled once Load has run. A change in the combo box rebuilds the list and marks the page dirty;
 * nothing is written to the object before Save.
 */
#include "controls/measuring_system/qt/tr5120_system_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <set>

#include "common/language_files.h"
#include "common/string_table.h"
#include "controls/measuring_system/module_kind.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "controls/measuring_system/tr5120_system_view.h"

namespace mv {
namespace {

// The page's string ids.
constexpr int kTitleText = 1300;         // "Corvalo 2600"
constexpr int kModulesText = 1305;       // "Modules"
constexpr int kDriverNumberText = 1357;  // "Driver number:"
constexpr int kSlotText = 1358;          // "Slot |1"
constexpr int kNoFreeSystemText = 1359;  // "No free Corvalo 2600 is on the bus."

// The text of `id` in the language at `offset`, else in English.
QString Text(int id, int offset) {
  std::optional<std::string_view> text = LoadResString(id + offset);
  // An id missing at offset 0 as well gives an empty string, not an error.
  if (!text) text = LoadResString(id);
  return text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())) : QString();
}

// "A1: DC, S/G (Slot 3)": the module's place, the kinds of its channels and
// its slot in the rack.
QString ModuleLine(const SystemModule& m, int offset) {
  std::vector<int> kinds;
  // Each kind is listed once, at the first channel that has it; an id of 0 adds nothing.
  for (int16_t channel = 0; channel < kTr5120Channels; ++channel) {
    const int id = ChannelKindTextId(m.module.code, m.module.type, channel);
    if (id != 0 && std::find(kinds.begin(), kinds.end(), id) == kinds.end()) kinds.push_back(id);
  }
  QStringList names;
  for (int id : kinds) names << Text(id, offset);
  // Port 0 becomes 'A' and port 1 'B', so port 1, address 3 starts the line with "B3: ".
  QString line = QString("%1%2: %3").arg(QChar('A' + m.at.port)).arg(m.at.address).arg(names.join(", "));
  return line + " (" + Text(kSlotText, offset).replace("|1", QString::number(m.module.slot)) + ")";
}

}  // namespace

Tr5120SystemPage::Tr5120SystemPage(QWidget* parent) : PropertyPage(parent) {
  driver_label_ = new QLabel(this);
  driver_label_->setObjectName("lblDriverNumber");
  driver_ = new QComboBox(this);
  driver_->setObjectName("cboDriverNumber");
  driver_label_->setBuddy(driver_);
  modules_label_ = new QLabel(this);
  modules_ = new QListWidget(this);
  modules_->setObjectName("lstModules");
  none_ = new QLabel(this);
  none_->setObjectName("lblNoFreeSystem");
  none_->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow(driver_label_, driver_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(modules_label_);
  layout->addWidget(modules_);
  layout->addWidget(none_);
  // The signal also fires for changes made in code, so filling the box in Load can run this too.
  connect(driver_, &QComboBox::currentIndexChanged, this, [this] {
    ShowModules();
    MarkDirty();
  });
}

void Tr5120SystemPage::Load(ControlObject& object) {
  // An object of another kind gives null: the box stays empty and the page shows the
  // no-free-system text.
  view_ = dynamic_cast<const Tr5120SystemView*>(&object);
  offset_ = view_ != nullptr ? LanguageOffset(view_->language_id()) : 0;
  title_ = Text(kTitleText, offset_);
  driver_label_->setText(Text(kDriverNumberText, offset_));
  modules_label_->setText(Text(kModulesText, offset_));
  none_->setText(Text(kNoFreeSystemText, offset_));
  driver_->clear();
  if (view_ != nullptr) {
    for (int16_t number : view_->Choices()) driver_->addItem(QString::number(number), number);
    // findData gives -1 when the shown system is not among the choices; nothing is then selected,
    // the list stays empty and Save binds nothing.
    driver_->setCurrentIndex(driver_->findData(view_->Shown()));
  }
  const bool any = driver_->count() > 0;
  driver_->setEnabled(any);
  none_->setVisible(!any);
  ShowModules();
}

void Tr5120SystemPage::ShowModules() {
  modules_->clear();
  // Without a selection currentData is invalid and would turn into driver number 0.
  if (view_ == nullptr || driver_->currentIndex() < 0) return;
  for (const SystemModule& m : view_->ModulesOf(static_cast<int16_t>(driver_->currentData().toInt()))) {
    modules_->addItem(ModuleLine(m, offset_));
  }
}

HRESULT Tr5120SystemPage::Save(ControlObject& object, std::string* error) {
  // No selection means there is nothing to bind, which counts as success.
  if (driver_->currentIndex() < 0) return S_OK;
  ArgumentList args{{Variant(static_cast<int16_t>(driver_->currentData().toInt())), false}};
  InvokeResult r = object.Invoke(tr5120::kDriverNumber, args);
  if (FAILED(r.hr) && error != nullptr) *error = r.error_text;
  return r.hr;
}

}  // namespace mv
