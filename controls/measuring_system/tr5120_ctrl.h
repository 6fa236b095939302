#ifndef MV_CONTROLS_MEASURING_SYSTEM_TR5120_CTRL_H_
#define MV_CONTROLS_MEASURING_SYSTEM_TR5120_CTRL_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/core/control_args.h"
#include "controls/core/control_member.h"
#include "controls/core/control_object.h"
#include "controls/logger/value_publisher.h"
#include "controls/measuring_system/modular_bus.h"
#include "controls/measuring_system/system_config.h"
#include "platform/mutex.h"

namespace mv {

// The measuring-system control TR5120Ctrl: keeps the configuration of one
// modular system (modules by code and type, channels with their settings
// and sub-channels), binds to a simulated rack of the ModularBus by driver
// number, and publishes the live values of its channels in use under the
// identifiers it reports (DatashareAddress). Members and DISPIDs are those
// of tr5120:: in tr5120_ids.h. Events of its own commands are raised on the
// calling thread after the call's work; status and buffered-data events on
// the polling thread. Thread-safe.
class Tr5120Ctrl final : public ControlObject {
 public:
  // Use Create: the bus must know the control.
  explicit Tr5120Ctrl(std::shared_ptr<ModularBus> bus) : bus_(std::move(bus)) {}
  static std::shared_ptr<Tr5120Ctrl> Create(std::shared_ptr<ModularBus> bus);

  // The members served by rows; the channel settings of
  // ChannelSettingsTable() are served by DISPID beside them.
  using Member = ControlMember<Tr5120Ctrl>;
  static std::span<const Member> Members();

  std::string ControlName() const override { return "TR5120Ctrl"; }
  HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override;
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;

  // The system's configuration now (for property windows and tests).
  SystemConfig Config() const;
  // Scans the bus as the system's property window does: binds to
  // `preferred` when given (not 0), else to this system's rack, else to the
  // first rack whose driver number `used` (the other systems' numbers) does
  // not hold, and takes its modules. False when that rack is not there or is
  // used (nothing changes then).
  bool ScanBus(const std::vector<int16_t>& used, int16_t preferred = 0);
  // The simulated hardware the control works on.
  const std::shared_ptr<ModularBus>& bus() const { return bus_; }
  // Batches seen: how often SetLocalParam and SendAllParam were called.
  int local_param_calls() const;
  int send_all_calls() const;

  // The identifier of a channel: the publisher's source, bit 23, the
  // system's place among four driver numbers and the channel's place.
  static int32_t ChannelIdOf(uint32_t source, int16_t driver_number, const ChannelAt& at);

  // Moves the control to `now` (ModularBus::Poll, no lock held).
  void Advance(FileTime now);

 private:
  using Lock = MutexLock<Mutex>;
  using Events = std::vector<std::pair<DispId, ArgumentList>>;

  template <DispId kDispId>
  static InvokeResult ChannelMember(Tr5120Ctrl& c, ControlArgs& a);
  template <DispId kDispId>
  static InvokeResult ModuleMember(Tr5120Ctrl& c, ControlArgs& a);
  template <DispId kDispId>
  static InvokeResult BalanceMember(Tr5120Ctrl& c, ControlArgs& a);
  InvokeResult ChannelProperty(DispId dispid, ControlArgs& a, Events* events);
  InvokeResult ModuleProperty(DispId dispid, ControlArgs& a);
  InvokeResult BalanceList(DispId dispid, ControlArgs& a, Events* events);
  InvokeResult Cursor(int16_t* field, ControlArgs& a);
  InvokeResult ShowPropertyPage(const std::string& title, const std::string& target);
  void ConfirmCardLocations(const std::string& text);
  // The channels in use a property-window target names: every one of a
  // module ("*A3"), or those of a list of four numbers each ("0,3,2,0,…").
  std::vector<ChannelAt> ChannelsOfTarget(const std::string& target) const;
  InvokeResult SetControlData(const Variant& bytes);
  static bool ParseNumber(const std::string& text, int16_t* out);
  void RaiseAll(const Events& events);

  ChannelConfig* ChannelLocked(const ChannelAt& at) REQUIRES(mutex_);
  int32_t IdLocked(const ChannelAt& at) const REQUIRES(mutex_);
  bool ScanLocked(const std::vector<int16_t>& used, int16_t preferred, Events* events)
      REQUIRES(mutex_);
  // The system window ("!" and the other systems' driver numbers): true when
  // it was confirmed and the system is bound to a rack.
  bool ShowSystemWindow(const std::string& title, const std::vector<int16_t>& used);
  void CheckOverloadLocked(Events* events) REQUIRES(mutex_);
  std::string CardLocationsLocked() const REQUIRES(mutex_);
  // The sensor's value at `t` before balance and tare.
  float ValueAt(const SimRack& rack, const ChannelAt& at, const ChannelConfig& ch,
                FileTime t) const;
  // The value with balance and tare taken off as the channel uses them.
  static float Corrected(const ChannelConfig& ch, float raw);

  const std::shared_ptr<ModularBus> bus_;
  std::weak_ptr<Tr5120Ctrl> self_;  // set by Create
  mutable Mutex mutex_;
  SystemConfig config_ GUARDED_BY(mutex_);
  bool activated_ GUARDED_BY(mutex_) = false;
  bool interface_selected_ GUARDED_BY(mutex_) = false;
  bool dialog_cancelled_ GUARDED_BY(mutex_) = false;
  int32_t language_ GUARDED_BY(mutex_) = 9;
  int16_t device_port_ GUARDED_BY(mutex_) = 0;
  int16_t device_address_ GUARDED_BY(mutex_) = 0;
  int16_t device_channel_ GUARDED_BY(mutex_) = 0;
  bool in_batch_ GUARDED_BY(mutex_) = false;
  int local_param_calls_ GUARDED_BY(mutex_) = 0;
  int send_all_calls_ GUARDED_BY(mutex_) = 0;
  // Poll state: the status last reported (-1 none yet), each channel's next
  // due time, the identifiers registered with the publisher of
  // `generation_`, the values held while the cable is off and those to
  // publish on the next poll.
  int32_t last_status_ GUARDED_BY(mutex_) = -1;
  std::map<ChannelAt, FileTime> next_due_ GUARDED_BY(mutex_);
  uint64_t generation_ GUARDED_BY(mutex_) = 0;
  std::map<int32_t, std::string> registered_ GUARDED_BY(mutex_);
  std::vector<PublishedValue> buffer_ GUARDED_BY(mutex_);
  bool buffer_announced_ GUARDED_BY(mutex_) = false;
  std::vector<PublishedValue> retrieved_ GUARDED_BY(mutex_);
  // The latest value of each measuring channel and the state of each output.
  std::map<ChannelAt, float> values_ GUARDED_BY(mutex_);
  std::map<ChannelAt, float> outputs_ GUARDED_BY(mutex_);
};

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_TR5120_CTRL_H_
