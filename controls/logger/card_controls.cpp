/*
 * Supplies the bridge-amplifier and analog-input channel controls, each a thin subclass that hands
 * its kind, a layout and the bus to CardChannelCtrl. The layouts are plain data, so the two
 * controls differ mainly in these tables. Create is the way in: a control built by its constructor
 * alone is unknown to the bus and gets neither default settings nor queued events.
 */
#include "controls/logger/card_controls.h"

#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

const CardControlLayout& Tx2bLayout() {
  // Allocated on first use and never freed, so the reference stays valid even for a control
  // destroyed during static teardown.
  static const CardControlLayout* layout = new CardControlLayout{
      .name = "tx2bCtrl",
      .page_id = "tx2b.settings",
      .address = tx2b::kAddress,
      .slot = tx2b::kSlot,
      .channel = tx2b::kChannel,
      .type = tx2b::kCommType,
      .number = tx2b::kCommNumber,
      .language = tx2b::kLanguage,
      .channel_name = tx2b::kName,
      .channel_id = tx2b::kChannelId,
      .aliases = {{tx2b::kRBalance, 5}, {tx2b::kCBalance, 6}},
      .read_only = {tx2b::kUnitOfValue, tx2b::kExportHysteresis},
      .methods = {tx2b::kMeasureSensor, tx2b::kStoreFlash, tx2b::kLoadFlash,
                  tx2b::kLoadDefaults, tx2b::kReadInfo, tx2b::kBeginBatch, tx2b::kEndBatch},
  };
  return *layout;
}

const CardControlLayout& RvcLayout() {
  static const CardControlLayout* layout = new CardControlLayout{
      .name = "rvcCtrl",
      .page_id = "rvc.settings",
      .address = rvc::kAddress,
      .slot = rvc::kSlot,
      .channel = rvc::kChannel,
      .type = rvc::kCommType,
      .number = rvc::kCommNumber,
      .language = rvc::kLanguage,
      .channel_name = rvc::kName,
      .channel_id = rvc::kChannelId,
      .aliases = {},
      .read_only = {rvc::kExportHysteresis, rvc::kBalanceUnit, rvc::kUnitOfValue,
                    rvc::kDisplayValue},
      .methods = {rvc::kStoreFlash, rvc::kLoadFlash, rvc::kLoadDefaults, rvc::kMeasureSensor,
                  rvc::kReadInfo, rvc::kBeginBatch, rvc::kEndBatch},
  };
  return *layout;
}

}  // namespace

Tx2bCtrl::Tx2bCtrl(std::shared_ptr<LoggerBus> bus)
    : CardChannelCtrl(Kind::kTx2b, Tx2bLayout(), std::move(bus)) {}

std::shared_ptr<Tx2bCtrl> Tx2bCtrl::Create(std::shared_ptr<LoggerBus> bus) {
  auto control = std::make_shared<Tx2bCtrl>(bus);
  // The bus keeps just a weak reference, so the returned pointer is what keeps the control alive.
  bus->Attach(control);
  return control;
}

RvcCtrl::RvcCtrl(std::shared_ptr<LoggerBus> bus)
    : CardChannelCtrl(Kind::kRvc, RvcLayout(), std::move(bus)) {}

std::shared_ptr<RvcCtrl> RvcCtrl::Create(std::shared_ptr<LoggerBus> bus) {
  auto control = std::make_shared<RvcCtrl>(bus);
  bus->Attach(control);
  return control;
}

HRESULT RvcCtrl::GetIdOfName(const std::string& name, DispId* dispid) const {
  // The match is exact and case-sensitive; a name that fails it leaves dispid untouched.
  if (name != "MeasureSensor") return DISP_E_UNKNOWNNAME;
  *dispid = rvc::kMeasureSensor;
  return S_OK;
}

}  // namespace mv
