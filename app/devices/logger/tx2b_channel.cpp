/*
 * Presents a bridge card's control as a logger channel: balance, input type and property frames
 * are read from and written to the control on demand, with no copy kept here. The constructor
 * gives CardChannel a table of the control's ids. Changes that affect displayed values end in
 * RequestUpdateValues with the channel's id, whether they come from the balance event or from a
 * property frame. Failed reads turn into neutral results such as NoValue, false or an empty text.
 */
#include "app/devices/logger/tx2b_channel.h"

#include "app/devices/logger/card_channel_support.h"
#include "app/devices/logger/card_parameter_model.h"
#include "app/devices/logger/tx2b_settings_keys.h"
#include "app/document/document_context.h"
#include "controls/core/property_frame_opener.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

using namespace tx2b_setting;

constexpr int32_t kBridgeTypeNamesTextID = 1312;

// kMaximumValue comes from tx2b_setting, the other member ids from tx2b. The second row event slot
// is filled with kNoEvent because one event is enough to refresh the row.
constexpr CardControlMembers kTx2bMembers{
    .prog_id = kTx2bProgId,
    .address = tx2b::kAddress,
    .slot = tx2b::kSlot,
    .channel = tx2b::kChannel,
    .comm_type = tx2b::kCommType,
    .comm_number = tx2b::kCommNumber,
    .language = tx2b::kLanguage,
    .name = tx2b::kName,
    .channel_id = tx2b::kChannelId,
    .unit_of_value = tx2b::kUnitOfValue,
    .exponent_value = kMaximumValue,
    .store_flash = tx2b::kStoreFlash,
    .load_flash = tx2b::kLoadFlash,
    .load_defaults = tx2b::kLoadDefaults,
    .read_info = tx2b::kReadInfo,
    .begin_batch = tx2b::kBeginBatch,
    .end_batch = tx2b::kEndBatch,
    .event_new_channel_name = tx2b::kEventNewChannelName,
    .event_new_peak_value = tx2b::kEventNewPeakValue,
    // CBalanceChanged, MaximumValueChanged and UnitOfValueChanged change
    // nothing here.
    .row_events = {tx2b::kEventRBalanceChanged, CardControlMembers::kNoEvent},
    .family_tag = "TX2B",
    .default_name_prefix = "TX_Amp_",
    .default_name_length = 12,  // "TX_Amp_0.0.0"
    .creation_error = "Error on Tx2b",
    .read_info_on_bind = false,
    .parameter_model = &Tx2bParameterModel,
};

}  // namespace

clsTX2BChannel::clsTX2BChannel(ControlRegistry& registry) : CardChannel(registry, kTx2bMembers) {}

void clsTX2BChannel::RBalanceChanged() {
  if (control_.has_control()) RequestUpdateValues(id());
}

// NoValue, not 0, marks a failed read, since 0 is a possible balance.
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

// The balance is given in the unit of the range, hence kRangeUnit; a failed read gives an empty
// text.
std::string clsTX2BChannel::BalanceUnits() const {
  std::string units;
  return SUCCEEDED(control_.GetText(kRangeUnit, &units)) ? units : "";
}

void clsTX2BChannel::MeasureSensor() { (void)control_.Call(tx2b::kMeasureSensor); }

std::string clsTX2BChannel::InputTypeName() {
  int16_t bridge = 0;
  int16_t completion = 0;
  if (!control_.has_control() || FAILED(control_.GetInt16(kBridgeType, &bridge)) ||
      FAILED(control_.GetInt16(kQuarterCompletion, &completion))) {
    return base().InputTypeName();
  }
  // Bridge codes 0 and 1 select elements 0 and 1 whatever the completion. For other codes
  // completion decides: bridge 2 with completion 1 gives element 3, with completion 0 element 2.
  // An element the list lacks gives an empty name.
  size_t element = completion == 1 ? 3 : 2;
  if (bridge == 0) element = 0;
  if (bridge == 1) element = 1;
  std::string name;
  return ListElement(DocumentText(kBridgeTypeNamesTextID), element, &name) ? name : "";
}

// Takes the four values before the frame opens and compares them after it returns, so the row is
// updated just when one of them differs. If any cannot be read beforehand, the frame does not
// open.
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
  // A failed second read counts as a change, because the old values can no longer be confirmed.
  if (!read || range_after != range || range_of_after != range_of || unit_after != unit ||
      r_balance_after != r_balance) {
    RequestUpdateValues(id());
  }
}

// Opens one frame over the controls of several channels. Channels of other classes are skipped; a
// member without a control still adds its name to the caption but no object.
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
  // No before-and-after comparison is made here: each member with a control requests an update,
  // even if nothing was edited.
  for (const auto& member : members) member->RBalanceChanged();
}

}  // namespace mv
