// The document's family of e.gate controllers.
#include "app/document/adapter_family.h"
#include "app/document/document_context.h"
#include "app/document/document_families.h"
#include "common/device_kind.h"

namespace mv {
namespace {

// The English id; DocumentText adds the language offset.
constexpr int32_t kNotPossibleTextID = 1210;

class EGateFamily final : public GantnerLikeFamily<EGateDevice> {
 public:
  EGateFamily()
      : GantnerLikeFamily({.kind = kDeviceKindEGate,
                           .table_size = kMaxEGates,
                           .first_device_number = kFirstEGateDeviceNumber,
                           .record_section = "EGateDevice"}) {}

  void Kill(clsSettings& document, int16_t index, int16_t location) const override {
    // Only location -1, the whole device, gets as far as Drop. With any other location the table
    // stays untouched, and the message needs both a main window and a program not started for
    // automation.
    if (location != -1) {
      // An e.gate's modules go with the e.gate only.
      if (!Program().embedded && document.host() != nullptr) {
        document.host()->ShowMessage(DocumentText(kNotPossibleTextID),
                                     DocumentText(Program().edition.product_name_id),
                                     MessageKind::kInformation);
      }
      return;
    }
    Drop(document, index);
  }
  bool ConfigureDevice(clsSettings& document, int16_t index,
                       int16_t /*sub_address*/) const override {
    // The window's result is dropped: the answer is true even for an empty place, so the
    // configuration then counts as changed.
    if (const auto egate = At(document, index)) (void)egate->ShowProperties();
    return true;
  }
  int32_t Balance(clsSettings& document, const DeviceGroup& group, int16_t mode) const override {
    const auto egate = At(document, group.device);
    // An empty place counts as 0 channels balanced.
    return egate ? egate->BalanceChannels(group.ids, mode) : 0;
  }
  // The controller's own channels (module 0) get no node and no row.
  void DressModule(EGateDevice& /*egate*/, ViewModule* module) const override {
    module->image = kImageLine;
    module->has_node = module->number > 0;
  }
  // The same limit as has_node in DressModule, which keeps tree and table in step.
  bool ListsModule(int16_t module) const override { return module > 0; }
  bool KeepsRates() const override { return true; }
  void RestrictCommands(clsSettings& document, const DeviceGroup& group, int32_t /*clipboard*/,
                        AllowedCommands* allowed) const override {
    // Entries are only ever cleared here, never set, so a command outside this list keeps what the
    // caller put in unless the balance and tare checks below clear it.
    for (const int e : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
      (*allowed)[static_cast<size_t>(e)] = false;
    }
    // Balance and tare are asked separately because a group may allow one and not the other;
    // without an e.gate both are cleared.
    const auto egate = At(document, group.device);
    if (!egate || !egate->CanBalanceChannels(group.ids, kBalanceModeBalance)) {
      (*allowed)[kCmdBalance] = false;
    }
    if (!egate || !egate->CanBalanceChannels(group.ids, kBalanceModeTare)) {
      (*allowed)[kCmdTare] = false;
    }
  }
};

}  // namespace

const DeviceFamily& EGateFamilyOfDocument() {
  static const EGateFamily family;
  return family;
}

}  // namespace mv
