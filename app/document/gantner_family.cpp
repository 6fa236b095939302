// The document's family of the Gantner module network (one per document).
#include "app/document/adapter_family.h"
#include "app/document/document_families.h"
#include "common/device_kind.h"

namespace mv {
namespace {

class GantnerFamily final : public GantnerLikeFamily<GantnerDevice> {
 public:
  GantnerFamily()
      : GantnerLikeFamily({.kind = kDeviceKindGantnerNetwork,
                           .table_size = kMaxGantners,
                           .first_device_number = kGantnerDeviceNumber,
                           .record_section = "GantnerDevice"},
                          &clsSettings::Gantners, &clsSettings::SetGantners,
                          &clsSettings::nGantnerCount) {}

  void Kill(clsSettings& document, int16_t index, int16_t location) const override {
    if (location != -1) {
      if (const auto gantner = At(document, index)) gantner->RemoveDevice(location);
      return;
    }
    Drop(document, index);
  }
  bool ConfigureDevice(clsSettings& document, int16_t index, int16_t sub_address) const override {
    if (const auto gantner = At(document, index)) {
      if (sub_address < 0) {
        (void)gantner->ShowProperties();
      } else {
        gantner->ShowDeviceProps(sub_address);
      }
    }
    return true;
  }
  int32_t Balance(clsSettings& document, const DeviceGroup& group, int16_t mode) const override {
    const auto gantner = At(document, group.device);
    if (!gantner) return 0;
    std::vector<int16_t> indexes;
    for (const int32_t id : group.ids) {
      indexes.push_back(document.GetDeviceSlotChannelNrByID(id).channel);
    }
    int32_t done = 0;
    for (const int16_t index : indexes) {
      if (gantner->ChannelBalance(index, mode)) ++done;
    }
    for (const int16_t index : indexes) (void)gantner->ChannelStopBalance(index, mode);
    if (done >= 1) document.bDocumentChanged = true;
    return done;
  }
  void RestrictCommands(clsSettings& document, const DeviceGroup& group, int32_t /*clipboard*/,
                        AllowedCommands* allowed) const override {
    for (const int e : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
      (*allowed)[static_cast<size_t>(e)] = false;
    }
    const auto gantner = At(document, group.device);
    for (const int32_t id : group.ids) {
      const int16_t index = document.GetDeviceSlotChannelNrByID(id).channel;
      if (!gantner || !gantner->CanBalanceChannel(index, kBalanceModeBalance)) {
        (*allowed)[kCmdBalance] = false;
      }
      if (!gantner || !gantner->CanBalanceChannel(index, kBalanceModeTare)) {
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
