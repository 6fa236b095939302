#ifndef MV_APP_DEVICES_BUSNET_RETRIEVE_PROGRESS_H_
#define MV_APP_DEVICES_BUSNET_RETRIEVE_PROGRESS_H_

#include <string>
#include <vector>

#include "app/document/adapter_devices.h"

namespace mv {

// The logic of the module-configuration progress dialog
// (dlgRetrieveGantnerSettingsProgress): every 100 ms tick moves the bar by
// 100 (0 to 9900, then 0 again; it tells no real progress) and looks for a
// device still reading its configuration, in list order; an e.gate that
// reads shows its progress text. The dialog closes on the first tick that
// finds none. The devices are not owned and must outlive the object.
class RetrieveProgress {
 public:
  static constexpr int kMaximum = 10000;
  static constexpr int kStep = 100;
  static constexpr int kTickMs = 100;

  explicit RetrieveProgress(std::vector<GantnerFamilyDevice*> devices)
      : devices_(std::move(devices)) {}

  // One timer tick; false when the dialog is to close.
  bool Tick();
  int bar() const { return bar_; }
  // The label: the last progress text shown, "" at first.
  const std::string& label() const { return label_; }

 private:
  std::vector<GantnerFamilyDevice*> devices_;
  int bar_ = 0;
  std::string label_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_RETRIEVE_PROGRESS_H_
