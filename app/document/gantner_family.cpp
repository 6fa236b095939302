// The document's family of the Gantner module network (one per document).
#include "app/document/adapter_family.h"
#include "app/document/document_families.h"
#include "common/device_kind.h"

namespace mv {
namespace {

// The family keeps no state: each method receives the document and looks the device up there, so
// one object can serve any document.
class GantnerFamily final : public GantnerLikeFamily<GantnerDevice> {
 public:
  GantnerFamily()
      : GantnerLikeFamily({.kind = kDeviceKindGantnerNetwork,
                           .table_size = kMaxGantners,
                           .first_device_number = kGantnerDeviceNumber,
                           .record_section = "GantnerDevice"}) {}

  // A location of -1 drops the whole network from the document. Any other location removes just
  // that device and leaves the network in its table.
  void Kill(clsSettings& document, int16_t index, int16_t location) const override {
    if (location != -1) {
      if (const auto gantner = At(document, index)) gantner->RemoveDevice(location);
      return;
    }
    Drop(document, index);
  }
  // A negative sub_address opens the network's own properties, zero or above those of one device.
  // The answer is true even when there is no network at index.
  bool ConfigureDevice(clsSettings& document, int16_t index, int16_t sub_address) const override {
    if (const auto gantner = At(document, index)) {
      if (sub_address < 0) {
        (void)gantner->ShowProperties();
      } else {
        (void)gantner->ShowDeviceProps(sub_address);
      }
    }
    return true;
  }
  // Returns how many channels accepted the balance. If one of three refuses, the result is 2 and
  // the document is marked changed; with none accepted it stays unmarked.
  int32_t Balance(clsSettings& document, const DeviceGroup& group, int16_t mode) const override {
    const auto gantner = At(document, group.device);
    if (!gantner) return 0;
    int32_t done = 0;
    for (const int32_t id : group.ids) {
      if (gantner->ChannelBalance(id, mode)) ++done;
    }
    // The stop runs after every start has been tried, and also for channels whose start was
    // refused.
    for (const int32_t id : group.ids) (void)gantner->ChannelStopBalance(id, mode);
    if (done >= 1) document.bDocumentChanged = true;
    return done;
  }
  void DressModule(GantnerDevice& gantner, ViewModule* module) const override {
    module->image = ConnectStateImage(gantner.DeviceConnectState(static_cast<int16_t>(module->number)));
    module->refresh_image = module->image;
  }
  // Flags are only cleared here. One channel that can't balance or tare denies that command to the
  // whole group, and so does a missing network.
  void RestrictCommands(clsSettings& document, const DeviceGroup& group, int32_t /*clipboard*/,
                        AllowedCommands* allowed) const override {
    for (const int e : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
      (*allowed)[static_cast<size_t>(e)] = false;
    }
    const auto gantner = At(document, group.device);
    for (const int32_t id : group.ids) {
      if (!gantner || !gantner->CanBalanceChannel(id, kBalanceModeBalance)) {
        (*allowed)[kCmdBalance] = false;
      }
      if (!gantner || !gantner->CanBalanceChannel(id, kBalanceModeTare)) {
        (*allowed)[kCmdTare] = false;
      }
    }
  }
};

}  // namespace

const DeviceFamily& GantnerFamilyOfDocument() {
  static const GantnerFamily family;
  return family;
}

}  // namespace mv
