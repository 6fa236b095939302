/*
 * Shows and edits a logger's connection settings and registers the property pages of all three
 * controls. Load fills the widgets from the control's properties, and each later edit sets a flag
 * for its field and marks the page dirty. Save writes only the flagged fields, and Applied clears
 * the flags. The page reaches the control only through Invoke, so limits and failures come back as
 * result codes and error text.
 */
#include "controls/logger/qt/logger_connection_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>

#include "controls/core/qt/fields_page.h"
#include "controls/logger/interval_text.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

constexpr int kSpeeds[] = {1200, 2400, 4800, 9600, 19200};

// Turns a failed call into an empty Variant, so callers need to check only the conversion that
// follows.
Variant Read(ControlObject& object, DispId dispid) {
  ArgumentList none;
  InvokeResult r = object.Invoke(dispid, none);
  return SUCCEEDED(r.hr) ? r.value : Variant();
}

// Passes the values in the order given, which also serves methods with several arguments such as
// kChangePort. `error` is written only on failure.
HRESULT Write(ControlObject& object, DispId dispid, std::vector<Variant> values,
              std::string* error) {
  ArgumentList args;
  for (Variant& v : values) args.push_back({std::move(v), false});
  InvokeResult r = object.Invoke(dispid, args);
  if (FAILED(r.hr) && error != nullptr) *error = r.error_text;
  return r.hr;
}

// Stores each speed as item data too, so Load can find an entry by number and Save need not parse
// the label.
QComboBox* SpeedBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (int speed : kSpeeds) box->addItem(QString::number(speed), speed);
  return box;
}

}  // namespace

LoggerConnectionPage::LoggerConnectionPage(QWidget* parent) : PropertyPage(parent) {
  port_ = new QComboBox(this);
  address_ = new QSpinBox(this);
  address_->setRange(1, 255);
  cf_master_ = new QSpinBox(this);
  cf_master_->setRange(0, 255);
  rs232_ = SpeedBox(this);
  rs485_ = SpeedBox(this);
  auto* form = new QFormLayout(this);
  form->addRow(tr("Port:"), port_);
  form->addRow(tr("Hardware Address:"), address_);
  form->addRow(tr("CF Master:"), cf_master_);
  form->addRow(tr("RS232 Speed:"), rs232_);
  form->addRow(tr("RS485 Speed:"), rs485_);
  // Makes a handler that sets one field's flag. The flags are members, so the pointers stay good
  // for as long as the connections of this page.
  const auto mark = [this](bool* flag) {
    return [this, flag] {
      *flag = true;
      MarkDirty();
    };
  };
  // Connected only after the ranges and entries are set up: raising the address minimum to 1
  // already changes the value from 0 and would otherwise count as an edit.
  connect(port_, &QComboBox::currentIndexChanged, this, mark(&port_changed_));
  connect(address_, &QSpinBox::valueChanged, this, mark(&address_changed_));
  connect(cf_master_, &QSpinBox::valueChanged, this, mark(&cf_changed_));
  connect(rs232_, &QComboBox::currentIndexChanged, this, mark(&rs232_changed_));
  connect(rs485_, &QComboBox::currentIndexChanged, this, mark(&rs485_changed_));
}

// Rebuilds the port list and then copies the settings into the widgets. A number that cannot be
// read leaves its widget as it was.
void LoggerConnectionPage::Load(ControlObject& object) {
  using namespace kd7400;
  port_->clear();
  // This entry gives the port list a choice without a port, with type -1 and number 0. As the
  // first item of an empty box it also becomes the current one.
  port_->addItem(tr("Not connected"), QVariantList{-1, 0});
  std::string list;
  (void)Read(object, kPortList).ToString(&list);
  // "<preselected>,type,number,name,…": groups of three after the first field.
  std::vector<std::string> fields;
  size_t start = 0;
  // Splits at commas. A comma at the end adds no empty field: "0,1,2,A," gives the four fields 0,
  // 1, 2 and A.
  while (start < list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    fields.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  // Starts behind the preselected field and needs a complete group: with four fields only i = 1 is
  // used. A group whose type or number is not a single number is skipped.
  for (size_t i = 1; i + 2 < fields.size(); i += 3) {
    const auto type = ParseNumberList(fields[i]);
    const auto number = ParseNumberList(fields[i + 1]);
    if (type.size() != 1 || number.size() != 1 || !type[0] || !number[0]) continue;
    port_->addItem(QString::fromStdString(fields[i + 2]),
                   QVariantList{static_cast<int>(*type[0]), static_cast<int>(*number[0])});
  }
  int32_t type = 0, number = 0;
  (void)Read(object, kCommType).ToInt32(&type);
  (void)Read(object, kCommNumber).ToInt32(&number);
  // Compares type and number, not the name. If no entry matches, "Not connected" stays selected.
  for (int i = 0; i < port_->count(); ++i) {
    const QVariantList key = port_->itemData(i).toList();
    if (key.value(0).toInt() == type && key.value(1).toInt() == number) port_->setCurrentIndex(i);
  }
  int16_t v = 0;
  if (SUCCEEDED(Read(object, kAddress).ToInt16(&v))) address_->setValue(v);
  if (SUCCEEDED(Read(object, kCfMaster).ToInt16(&v))) cf_master_->setValue(v);
  // A speed missing from kSpeeds makes findData return -1, which leaves the box without a
  // selection.
  if (SUCCEEDED(Read(object, kRs232Speed).ToInt16(&v))) rs232_->setCurrentIndex(rs232_->findData(int{v}));
  if (SUCCEEDED(Read(object, kRs485Speed).ToInt16(&v))) rs485_->setCurrentIndex(rs485_->findData(int{v}));
  // Filling the widgets has set the change flags through their signals. Without this call, Save
  // would write back values the user never touched.
  Applied();
}

// Writes the changed fields one by one and stops at the first failure. What was written before
// stays written, and the flags stay set, so another attempt repeats those writes.
HRESULT LoggerConnectionPage::Save(ControlObject& object, std::string* error) {
  using namespace kd7400;
  HRESULT hr = S_OK;
  // The port goes first because kChangePort selects another logger, and the settings after it are
  // meant for that one.
  if (port_changed_) {
    const QVariantList key = port_->currentData().toList();
    hr = Write(object, kChangePort,
               {Variant(int32_t{key.value(0).toInt()}), Variant(int32_t{key.value(1).toInt()})}, error);
    if (FAILED(hr)) return hr;
  }
  // Comes after the port, since this write moves the selected logger to a new address and does not
  // select a different one.
  if (address_changed_) {
    hr = Write(object, kAddress, {Variant(static_cast<int16_t>(address_->value()))}, error);
    if (FAILED(hr)) return hr;
  }
  if (cf_changed_) {
    hr = Write(object, kCfMaster, {Variant(static_cast<int16_t>(cf_master_->value()))}, error);
    if (FAILED(hr)) return hr;
  }
  // An empty selection has no speed to send; its data would convert to 0, so the write is left
  // out.
  if (rs232_changed_ && rs232_->currentIndex() >= 0) {
    hr = Write(object, kRs232Speed, {Variant(static_cast<int16_t>(rs232_->currentData().toInt()))}, error);
    if (FAILED(hr)) return hr;
  }
  if (rs485_changed_ && rs485_->currentIndex() >= 0) {
    hr = Write(object, kRs485Speed, {Variant(static_cast<int16_t>(rs485_->currentData().toInt()))}, error);
  }
  return hr;
}

void LoggerConnectionPage::Applied() {
  port_changed_ = address_changed_ = cf_changed_ = rs232_changed_ = rs485_changed_ = false;
}

// Ties page names to functions that build the page for a given parent. Fields refer to members by
// id, so the bare numbers must match the settings of the control concerned.
void RegisterLoggerPropertyPages() {
  RegisterPropertyPage("kd7400.connection",
                       [](QWidget* parent) { return new LoggerConnectionPage(parent); });
  RegisterPropertyPage("tx2b.settings", [](QWidget* parent) {
    const QStringList no_yes = {QObject::tr("NO"), QObject::tr("YES")};
    return new FieldsPage(
        QObject::tr("Channel"),
        {TextField(QObject::tr("Name:"), tx2b::kName),
         NumberField(QObject::tr("Bridge Supply (V):"), 1, 0.5, 5),
         ChoiceField(QObject::tr("Polarity:"), 2, {QObject::tr("Normal"), QObject::tr("Inverted")}),
         ChoiceField(QObject::tr("Signal Mode:"), 3, {QObject::tr("Normal"), QObject::tr("Capacitive")}),
         ChoiceField(QObject::tr("Bridge:"), 24, {QObject::tr("Full"), QObject::tr("Half"), QObject::tr("Quarter")}),
         ChoiceField(QObject::tr("Range Of:"), 10,
                     {QObject::tr("Signal V/V"), QObject::tr("Sensor"), QObject::tr("Strain")}),
         NumberField(QObject::tr("Range:"), 9),
         TextField(QObject::tr("Range Unit:"), 11),
         ChoiceField(QObject::tr("Use Balance:"), 7, no_yes),
         NumberField(QObject::tr("R-Balance:"), tx2b::kRBalance),
         NumberField(QObject::tr("Trip Level:"), 29),
         ChoiceField(QObject::tr("Trip Control:"), 31,
                     {QObject::tr("Inactive"), QObject::tr("High Signal"), QObject::tr("Low Signal")})},
        parent);
  });
  // Uses the analog-input control's own ids. Use Tare (1012) and Tare (1018) are the two values a
  // balance command sets on such a channel.
  RegisterPropertyPage("rvc.settings", [](QWidget* parent) {
    return new FieldsPage(
        QObject::tr("Channel"),
        {TextField(QObject::tr("Name:"), rvc::kName),
         ChoiceField(QObject::tr("Excitation:"), 1026, {"5 V", "1 mA"}),
         ChoiceField(QObject::tr("Input Type:"), 1019,
                     {"DCV", QObject::tr("Current"), QObject::tr("Resistance"), "Pt-100", "Pt-1000"}),
         IntegerField(QObject::tr("Range:"), 1022, 0, 5),
         NumberField(QObject::tr("Sensor High:"), 1027),
         NumberField(QObject::tr("Sensor Low:"), 1028),
         ChoiceField(QObject::tr("Use Tare:"), 1012, {QObject::tr("NO"), QObject::tr("YES")}),
         NumberField(QObject::tr("Tare:"), 1018),
         NumberField(QObject::tr("Trip Level:"), 1013),
         ChoiceField(QObject::tr("Trip Control:"), 1015,
                     {QObject::tr("Inactive"), QObject::tr("High Signal"), QObject::tr("Low Signal")})},
        parent);
  });
}

}  // namespace mv
