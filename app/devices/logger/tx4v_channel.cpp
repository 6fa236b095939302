/*
 * Serves one analog-input channel by delegating to its card control. The member table tells the
 * CardChannel base which control properties, methods and events to use, and the methods here add
 * the tare, the balance unit, the input-type name and the property pages. Values are fetched from
 * the control on request and not stored here; a failed read becomes a neutral answer such as
 * NoValue, false, an empty text or "?". Results of writes are dropped, so reading back is how a
 * caller learns what took effect.
 */
#include "app/devices/logger/tx4v_channel.h"

#include "app/devices/logger/card_channel_support.h"
#include "app/devices/logger/card_parameter_model.h"
#include "app/devices/logger/tx4v_name_tables.h"
#include "app/document/document_context.h"
#include "controls/core/property_frame_opener.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

// The text export reads the same three properties by literal number, so a change here has to be
// made there too.
constexpr DispId kTareUse = 1012;
constexpr DispId kTare = 1018;
constexpr DispId kInputType = 1019;

constexpr CardControlMembers kRvcMembers{
    .prog_id = kRvcProgId,
    .address = rvc::kAddress,
    .slot = rvc::kSlot,
    .channel = rvc::kChannel,
    .comm_type = rvc::kCommType,
    .comm_number = rvc::kCommNumber,
    .language = rvc::kLanguage,
    .name = rvc::kName,
    .channel_id = rvc::kChannelId,
    .unit_of_value = rvc::kUnitOfValue,
    .exponent_value = rvc::kDisplayValue,
    .store_flash = rvc::kStoreFlash,
    .load_flash = rvc::kLoadFlash,
    .load_defaults = rvc::kLoadDefaults,
    .read_info = rvc::kReadInfo,
    .begin_batch = rvc::kBeginBatch,
    .end_batch = rvc::kEndBatch,
    .event_new_channel_name = rvc::kEventNewChannelName,
    .event_new_peak_value = rvc::kEventNewPeakValue,
    // MaximumValueChanged and UnitOfValueChanged change nothing here.
    .row_events = {rvc::kEventRangeUnitChanged, rvc::kEventTareChanged},
    .family_tag = "TX4V",
    .default_name_prefix = "TX4V_",
    .default_name_length = 10,  // "TX4V_0.0.0"
    .creation_error = nullptr,
    .read_info_on_bind = true,
    .parameter_model = &Tx4vParameterModel,
};

}  // namespace

clsRVCChannel::clsRVCChannel(ControlRegistry& registry) : CardChannel(registry, kRvcMembers) {}

double clsRVCChannel::TareValue() const {
  float value = 0;
  // NoValue keeps a failed read apart from a real tare of 0.
  return SUCCEEDED(control_.GetFloat(kTare, &value)) ? value : NoValue;
}

void clsRVCChannel::SetTareValue(double value) {
  // A value the card refuses leaves its tare; the row shows the card's.
  (void)control_.Put(kTare, Variant(value));
}

bool clsRVCChannel::TareUse() const {
  int16_t use = 0;
  // Any nonzero code counts as in use, and a failed read as not in use.
  return SUCCEEDED(control_.GetInt16(kTareUse, &use)) && use != 0;
}

void clsRVCChannel::SetTareUse(bool use) { (void)control_.Put(kTareUse, Variant(use)); }

std::string clsRVCChannel::BalanceUnits() const {
  std::string units;
  return SUCCEEDED(control_.GetText(rvc::kBalanceUnit, &units)) ? units : "";
}

void clsRVCChannel::MeasureSensor() { (void)control_.CallByName("MeasureSensor"); }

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
    // Channels of another class or without a control are skipped before either list grows, so
    // names and objects stay parallel. Of three channels whose second has no control, both lists
    // hold two entries.
    auto member = std::dynamic_pointer_cast<clsRVCChannel>(channel);
    if (member == nullptr || member->control() == nullptr) continue;
    names.push_back(member->Name());
    objects.push_back(member->control());
  }
  OpenPropertyFrame(MultiFrameCaption(names), objects);
}

}  // namespace mv
