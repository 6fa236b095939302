#ifndef MV_CONTROLS_BUSNET_NODREX_CTRL_H_
#define MV_CONTROLS_BUSNET_NODREX_CTRL_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/busnet/busnet_simulation.h"
#include "controls/core/control_object.h"
#include "controls/logger/sim_signal.h"
#include "platform/mutex.h"

namespace mv {

// Event DISPIDs of nodrexCtrl.
namespace nodrex_events {
inline constexpr DispId kBalanceChanged = 1;      // (port, node, channel, 0)
inline constexpr DispId kBusScanComplete = 2;     // ()
inline constexpr DispId kCommStatusChanges = 3;   // (status: 1 OK, 5 missing values, else lost)
inline constexpr DispId kNewDatashareAddressRange = 4;  // (low, high)
inline constexpr DispId kNewMeasValues = 5;       // ()
}  // namespace nodrex_events

// One trip of a bus-network channel: type 1 overflow, 2 underflow, else none.
struct NodrexTrip {
  int16_t type = 0;
  float level = 0;
  float hysteresis = 0;
  std::string name;
};

// The settings of one address of the bus network.
struct NodrexChannelState {
  bool in_use = false;
  bool active = false;
  int16_t meas_type = 0;
  int16_t gain = 0;
  int16_t units = 0;
  std::string name;
  float bridge = 1;
  float kfac = 2;
  float bal_v = 0;  // balance value as older configurations kept it
  bool buse = true;
  float bal_value = 0;
  int16_t bal_units = 0;
  int16_t dev_type = 0;
  std::string units_tx;  // own unit text; none until the user gives one
  std::array<float, 2> lin = {0, 1};
  int32_t interval_ms = 1000;
  bool tare_use = false;
  double tare_value = 0;
  std::array<NodrexTrip, 4> trips;
};

// The bus-network control nodrexCtrl (ProgID "Nodrex.nodrexCtrl"), over one
// simulated CAN network of ports, nodes and channels. The device calls its
// typed members directly; Invoke offers the same members by DISPID. An
// address outside the network reads as a channel not in use and takes no
// writes. Values of channels in use and active are published every
// interval (the simulated sensor, scaled by the range, less the balance
// when it is applied and the tare when it is on). Thread-safe; events are
// raised without the lock, on the thread that causes them (Poll for the
// connection state).
class NodrexCtrl final : public ControlObject, public SimulatedControl {
 public:
  struct Options {
    int16_t ports = 2;
    int16_t nodes_per_port = 8;
    int16_t channels_per_node = 4;
    // The nodes a bus scan finds: (port, node, channels, device type).
    struct Node {
      int16_t port, node, channels, dev_type;
    };
    std::vector<Node> nodes = {{0, 1, 4, 0}, {0, 3, 4, 2}, {1, 0, 2, 0}};
  };
  // The property window: (control, title, channel triples or "") → true
  // when cancelled. The default one scans the bus when no channel is in
  // use yet and is accepted.
  using PropertyWindow =
      std::function<bool(NodrexCtrl& control, const std::string& title, const std::string& channels)>;

  static std::shared_ptr<NodrexCtrl> Create(std::shared_ptr<BusnetSimulation> simulation,
                                            Options options);
  static std::shared_ptr<NodrexCtrl> Create(std::shared_ptr<BusnetSimulation> simulation) {
    return Create(std::move(simulation), Options{});
  }
  NodrexCtrl(std::shared_ptr<BusnetSimulation> simulation, Options options);
  ~NodrexCtrl() override { simulation_->ReleaseIdBase(id_base_); }

  std::string ControlName() const override { return "nodrexCtrl"; }
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;
  HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override;
  void Poll(FileTime now, ValuePublisher* publisher) override;

  // ---- network ----
  int16_t PortCount() const { return options_.ports; }
  int16_t NodesPerPort() const { return options_.nodes_per_port; }
  int16_t ChannelsPerNode() const { return options_.channels_per_node; }
  int16_t ChannelCount() const;  // channels in use
  int32_t BusSpeed() const;
  int16_t SelectedPort() const;
  void SetSelectedPort(int16_t port);
  int16_t SelectedNode() const;
  void SetSelectedNode(int16_t node);
  int16_t SelectedChannel() const;
  void SetSelectedChannel(int16_t channel);
  bool SelectedInUse() const;
  std::string SelectedName() const;
  void SetLanguage(int32_t language_id);
  void SetEnabled(bool enabled);
  void SetOperatingMode(int32_t mode);
  int32_t OperatingMode() const;
  void SetHardware(int16_t interface_type, int32_t board, int32_t hardware_settings,
                   int32_t bus_speed);
  void SelectDefaultInterface();
  void SetLogFileName(const std::string& name);
  void SetLogFileFieldSep(int16_t separator);
  void SetLogFileMaxLen(int32_t length);
  void SetLogFileOverwrite(int16_t overwrite);
  void SetLogActive(bool active);
  std::string LogFileName() const;
  bool Cancelled() const;
  // Shows the property window (modal) for the network ("") or the listed
  // address triples.
  void ShowPropertyWindow(const std::string& title, const std::string& channels);
  void SetPropertyWindow(PropertyWindow window);
  // Reads the bus: every simulated node's channels come into use (active,
  // keeping their settings otherwise); BusScanComplete follows.
  void ScanBus();

  // ---- batches and balancing ----
  void SetLocalParam();
  void SendAllParam();
  int32_t BatchesSent() const;  // how many batches reached the hardware
  void CentralBalance();
  // Balances the listed "p,n,c,p,n,c…" addresses; an incomplete or
  // unreadable list balances the triples before the fault.
  void BalanceChannels(const std::string& triples);

  // ---- channels ----
  bool FindChannel(int32_t id, int16_t* port, int16_t* node, int16_t* channel) const;
  int32_t ChanID(int16_t p, int16_t n, int16_t c) const;
  // A copy of one address's settings (a default one outside the network).
  NodrexChannelState State(int16_t p, int16_t n, int16_t c) const;
  // Changes one address's settings through `edit`; false outside the network.
  bool Edit(int16_t p, int16_t n, int16_t c, const std::function<void(NodrexChannelState&)>& edit);
  bool InUse(int16_t p, int16_t n, int16_t c) const { return State(p, n, c).in_use; }
  void SetInUse(int16_t p, int16_t n, int16_t c, bool v);
  float Value(int16_t p, int16_t n, int16_t c) const;
  void SetTrip(int16_t p, int16_t n, int16_t c, int16_t trip, const NodrexTrip& value);
  NodrexTrip GetTrip(int16_t p, int16_t n, int16_t c, int16_t trip) const;
  // The channel's settings as key = value lines, and the keys of such a
  // text applied (the ones it knows; a value out of range refuses the text).
  std::string SettingsText(int16_t p, int16_t n, int16_t c) const;
  [[nodiscard]] HRESULT SetSettingsText(int16_t p, int16_t n, int16_t c, const std::string& text);
  // The whole state as bytes, and restored from such bytes (all or nothing).
  std::vector<uint8_t> GetControlData() const;
  [[nodiscard]] HRESULT SetControlData(const std::vector<uint8_t>& bytes);

  // ---- test hooks ----
  // The link reports `status` on the next poll (1 OK, 5 missing values, 0 lost).
  void SetLinkStatus(int16_t status);

 private:
  struct Address {
    int16_t p = 0, n = 0, c = 0;
  };
  bool Valid(int16_t p, int16_t n, int16_t c) const;
  size_t channels_size() const {
    return static_cast<size_t>(options_.ports) * static_cast<size_t>(options_.nodes_per_port) *
           static_cast<size_t>(options_.channels_per_node);
  }
  size_t Slot(int16_t p, int16_t n, int16_t c) const;
  float RawValueLocked(size_t slot, FileTime now) const REQUIRES(mutex_);
  float ValueLocked(size_t slot, FileTime now) const REQUIRES(mutex_);
  void BalanceLocked(size_t slot, FileTime now) REQUIRES(mutex_);
  void ScanLocked() REQUIRES(mutex_);
  void RaiseAll(std::vector<std::pair<DispId, ArgumentList>> events);

  const std::shared_ptr<BusnetSimulation> simulation_;
  const Options options_;
  const int32_t id_base_;
  mutable Mutex mutex_;
  std::vector<NodrexChannelState> channels_ GUARDED_BY(mutex_);
  std::vector<FileTime> next_due_ GUARDED_BY(mutex_);
  int16_t selected_port_ GUARDED_BY(mutex_) = 0;
  int16_t selected_node_ GUARDED_BY(mutex_) = 0;
  int16_t selected_channel_ GUARDED_BY(mutex_) = 0;
  int32_t bus_speed_ GUARDED_BY(mutex_) = 1000000;
  int16_t interface_type_ GUARDED_BY(mutex_) = 0;
  int32_t board_ GUARDED_BY(mutex_) = 0;
  int32_t hardware_settings_ GUARDED_BY(mutex_) = 0;
  int32_t language_ GUARDED_BY(mutex_) = 9;
  bool enabled_ GUARDED_BY(mutex_) = false;
  int32_t operating_mode_ GUARDED_BY(mutex_) = 0;
  std::string log_file_name_ GUARDED_BY(mutex_);
  int16_t log_field_sep_ GUARDED_BY(mutex_) = 9;
  int32_t log_max_len_ GUARDED_BY(mutex_) = 0;
  int16_t log_overwrite_ GUARDED_BY(mutex_) = 0;
  bool log_active_ GUARDED_BY(mutex_) = false;
  bool cancelled_ GUARDED_BY(mutex_) = false;
  int32_t batch_depth_ GUARDED_BY(mutex_) = 0;
  int32_t batches_sent_ GUARDED_BY(mutex_) = 0;
  int16_t link_status_ GUARDED_BY(mutex_) = 1;
  int16_t reported_status_ GUARDED_BY(mutex_) = -1;
  PropertyWindow window_ GUARDED_BY(mutex_);
  PublishedChannels published_;  // Poll's thread only
};

}  // namespace mv

#endif  // MV_CONTROLS_BUSNET_NODREX_CTRL_H_
