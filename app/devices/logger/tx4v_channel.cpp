#include "app/devices/logger/tx4v_channel.h"

#include "app/devices/logger/card_channel_support.h"
#include "app/devices/logger/card_parameter_model.h"
#include "app/devices/logger/tx4v_name_tables.h"
#include "app/document/document_context.h"
#include "app/document/logger_device.h"
#include "app/document/slot.h"
#include "common/number_format.h"
#include "controls/core/property_frame_opener.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

constexpr DispId kTareUse = 1012;
constexpr DispId kTare = 1018;
constexpr DispId kInputType = 1019;

}  // namespace

clsRVCChannel::clsRVCChannel(ControlRegistry& registry) : registry_(registry) {
  base().SetDefaultExponent(kAutomaticExponent);
}

clsRVCChannel::~clsRVCChannel() { control_.Release(); }

HRESULT clsRVCChannel::Bind() {
  const std::shared_ptr<clsSlot> owner = slot();
  if (owner == nullptr) return S_OK;
  if (!control_.has_control()) {
    HRESULT hr = control_.Create(
        registry_, kRvcProgId,
        [this](DispId dispid, const ArgumentList& args) { OnControlEvent(dispid, args); });
    if (SUCCEEDED(hr)) hr = control_.Put(rvc::kLanguage, Variant(Program().language_id));
    if (FAILED(hr)) return hr;
  }
  const LoggerDevice* logger = owner->device;
  HRESULT hr = control_.Put(rvc::kChannel, Variant(static_cast<int16_t>(ChanNo() - 1)));
  if (SUCCEEDED(hr)) hr = control_.Put(rvc::kSlot, Variant(static_cast<int16_t>(owner->SlotNo - 1)));
  if (SUCCEEDED(hr) && logger != nullptr) {
    hr = control_.Put(rvc::kAddress, Variant(logger->Address()));
    if (SUCCEEDED(hr)) hr = control_.Put(rvc::kCommType, Variant(logger->CommType()));
    if (SUCCEEDED(hr)) hr = control_.Put(rvc::kCommNumber, Variant(logger->CommNumber()));
  }
  if (SUCCEEDED(hr)) hr = control_.Call(rvc::kReadInfo);
  return hr;
}

void clsRVCChannel::SetChanNo(int16_t number) {
  base().SetChanNo(number);
  // A channel whose control cannot be made or told its place stays unbound
  // and answers as such.
  (void)Bind();
}

void clsRVCChannel::OnControlEvent(DispId dispid, const ArgumentList& args) {
  switch (dispid) {
    case rvc::kEventNewChannelName:
      RequestRefreshContents();
      break;
    case rvc::kEventNewPeakValue: {
      float low = 0;
      float high = 0;
      if (args.size() >= 2 && SUCCEEDED(args[0].value.ToFloat(&low)) &&
          SUCCEEDED(args[1].value.ToFloat(&high))) {
        base().SetPeakValueLow(low);
        base().SetPeakValueHigh(high);
      }
      RequestUpdateValues(id());
      break;
    }
    case rvc::kEventRangeUnitChanged:
    case rvc::kEventTareChanged:
      RequestUpdateValues(id());
      break;
    default:  // MaximumValueChanged, UnitOfValueChanged
      break;
  }
}

std::string clsRVCChannel::ConnectString() const {
  int32_t type = 0;
  int32_t number = 0;
  int16_t address = 0;
  if (FAILED(control_.GetInt32(rvc::kCommType, &type)) ||
      FAILED(control_.GetInt32(rvc::kCommNumber, &number)) ||
      FAILED(control_.GetInt16(rvc::kAddress, &address))) {
    return "";
  }
  return CardConnectString(type, number, address);
}

std::string clsRVCChannel::Name() const {
  std::string name;
  return SUCCEEDED(control_.GetText(rvc::kName, &name)) ? name : "";
}

void clsRVCChannel::SetName(const std::string& name) {
  const std::string stored = name.empty() ? name : UniqueChannelName(name);
  // A refused name leaves the card's own; the tree shows what the card has.
  (void)control_.Put(rvc::kName, Variant(stored));
}

void clsRVCChannel::SetDescription(const std::string& text) {
  base().SetDescription(text);
  TellServerDescription(id(), text);
}

std::string clsRVCChannel::Units() const {
  std::string units;
  return SUCCEEDED(control_.GetText(rvc::kUnitOfValue, &units)) ? units : "";
}

int32_t clsRVCChannel::id() const {
  int32_t id = -1;
  return SUCCEEDED(control_.GetInt32(rvc::kChannelId, &id)) ? id : -1;
}

int32_t clsRVCChannel::Address() const {
  int16_t address = 0;
  return SUCCEEDED(control_.GetInt16(rvc::kAddress, &address)) ? address : 0;
}

void clsRVCChannel::SetAddress(int32_t address) {
  // The logger moves every channel itself; an unbound one has nothing to move.
  (void)control_.Put(rvc::kAddress, Variant(address));
}

int16_t clsRVCChannel::DefaultExponent() const {
  if (!control_.has_control()) return exponent_;
  float value = 0;
  std::string unit;
  if (FAILED(control_.GetFloat(rvc::kDisplayValue, &value)) ||
      FAILED(control_.GetText(rvc::kUnitOfValue, &unit))) {
    return exponent_;
  }
  if (value != static_cast<float>(last_value_) || unit != last_unit_) {
    last_value_ = value;
    last_unit_ = unit;
    exponent_ = static_cast<int16_t>(EngineeringExponent(value, unit));
  }
  return exponent_;
}

double clsRVCChannel::TareValue() const {
  float value = 0;
  return SUCCEEDED(control_.GetFloat(kTare, &value)) ? value : NoValue;
}

void clsRVCChannel::SetTareValue(double value) {
  // A value the card refuses leaves its tare; the row shows the card's.
  (void)control_.Put(kTare, Variant(value));
}

bool clsRVCChannel::TareUse() const {
  int16_t use = 0;
  return SUCCEEDED(control_.GetInt16(kTareUse, &use)) && use != 0;
}

void clsRVCChannel::SetTareUse(bool use) { (void)control_.Put(kTareUse, Variant(use)); }

std::string clsRVCChannel::BalanceUnits() const {
  std::string units;
  return SUCCEEDED(control_.GetText(rvc::kBalanceUnit, &units)) ? units : "";
}

void clsRVCChannel::PutScanInterval(double interval_ms) {
  WriteCardScanInterval(base(), ConnectString(), interval_ms);
}

void clsRVCChannel::LoadDefaultSettings() { (void)control_.Call(rvc::kLoadDefaults); }
void clsRVCChannel::LoadSettingsFromFlash() { (void)control_.Call(rvc::kLoadFlash); }
void clsRVCChannel::MeasureSensor() { (void)control_.CallByName("MeasureSensor"); }
void clsRVCChannel::StoreSettingsInFlash() { (void)control_.Call(rvc::kStoreFlash); }
void clsRVCChannel::GetInfoFromDevice() { (void)control_.Call(rvc::kReadInfo); }

void clsRVCChannel::ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t) {
  // The address itself reaches the channel through Address when the logger
  // moves. A connection the card refuses leaves the old one; the batch is
  // ended either way.
  if (FAILED(control_.Call(rvc::kBeginBatch))) return;
  if (SUCCEEDED(control_.Put(rvc::kCommType, Variant(comm_type)))) {
    (void)control_.Put(rvc::kCommNumber, Variant(comm_number));
  }
  (void)control_.Call(rvc::kEndBatch);
}

void clsRVCChannel::KillMe() {
  control_.Release();
  base().KillMe();
}

std::string clsRVCChannel::InputTypeName() {
  int16_t code = 0;
  if (FAILED(control_.GetInt16(kInputType, &code))) return "?";
  return LocalizedInputTypeName(code);
}

void clsRVCChannel::ShowPropertyFrame() {
  if (!control_.has_control()) return;
  OpenPropertyFrame(Name(), {control_.object()});
}

void clsRVCChannel::ShowPropertyFrameMulti(
    const std::vector<std::shared_ptr<clsBasicChannel>>& channels) {
  std::vector<std::shared_ptr<ControlObject>> objects;
  std::vector<std::string> names;
  for (const auto& channel : channels) {
    auto member = std::dynamic_pointer_cast<clsRVCChannel>(channel);
    if (member == nullptr || member->control() == nullptr) continue;
    names.push_back(member->Name());
    objects.push_back(member->control());
  }
  OpenPropertyFrame(MultiFrameCaption(names), objects);
}

int32_t clsRVCChannel::GetGroupDescriptions(std::vector<int32_t>* groups) {
  return Tx4vParameterModel().GetGroupDescriptions(groups);
}

int32_t clsRVCChannel::GetParameterDescriptions(std::vector<std::string>* descriptions) {
  return Tx4vParameterModel().GetParameterDescriptions(descriptions);
}

HRESULT clsRVCChannel::ReadParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                      std::vector<std::string>* texts, int32_t* count) {
  return Tx4vParameterModel().GetParameters(control_, ids, values, texts, count);
}

int32_t clsRVCChannel::GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                     std::vector<std::string>* texts) {
  int32_t count = 0;
  return SUCCEEDED(ReadParameters(ids, values, texts, &count)) ? count : 0;
}

HRESULT clsRVCChannel::WriteParameters(int32_t count, std::span<const int32_t> ids,
                                       std::span<const float> values) {
  return Tx4vParameterModel().SetParameters(control_, count, ids, values);
}

void clsRVCChannel::SetParameters(int32_t count, std::span<const int32_t> ids,
                                  std::span<const float> values) {
  // The grid reads the values back from the card, so a refused one shows.
  (void)WriteParameters(count, ids, values);
}

}  // namespace mv
