/*
 * Holds a fixed grid of channels, addressed by port, node and channel number, in one flat vector
 * that the constructor sizes from the options. A scan marks the channels of the configured nodes
 * as in use, and just those take part in values, balancing and polling. An address has to pass
 * Valid before Slot turns it into a position, and the same address is packed into the channel's
 * id. A value is a simulated raw signal less the balance and the tare that are switched on. Poll
 * publishes the values that have come due; events are gathered under the mutex and raised after it
 * is released.
 */
#include "controls/busnet/nodrex_ctrl.h"

#include <charconv>
#include <cmath>

namespace mv {
namespace {

// Full scale of the ranges, by range code, in the channel's units.
float FullScale(int16_t gain) {
  // Any code outside 0 to 3, negative ones included, gets the widest range.
  switch (gain) {
    case 0: return 2.5f;
    case 1: return 10.0f;
    case 2: return 60.0f;
    case 3: return 180.0f;
    default: return 250.0f;
  }
}

// Values one channel publishes at most per poll: a clock that jumps far ahead
// publishes only the most recent ones.
constexpr int kMaxValuesPerPoll = 1000;

}  // namespace

// Attaching needs the finished shared pointer, so it cannot be done in the constructor. The
// simulation is copied into the control, not moved, because the next line still uses it.
std::shared_ptr<NodrexCtrl> NodrexCtrl::Create(std::shared_ptr<BusnetSimulation> simulation,
                                               Options options) {
  auto control = std::make_shared<NodrexCtrl>(simulation, std::move(options));
  simulation->Attach(control);
  return control;
}

NodrexCtrl::NodrexCtrl(std::shared_ptr<BusnetSimulation> simulation, Options options)
    : simulation_(std::move(simulation)),
      options_(std::move(options)),
      id_base_(simulation_->NextIdBase(BusnetKind::kNodrex)) {
  // The whole grid exists from the start, with every slot unused: 2 ports of 4 nodes with 8
  // channels make 64 slots.
  const size_t count = static_cast<size_t>(options_.ports) *
                       static_cast<size_t>(options_.nodes_per_port) *
                       static_cast<size_t>(options_.channels_per_node);
  MutexLock<Mutex> lock(mutex_);
  channels_.resize(count);
  next_due_.resize(count, 0);
}

// The fixed limits of 16, 64 and 64 are the capacities of the 4, 6 and 6 bits an address takes in
// a channel id. Options with larger numbers make the grid bigger, but those extra addresses are
// refused.
bool NodrexCtrl::Valid(int16_t p, int16_t n, int16_t c) const {
  return p >= 0 && p < options_.ports && p < 16 && n >= 0 && n < options_.nodes_per_port &&
         n < 64 && c >= 0 && c < options_.channels_per_node && c < 64;
}

// With 4 nodes per port and 8 channels per node, address (1, 2, 3) lands at (1 * 4 + 2) * 8 + 3 =
// 51. There is no check here: an invalid address could hit another channel's slot or run past the
// vector.
size_t NodrexCtrl::Slot(int16_t p, int16_t n, int16_t c) const {
  return (static_cast<size_t>(p) * static_cast<size_t>(options_.nodes_per_port) +
          static_cast<size_t>(n)) *
             static_cast<size_t>(options_.channels_per_node) +
         static_cast<size_t>(c);
}

int16_t NodrexCtrl::ChannelCount() const {
  MutexLock<Mutex> lock(mutex_);
  int16_t count = 0;
  for (const NodrexChannelState& channel : channels_) count += channel.in_use ? 1 : 0;
  return count;
}

int32_t NodrexCtrl::BusSpeed() const {
  MutexLock<Mutex> lock(mutex_);
  return bus_speed_;
}

// Generates a getter and a setter that each take the lock. The setters store any number, so a
// selection can point outside the grid and has to be checked where it is used.
#define MV_NODREX_GETSET(Type, Get, Set, field) \
  Type NodrexCtrl::Get() const {                \
    MutexLock<Mutex> lock(mutex_);              \
    return field;                               \
  }                                             \
  void NodrexCtrl::Set(Type value) {            \
    MutexLock<Mutex> lock(mutex_);              \
    field = value;                              \
  }
MV_NODREX_GETSET(int16_t, SelectedPort, SetSelectedPort, selected_port_)
MV_NODREX_GETSET(int16_t, SelectedNode, SetSelectedNode, selected_node_)
MV_NODREX_GETSET(int16_t, SelectedChannel, SetSelectedChannel, selected_channel_)
MV_NODREX_GETSET(int32_t, OperatingMode, SetOperatingMode, operating_mode_)
#undef MV_NODREX_GETSET

bool NodrexCtrl::SelectedInUse() const {
  MutexLock<Mutex> lock(mutex_);
  // Valid has to come first, as the selection may be out of range and Slot would then index
  // wrongly. All three numbers are read under one lock, so they cannot change between the check
  // and the lookup.
  return Valid(selected_port_, selected_node_, selected_channel_) &&
         channels_[Slot(selected_port_, selected_node_, selected_channel_)].in_use;
}

std::string NodrexCtrl::SelectedName() const {
  MutexLock<Mutex> lock(mutex_);
  if (!Valid(selected_port_, selected_node_, selected_channel_)) return "";
  return channels_[Slot(selected_port_, selected_node_, selected_channel_)].name;
}

void NodrexCtrl::SetLanguage(int32_t language_id) {
  MutexLock<Mutex> lock(mutex_);
  language_ = language_id;
}

// While disabled, Poll returns at once: no events, no values and no update of the announced
// channels.
void NodrexCtrl::SetEnabled(bool enabled) {
  MutexLock<Mutex> lock(mutex_);
  enabled_ = enabled;
}

void NodrexCtrl::SetHardware(int16_t interface_type, int32_t board, int32_t hardware_settings,
                             int32_t bus_speed) {
  MutexLock<Mutex> lock(mutex_);
  interface_type_ = interface_type;
  board_ = board;
  hardware_settings_ = hardware_settings;
  // A speed of zero or less keeps the present one, while the other three settings are taken as
  // given.
  if (bus_speed > 0) bus_speed_ = bus_speed;
}

void NodrexCtrl::SelectDefaultInterface() { SetHardware(0, 0, 0, 1000000); }

// The log setters from here on just store what they get, without a range check.
void NodrexCtrl::SetLogFileName(const std::string& name) {
  MutexLock<Mutex> lock(mutex_);
  log_file_name_ = name;
}
void NodrexCtrl::SetLogFileFieldSep(int16_t separator) {
  MutexLock<Mutex> lock(mutex_);
  log_field_sep_ = separator;
}
void NodrexCtrl::SetLogFileMaxLen(int32_t length) {
  MutexLock<Mutex> lock(mutex_);
  log_max_len_ = length;
}
void NodrexCtrl::SetLogFileOverwrite(int16_t overwrite) {
  MutexLock<Mutex> lock(mutex_);
  log_overwrite_ = overwrite;
}
void NodrexCtrl::SetLogActive(bool active) {
  MutexLock<Mutex> lock(mutex_);
  log_active_ = active;
}
std::string NodrexCtrl::LogFileName() const {
  MutexLock<Mutex> lock(mutex_);
  return log_file_name_;
}

bool NodrexCtrl::Cancelled() const {
  MutexLock<Mutex> lock(mutex_);
  return cancelled_;
}

void NodrexCtrl::SetPropertyWindow(PropertyWindow window) {
  MutexLock<Mutex> lock(mutex_);
  window_ = std::move(window);
}

// Only adds: channels in use that are absent from the options stay in use, and names, units and
// balances survive a repeated scan.
void NodrexCtrl::ScanLocked() {
  for (const Options::Node& node : options_.nodes) {
    for (int16_t c = 0; c < node.channels; ++c) {
      // A node may list more channels than the grid has per node, or sit outside the grid
      // altogether; the excess is skipped.
      if (!Valid(node.port, node.node, c)) continue;
      NodrexChannelState& channel = channels_[Slot(node.port, node.node, c)];
      channel.in_use = true;
      channel.active = true;
      channel.dev_type = node.dev_type;
      // Zero counts as not yet set, so a type chosen earlier is kept.
      if (channel.meas_type == 0) channel.meas_type = 36;
    }
  }
}

// The scan completes within this call, and its event is raised before the call returns.
void NodrexCtrl::ScanBus() {
  {
    MutexLock<Mutex> lock(mutex_);
    ScanLocked();
  }
  RaiseEvent(nodrex_events::kBusScanComplete);
}

// Runs a copy of the hook without the lock, so the hook can call the control's own methods.
// Without a hook, an empty channel list on a control with nothing in use triggers a scan, and a
// non-empty list changes no channel. The answer is left for Cancelled.
void NodrexCtrl::ShowPropertyWindow(const std::string& title, const std::string& channels) {
  PropertyWindow window;
  {
    MutexLock<Mutex> lock(mutex_);
    window = window_;
  }
  bool cancelled = false;
  bool scanned = false;
  if (window) {
    cancelled = window(*this, title, channels);
  } else if (channels.empty()) {
    MutexLock<Mutex> lock(mutex_);
    bool any = false;
    for (const NodrexChannelState& channel : channels_) any = any || channel.in_use;
    if (!any) {
      ScanLocked();
      scanned = true;
    }
  }
  {
    MutexLock<Mutex> lock(mutex_);
    cancelled_ = cancelled;
  }
  if (scanned) RaiseEvent(nodrex_events::kBusScanComplete);
}

// Calls nest: each one adds a level that SendAllParam takes off again.
void NodrexCtrl::SetLocalParam() {
  MutexLock<Mutex> lock(mutex_);
  ++batch_depth_;
}

void NodrexCtrl::SendAllParam() {
  MutexLock<Mutex> lock(mutex_);
  // The depth stops at zero, so a surplus call cannot make a later SetLocalParam start from a
  // negative level.
  if (batch_depth_ > 0) --batch_depth_;
  ++batches_sent_;
}

int32_t NodrexCtrl::BatchesSent() const {
  MutexLock<Mutex> lock(mutex_);
  return batches_sent_;
}

// The reading before balance and tare. The slot shapes the signal, so neighbours differ: slot 11
// gets a period of 4000 + 500 * 3 = 5500 ms. The channel's range code then sets the scale.
float NodrexCtrl::RawValueLocked(size_t slot, FileTime now) const {
  const NodrexChannelState& channel = channels_[slot];
  SimSignal signal;
  signal.seed = static_cast<uint64_t>(id_base_) ^ (slot * 7919u + 17u);
  signal.period_ms = 4000.0 + 500.0 * static_cast<double>(slot % 8);
  signal.offset = 0.05 * static_cast<double>(slot % 5);
  return static_cast<float>(signal.At(now) * FullScale(channel.gain));
}

// Each correction counts only while its flag is set; a stored amount with the flag off is ignored.
// A raw 50 with a balance of 20 and a tare of 5 gives 25.
float NodrexCtrl::ValueLocked(size_t slot, FileTime now) const {
  const NodrexChannelState& channel = channels_[slot];
  double value = RawValueLocked(slot, now);
  if (channel.buse) value -= channel.bal_value;
  if (channel.tare_use) value -= channel.tare_value;
  return static_cast<float>(value);
}

// Gives 0 for an address outside the grid and for a channel not in use, so callers cannot tell
// either from a real zero. The address check reads just the options and therefore runs before the
// lock.
float NodrexCtrl::Value(int16_t p, int16_t n, int16_t c) const {
  if (!Valid(p, n, c)) return 0;
  const FileTime now = simulation_->clock().Now();
  MutexLock<Mutex> lock(mutex_);
  const size_t slot = Slot(p, n, c);
  return channels_[slot].in_use ? ValueLocked(slot, now) : 0.0f;
}

// Stores the raw reading, not the balanced one, so repeating it replaces the balance instead of
// adding to it: 50 now and 52 later leave 52. An active tare stays in force, so the value is then
// the negative tare, not zero.
void NodrexCtrl::BalanceLocked(size_t slot, FileTime now) {
  NodrexChannelState& channel = channels_[slot];
  channel.bal_value = RawValueLocked(slot, now);
  channel.bal_units = channel.units;
  channel.buse = true;
}

void NodrexCtrl::RaiseAll(std::vector<std::pair<DispId, ArgumentList>> events) {
  for (auto& [dispid, args] : events) RaiseEvent(dispid, std::move(args));
}

namespace {

// The name a channel without one of its own is announced under.
std::string AddressName(int16_t p, int16_t n, int16_t c) {
  // Ports are lettered from A and the other numbers stay zero-based: (1, 2, 3) becomes
  // "Channel_B2.3".
  return std::string("Channel_") + static_cast<char>('A' + p) + std::to_string(n) + "." +
         std::to_string(c);
}

ArgumentList AddressArgs(int16_t p, int16_t n, int16_t c) {
  return {Argument{Variant(p)}, Argument{Variant(n)}, Argument{Variant(c)},
          Argument{Variant(int16_t{0})}};
}

}  // namespace

void NodrexCtrl::CentralBalance() {
  std::vector<std::pair<DispId, ArgumentList>> events;
  // One clock reading serves all channels, so they are balanced for the same instant.
  const FileTime now = simulation_->clock().Now();
  {
    MutexLock<Mutex> lock(mutex_);
    for (int16_t p = 0; p < options_.ports; ++p) {
      for (int16_t n = 0; n < options_.nodes_per_port; ++n) {
        for (int16_t c = 0; c < options_.channels_per_node; ++c) {
          const size_t slot = Slot(p, n, c);
          if (!channels_[slot].in_use) continue;
          BalanceLocked(slot, now);
          events.emplace_back(nodrex_events::kBalanceChanged, AddressArgs(p, n, c));
        }
      }
    }
  }
  RaiseAll(std::move(events));
}

// The text is a flat list of numbers separated by commas: "0,1,2,0,1,3" names two channels.
// Reading stops at the first field that is not a plain int16 number, and the complete triples
// before it are still balanced. A space before a number also stops it, as from_chars skips no
// blanks.
void NodrexCtrl::BalanceChannels(const std::string& triples) {
  std::vector<int16_t> numbers;
  size_t start = 0;
  while (start <= triples.size()) {
    // Without a further comma the field runs to the end of the text; `start` then becomes size() +
    // 1, which ends the loop.
    const size_t comma = std::min(triples.find(',', start), triples.size());
    int16_t number = 0;
    const char* first = triples.data() + start;
    const char* last = triples.data() + comma;
    const auto [end, error] = std::from_chars(first, last, number);
    // Checking `end` refuses fields such as "3a", where a number is followed by something else.
    if (error != std::errc() || end != last) break;
    numbers.push_back(number);
    start = comma + 1;
  }
  std::vector<std::pair<DispId, ArgumentList>> events;
  const FileTime now = simulation_->clock().Now();
  {
    MutexLock<Mutex> lock(mutex_);
    // One or two numbers left over at the end are ignored: five numbers make one triple.
    for (size_t i = 0; i + 2 < numbers.size(); i += 3) {
      const int16_t p = numbers[i], n = numbers[i + 1], c = numbers[i + 2];
      // Addresses outside the grid and unused channels are skipped without an event, and the
      // remaining triples still run.
      if (!Valid(p, n, c) || !channels_[Slot(p, n, c)].in_use) continue;
      BalanceLocked(Slot(p, n, c), now);
      events.emplace_back(nodrex_events::kBalanceChanged, AddressArgs(p, n, c));
    }
  }
  RaiseAll(std::move(events));
}

// Takes apart what ChanID put together: low bits 0x1083 give port 1, node 2 and channel 3. On
// failure the three outputs are left untouched.
bool NodrexCtrl::FindChannel(int32_t id, int16_t* port, int16_t* node, int16_t* channel) const {
  const auto bits = static_cast<uint32_t>(id);
  // The upper half must be this control's own base, which turns away ids belonging to other
  // controls.
  if ((bits & 0xFFFF0000u) != static_cast<uint32_t>(id_base_)) return false;
  const auto p = static_cast<int16_t>((bits >> 12) & 0xFu);
  const auto n = static_cast<int16_t>((bits >> 6) & 0x3Fu);
  const auto c = static_cast<int16_t>(bits & 0x3Fu);
  // The bit fields can hold positions beyond a smaller grid, so the address is checked before it
  // is used as an index.
  if (!Valid(p, n, c)) return false;
  {
    MutexLock<Mutex> lock(mutex_);
    if (!channels_[Slot(p, n, c)].in_use) return false;
  }
  *port = p;
  *node = n;
  *channel = c;
  return true;
}

// The inverse of FindChannel, but without asking whether the channel is in use; it takes no lock,
// so Poll can call it while holding the mutex. An address outside the grid gives -1.
int32_t NodrexCtrl::ChanID(int16_t p, int16_t n, int16_t c) const {
  if (!Valid(p, n, c)) return -1;
  return id_base_ | (p << 12) | (n << 6) | c;
}

NodrexChannelState NodrexCtrl::State(int16_t p, int16_t n, int16_t c) const {
  if (!Valid(p, n, c)) return NodrexChannelState{};
  MutexLock<Mutex> lock(mutex_);
  return channels_[Slot(p, n, c)];
}

// The callback changes the stored channel in place while the mutex is held. It does not run at all
// for an address outside the grid.
bool NodrexCtrl::Edit(int16_t p, int16_t n, int16_t c,
                      const std::function<void(NodrexChannelState&)>& edit) {
  if (!Valid(p, n, c)) return false;
  MutexLock<Mutex> lock(mutex_);
  edit(channels_[Slot(p, n, c)]);
  return true;
}

// Only the flag changes, so a channel taken out of use keeps its name, balance and other settings
// for later.
void NodrexCtrl::SetInUse(int16_t p, int16_t n, int16_t c, bool v) {
  (void)Edit(p, n, c, [v](NodrexChannelState& s) { s.in_use = v; });
}

void NodrexCtrl::SetTrip(int16_t p, int16_t n, int16_t c, int16_t trip, const NodrexTrip& value) {
  // A channel has four trips, 0 to 3. A wrong trip number or address is dropped silently, as
  // nothing is returned.
  if (trip < 0 || trip > 3) return;
  (void)Edit(p, n, c, [&](NodrexChannelState& s) { s.trips[static_cast<size_t>(trip)] = value; });
}

NodrexTrip NodrexCtrl::GetTrip(int16_t p, int16_t n, int16_t c, int16_t trip) const {
  if (trip < 0 || trip > 3) return NodrexTrip{};
  // State returns a default channel for a bad address, so the result is then a default trip as
  // well.
  return State(p, n, c).trips[static_cast<size_t>(trip)];
}

// Listeners hear of the change on the next poll of an enabled control.
void NodrexCtrl::SetLinkStatus(int16_t status) {
  MutexLock<Mutex> lock(mutex_);
  link_status_ = status;
}

void NodrexCtrl::Poll(FileTime now, ValuePublisher* publisher) {
  std::vector<std::pair<DispId, ArgumentList>> events;
  std::vector<ChannelAnnouncement> wanted;
  std::vector<PublishedValue> values;
  {
    MutexLock<Mutex> lock(mutex_);
    if (!enabled_) return;
    if (link_status_ != reported_status_) {
      reported_status_ = link_status_;
      events.emplace_back(nodrex_events::kCommStatusChanges,
                          ArgumentList{Argument{Variant(link_status_)}});
    }
    // In any other status the channels are still announced but produce no values.
    const bool measuring = link_status_ == 1 || link_status_ == 5;
    for (int16_t p = 0; p < options_.ports; ++p) {
      for (int16_t n = 0; n < options_.nodes_per_port; ++n) {
        for (int16_t c = 0; c < options_.channels_per_node; ++c) {
          const size_t slot = Slot(p, n, c);
          const NodrexChannelState& channel = channels_[slot];
          // The interval test also protects the modulo and the loop below, which need a step above
          // zero.
          if (!channel.in_use || !channel.active || channel.interval_ms <= 0) continue;
          const int32_t id = ChanID(p, n, c);
          wanted.push_back({id, channel.name.empty() ? AddressName(p, n, c) : channel.name,
                            channel.units_tx});
          if (!measuring) continue;
          // Widened before the multiplication, so that a long interval does not overflow 32 bits.
          const FileTime step = static_cast<FileTime>(channel.interval_ms) * kTicksPerMillisecond;
          FileTime& due = next_due_[slot];
          // A new channel, or one too far behind, starts at the latest multiple of its interval:
          // with 250 ms and a clock at 10130 ms that is 10000, and the next value is due at 10250.
          if (due == 0 || due + step * kMaxValuesPerPoll < now) due = now - now % step;
          // Polls that come less often than the interval yield several values, each computed for
          // its own due time.
          for (; due <= now; due += step) {
            values.push_back(PublishedValue{id, ValueLocked(slot, due), due, 0xC0});
          }
        }
      }
    }
  }
  published_.Sync(publisher, wanted);
  if (publisher != nullptr && !values.empty()) (void)publisher->AddValues(values);
  // Raised once per poll however many values there are, after they were handed over, and also when
  // there is no publisher.
  if (!values.empty()) events.emplace_back(nodrex_events::kNewMeasValues, ArgumentList{});
  RaiseAll(std::move(events));
}

}  // namespace mv
