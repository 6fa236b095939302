#ifndef MV_CONTROLS_BUSNET_MODULE_NETWORK_CTRL_H_
#define MV_CONTROLS_BUSNET_MODULE_NETWORK_CTRL_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/busnet/busnet_simulation.h"
#include "controls/core/control_object.h"
#include "platform/mutex.h"
#include "platform/property_bag.h"

namespace mv {

// Event DISPIDs of the Gantner wrapper controls.
namespace gantner_events {
inline constexpr DispId kStatusChanged = 1;         // (status: 0, 1 or 2)
inline constexpr DispId kConfigurationChanged = 2;  // ()
inline constexpr DispId kBusyChanged = 3;           // (busy), module network only
}  // namespace gantner_events

// One channel of a simulated Gantner module bus.
struct ModuleChannel {
  int32_t id = 0;
  int16_t module = 0;  // 0: the controller's own channel
  std::string name;
  std::string units;
  std::string description;
  std::string type_name;
  int32_t interval_ms = 100;  // module network
  float rate_hz = 10;         // e.gate
  int16_t digits = 7;
  int16_t postcomma_digits = 3;
  bool output = false;
  double output_value = 0;
  double full_scale = 100;
  double offset = 0;  // balance or tare, subtracted from the sensor
};

struct ModuleInfo {
  int16_t number = 0;
  std::string caption;
  int16_t state = 2;
};

// The hardware a bus scan finds: its modules and their channels (ids are
// given by the control).
struct ModuleBlueprint {
  std::vector<ModuleInfo> modules;
  std::vector<ModuleChannel> channels;
};

// What the Gantner module network and the e.gate wrappers share: a
// simulated bus of modules and channels (indexes 1..ChnCount, ids assigned
// by the control), a bus scan that takes `scan_ms` of the clock, balancing,
// outputs, property windows (a hook; the default accepts) and the
// configuration under the control's own key of the record. A channel is
// found by id through ChannelIndex. Values of every channel that measures
// are published at its own pace. Thread-safe; events are raised without the
// lock.
class ModuleNetworkCtrl : public ControlObject, public SimulatedControl {
 public:
  // The property window: (control, which window, title) → true when
  // cancelled.
  enum class Window { kNetwork, kModule, kChannel };
  using PropertyWindow =
      std::function<bool(ModuleNetworkCtrl& control, Window window, const std::string& title)>;

  ModuleNetworkCtrl(std::shared_ptr<BusnetSimulation> simulation, BusnetKind kind,
                    ModuleBlueprint hardware, uint64_t scan_ms);
  ~ModuleNetworkCtrl() override { simulation_->ReleaseIdBase(id_base_); }

  void Poll(FileTime now, ValuePublisher* publisher) override;

  // ---- channels (index 1..ChnCount) ----
  int16_t ChnCount() const;
  int16_t ChannelIndex(int32_t id) const;
  // A copy of the channel at `index`; a default one outside 1..ChnCount.
  ModuleChannel Channel(int16_t index) const;
  // Changes the channel at `index`; false outside 1..ChnCount.
  bool EditChannel(int16_t index, const std::function<void(ModuleChannel&)>& edit);
  int32_t ChnID(int16_t index) const { return Channel(index).id; }
  double ChnValue(int16_t index) const;
  std::string ModuleCaption(int16_t index) const;
  int16_t ModuleState(int16_t module) const;
  int16_t ConnectState() const;

  // ---- commands by channel id ----
  bool IsChannelWritable(int32_t id) const;
  bool IsChannelMeasuring(int32_t id) const;
  bool SetChannelOutput(int32_t id, double value);
  // Balances (mode 0) or tares (mode 1): the present value becomes the zero.
  bool BalanceChannel(int32_t id, int16_t mode);
  bool CanBalanceChannel(int32_t id, int16_t mode) const;
  void RemoveModule(int32_t module);

  // ---- configuration ----
  void RequestBusscan();
  bool IsGettingConfiguration() const;
  // The scan's progress: "Module k of n" while it runs, else "".
  std::string ScanProgress() const;
  bool WindowCancelled() const;
  bool HasPropertyWindowOpen() const;
  void SetSelectedModule(int32_t module);
  void SetSelectedChannel(int32_t id);
  int32_t SelectedModule() const;
  int32_t SelectedChannel() const;
  // The modules now configured.
  std::vector<ModuleInfo> Modules() const;
  // Reads the hardware at once (what a finished scan gives);
  // ConfigurationChanged follows.
  void ReadHardware();
  void SetPropertyWindow(PropertyWindow window);
  // Writes and reads the configuration under `DataKey()` of the record;
  // a damaged or missing one leaves the control as it was.
  [[nodiscard]] HRESULT WriteProperties(PropertyBag* bag) const;
  [[nodiscard]] HRESULT ReadProperties(const PropertyBag& bag);

  // ---- test hooks ----
  // The network reports `state` on the next poll.
  void SetLinkState(int16_t state);

 protected:
  // The pace of a channel's values; 0 when it does not measure.
  virtual double PeriodMs(const ModuleChannel& channel) const = 0;
  virtual std::string DataKey() const = 0;
  virtual bool ReportsBusy() const { return false; }
  // Runs the property window and raises what it changed.
  bool ShowWindow(Window window, const std::string& title);
  std::string ScanProgressLocked(FileTime now) const REQUIRES(mutex_);

  mutable Mutex mutex_;

 private:
  void InstallLocked() REQUIRES(mutex_);
  double ValueLocked(const ModuleChannel& channel, FileTime now) const REQUIRES(mutex_);
  int ChannelSlotLocked(int32_t id) const REQUIRES(mutex_);
  void RaiseAll(std::vector<std::pair<DispId, ArgumentList>> events);

  const std::shared_ptr<BusnetSimulation> simulation_;
  const int32_t id_base_;
  const ModuleBlueprint hardware_;
  const uint64_t scan_ms_;
  std::vector<ModuleInfo> modules_ GUARDED_BY(mutex_);
  std::vector<ModuleChannel> channels_ GUARDED_BY(mutex_);
  std::vector<FileTime> next_due_ GUARDED_BY(mutex_);
  bool scanning_ GUARDED_BY(mutex_) = false;
  bool scan_reported_ GUARDED_BY(mutex_) = false;
  FileTime scan_start_ GUARDED_BY(mutex_) = 0;
  int16_t link_state_ GUARDED_BY(mutex_) = 2;
  int16_t reported_state_ GUARDED_BY(mutex_) = -1;
  bool cancelled_ GUARDED_BY(mutex_) = false;
  bool window_open_ GUARDED_BY(mutex_) = false;
  int32_t selected_module_ GUARDED_BY(mutex_) = 0;
  int32_t selected_channel_ GUARDED_BY(mutex_) = 0;
  PropertyWindow window_ GUARDED_BY(mutex_);
  PublishedChannels published_;  // Poll's thread only
};

}  // namespace mv

#endif  // MV_CONTROLS_BUSNET_MODULE_NETWORK_CTRL_H_
