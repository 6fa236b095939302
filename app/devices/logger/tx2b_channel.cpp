#include "app/devices/logger/tx2b_channel.h"

#include "app/devices/logger/card_channel_support.h"
#include "app/devices/logger/card_parameter_model.h"
#include "app/devices/logger/tx2b_settings_keys.h"
#include "app/document/document_context.h"
#include "app/document/logger_device.h"
#include "app/document/slot.h"
#include "common/number_format.h"
#include "controls/core/property_frame_opener.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

using namespace tx2b_setting;

constexpr int32_t kBridgeTypeNamesTextID = 1312;

}  // namespace

clsTX2BChannel::clsTX2BChannel(ControlRegistry& registry) : registry_(registry) {
  base().SetDefaultExponent(kAutomaticExponent);
}

clsTX2BChannel::~clsTX2BChannel() { control_.Release(); }

HRESULT clsTX2BChannel::Bind() {
  const std::shared_ptr<clsSlot> owner = slot();
  if (owner == nullptr) return S_OK;
  if (!control_.has_control()) {
    const HRESULT created = control_.Create(
        registry_, kTx2bProgId,
        [this](DispId dispid, const ArgumentList& args) { OnControlEvent(dispid, args); });
    if (FAILED(created)) {
      ShowCardMessageText("Error on Tx2b: " + std::to_string(created) + " " +
                          control_.error_text());
    }
    const HRESULT language = control_.Put(tx2b::kLanguage, Variant(Program().language_id));
    if (FAILED(language)) return language;
  }
  const LoggerDevice* logger = owner->device;
  HRESULT hr = control_.Put(tx2b::kChannel, Variant(static_cast<int16_t>(ChanNo() - 1)));
  if (SUCCEEDED(hr)) hr = control_.Put(tx2b::kSlot, Variant(static_cast<int16_t>(owner->SlotNo - 1)));
  if (logger == nullptr) return hr;
  if (SUCCEEDED(hr)) hr = control_.Put(tx2b::kAddress, Variant(logger->Address()));
  if (SUCCEEDED(hr)) hr = control_.Put(tx2b::kCommType, Variant(logger->CommType()));
  if (SUCCEEDED(hr)) hr = control_.Put(tx2b::kCommNumber, Variant(logger->CommNumber()));
  return hr;
}

void clsTX2BChannel::SetChanNo(int16_t number) {
  base().SetChanNo(number);
  // A channel whose control cannot be made or told its place stays unbound;
  // the creation failure was shown.
  (void)Bind();
}

void clsTX2BChannel::OnControlEvent(DispId dispid, const ArgumentList& args) {
  switch (dispid) {
    case tx2b::kEventNewChannelName:
      RequestRefreshContents();
      break;
    case tx2b::kEventNewPeakValue: {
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
    case tx2b::kEventRBalanceChanged:
      RequestUpdateValues(id());
      break;
    default:  // CBalanceChanged, MaximumValueChanged, UnitOfValueChanged
      break;
  }
}

std::string clsTX2BChannel::ConnectString() const {
  int32_t type = 0;
  int32_t number = 0;
  int16_t address = 0;
  if (FAILED(control_.GetInt32(tx2b::kCommType, &type)) ||
      FAILED(control_.GetInt32(tx2b::kCommNumber, &number)) ||
      FAILED(control_.GetInt16(tx2b::kAddress, &address))) {
    return "";
  }
  return CardConnectString(type, number, address);
}

void clsTX2BChannel::RBalanceChanged() {
  if (control_.has_control()) RequestUpdateValues(id());
}

std::string clsTX2BChannel::Name() const {
  std::string name;
  return SUCCEEDED(control_.GetText(tx2b::kName, &name)) ? name : "";
}

void clsTX2BChannel::SetName(const std::string& name) {
  const std::string stored = name.empty() ? name : UniqueChannelName(name);
  // A refused name leaves the card's own; the tree shows what the card has.
  (void)control_.Put(tx2b::kName, Variant(stored));
}

void clsTX2BChannel::SetDescription(const std::string& text) {
  base().SetDescription(text);
  TellServerDescription(id(), text);
}

std::string clsTX2BChannel::Units() const {
  std::string units;
  return SUCCEEDED(control_.GetText(tx2b::kUnitOfValue, &units)) ? units : "";
}

int32_t clsTX2BChannel::id() const {
  int32_t id = -1;
  return SUCCEEDED(control_.GetInt32(tx2b::kChannelId, &id)) ? id : -1;
}

int32_t clsTX2BChannel::Address() const {
  int16_t address = 0;
  return SUCCEEDED(control_.GetInt16(tx2b::kAddress, &address)) ? address : 0;
}

void clsTX2BChannel::SetAddress(int32_t address) {
  // The logger moves every channel itself; an unbound one has nothing to move.
  (void)control_.Put(tx2b::kAddress, Variant(address));
}

int16_t clsTX2BChannel::DefaultExponent() const {
  if (!control_.has_control()) return exponent_;
  float maximum = 0;
  std::string unit;
  if (FAILED(control_.GetFloat(kMaximumValue, &maximum)) ||
      FAILED(control_.GetText(tx2b::kUnitOfValue, &unit))) {
    return exponent_;
  }
  if (maximum != static_cast<float>(last_maximum_) || unit != last_unit_) {
    last_maximum_ = maximum;
    last_unit_ = unit;
    exponent_ = static_cast<int16_t>(EngineeringExponent(maximum, unit));
  }
  return exponent_;
}

double clsTX2BChannel::BalanceValue() const {
  float value = 0;
  return SUCCEEDED(control_.GetFloat(tx2b::kRBalance, &value)) ? value : NoValue;
}

void clsTX2BChannel::SetBalanceValue(double value) {
  // A value the card refuses leaves its balance; the row shows the card's.
  (void)control_.Put(tx2b::kRBalance, Variant(value));
}

bool clsTX2BChannel::BalanceUse() const {
  int16_t use = 0;
  return SUCCEEDED(control_.GetInt16(kBalanceUse, &use)) && use != 0;
}

void clsTX2BChannel::SetBalanceUse(bool use) { (void)control_.Put(kBalanceUse, Variant(use)); }

std::string clsTX2BChannel::BalanceUnits() const {
  std::string units;
  return SUCCEEDED(control_.GetText(kRangeUnit, &units)) ? units : "";
}

void clsTX2BChannel::PutScanInterval(double interval_ms) {
  WriteCardScanInterval(base(), ConnectString(), interval_ms);
}

void clsTX2BChannel::LoadDefaultSettings() { (void)control_.Call(tx2b::kLoadDefaults); }
void clsTX2BChannel::LoadSettingsFromFlash() { (void)control_.Call(tx2b::kLoadFlash); }
void clsTX2BChannel::MeasureSensor() { (void)control_.Call(tx2b::kMeasureSensor); }
void clsTX2BChannel::StoreSettingsInFlash() { (void)control_.Call(tx2b::kStoreFlash); }
void clsTX2BChannel::GetInfoFromDevice() { (void)control_.Call(tx2b::kReadInfo); }

void clsTX2BChannel::ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t) {
  // The address itself reaches the channel through Address when the logger
  // moves. A connection the card refuses leaves the old one; the batch is
  // ended either way.
  if (FAILED(control_.Call(tx2b::kBeginBatch))) return;
  if (SUCCEEDED(control_.Put(tx2b::kCommType, Variant(comm_type)))) {
    (void)control_.Put(tx2b::kCommNumber, Variant(comm_number));
  }
  (void)control_.Call(tx2b::kEndBatch);
}

void clsTX2BChannel::KillMe() {
  control_.Release();
  base().KillMe();
}

std::string clsTX2BChannel::InputTypeName() {
  int16_t bridge = 0;
  int16_t completion = 0;
  if (!control_.has_control() || FAILED(control_.GetInt16(kBridgeType, &bridge)) ||
      FAILED(control_.GetInt16(kQuarterCompletion, &completion))) {
    return base().InputTypeName();
  }
  size_t element = completion == 1 ? 3 : 2;
  if (bridge == 0) element = 0;
  if (bridge == 1) element = 1;
  std::string name;
  return ListElement(DocumentText(kBridgeTypeNamesTextID), element, &name) ? name : "";
}

void clsTX2BChannel::ShowPropertyFrame() {
  if (!control_.has_control()) return;
  float range = 0;
  int16_t range_of = 0;
  std::string unit;
  float r_balance = 0;
  if (FAILED(control_.GetFloat(kRange, &range)) ||
      FAILED(control_.GetInt16(kRangeOf, &range_of)) ||
      FAILED(control_.GetText(kRangeUnit, &unit)) ||
      FAILED(control_.GetFloat(kRBalanceValue, &r_balance))) {
    return;
  }
  OpenPropertyFrame(Name(), {control_.object()});
  float range_after = 0;
  int16_t range_of_after = 0;
  std::string unit_after;
  float r_balance_after = 0;
  const bool read = SUCCEEDED(control_.GetFloat(kRange, &range_after)) &&
                    SUCCEEDED(control_.GetInt16(kRangeOf, &range_of_after)) &&
                    SUCCEEDED(control_.GetText(kRangeUnit, &unit_after)) &&
                    SUCCEEDED(control_.GetFloat(kRBalanceValue, &r_balance_after));
  if (!read || range_after != range || range_of_after != range_of || unit_after != unit ||
      r_balance_after != r_balance) {
    RequestUpdateValues(id());
  }
}

void clsTX2BChannel::ShowPropertyFrameMulti(
    const std::vector<std::shared_ptr<clsBasicChannel>>& channels) {
  std::vector<std::shared_ptr<clsTX2BChannel>> members;
  std::vector<std::shared_ptr<ControlObject>> objects;
  std::vector<std::string> names;
  for (const auto& channel : channels) {
    auto member = std::dynamic_pointer_cast<clsTX2BChannel>(channel);
    if (member == nullptr) continue;
    members.push_back(member);
    names.push_back(member->Name());
    if (member->control() != nullptr) objects.push_back(member->control());
  }
  if (members.empty()) return;
  OpenPropertyFrame(MultiFrameCaption(names), objects);
  for (const auto& member : members) member->RBalanceChanged();
}

int32_t clsTX2BChannel::GetGroupDescriptions(std::vector<int32_t>* groups) {
  return Tx2bParameterModel().GetGroupDescriptions(groups);
}

int32_t clsTX2BChannel::GetParameterDescriptions(std::vector<std::string>* descriptions) {
  return Tx2bParameterModel().GetParameterDescriptions(descriptions);
}

HRESULT clsTX2BChannel::ReadParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                       std::vector<std::string>* texts, int32_t* count) {
  return Tx2bParameterModel().GetParameters(control_, ids, values, texts, count);
}

int32_t clsTX2BChannel::GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                      std::vector<std::string>* texts) {
  int32_t count = 0;
  return SUCCEEDED(ReadParameters(ids, values, texts, &count)) ? count : 0;
}

HRESULT clsTX2BChannel::WriteParameters(int32_t count, std::span<const int32_t> ids,
                                        std::span<const float> values) {
  return Tx2bParameterModel().SetParameters(control_, count, ids, values);
}

void clsTX2BChannel::SetParameters(int32_t count, std::span<const int32_t> ids,
                                   std::span<const float> values) {
  // The grid reads the values back from the card, so a refused one shows.
  (void)WriteParameters(count, ids, values);
}

}  // namespace mv
