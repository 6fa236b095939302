/*
 * Keeps a simulated bus of modules and channels under one mutex, fills it from a fixed blueprint
 * and computes its values from a signal driven by the simulation's clock. A scan is started by
 * RequestBusscan but finishes in Poll, which installs the blueprint once scan_ms has passed. Poll
 * also notices link changes, announces the measuring channels and hands on the values that have
 * come due. Events are collected or decided under the lock and raised after it is released. The
 * configuration travels through a nested property bag, and reading replaces the live state only
 * after the whole record has passed its checks.
 */
#include "controls/busnet/module_network_ctrl.h"

#include <cmath>

#include "controls/logger/sim_signal.h"

namespace mv {
namespace {

// A backlog of more than this many steps is dropped instead of caught up. At a period of 100 ms
// that is a gap of more than 100 seconds between polls.
constexpr int kMaxValuesPerPoll = 1000;
// ReadProperties accepts a record with exactly this number, so changing it makes stored records
// unreadable.
constexpr int32_t kDataVersion = 1;
// Bounds the module count as well as the channel count of a record, before any vector is sized
// from them.
constexpr size_t kMaxChannels = 4096;
constexpr size_t kMaxText = 255;

// The first failed write is kept and turns the later puts into no-ops, so the result names the
// first error. The keys must stay the same as those in ReadChannel, which treats each of them as
// required.
HRESULT WriteChannel(const ModuleChannel& c, PropertyBag* bag) {
  HRESULT hr = S_OK;
  auto put = [&](const char* key, Variant value) {
    if (SUCCEEDED(hr)) hr = bag->WriteProperty(key, value);
  };
  put("Id", Variant(c.id));
  put("Module", Variant(c.module));
  put("Name", Variant(c.name));
  put("Units", Variant(c.units));
  put("Description", Variant(c.description));
  put("Type", Variant(c.type_name));
  put("Interval", Variant(c.interval_ms));
  put("Rate", Variant(c.rate_hz));
  put("Digits", Variant(c.digits));
  put("Postcomma", Variant(c.postcomma_digits));
  put("Output", Variant(c.output));
  put("OutputValue", Variant(c.output_value));
  put("FullScale", Variant(c.full_scale));
  put("Offset", Variant(c.offset));
  return hr;
}

// Fills `c` field by field even when it ends in a failure, so callers read into a temporary
// channel and discard it on error.
HRESULT ReadChannel(const PropertyBag& bag, ModuleChannel* c) {
  HRESULT hr = S_OK;
  // A missing key sets E_INVALIDARG before the conversion of the value runs, so it takes
  // precedence over the conversion's own error.
  auto get = [&](const char* key) {
    Variant v = bag.ReadProperty(key, Variant::Missing());
    if (v.IsMissing() && SUCCEEDED(hr)) hr = E_INVALIDARG;
    return v;
  };
  auto check = [&](HRESULT r) {
    if (FAILED(r) && SUCCEEDED(hr)) hr = r;
  };
  check(get("Id").ToInt32(&c->id));
  check(get("Module").ToInt16(&c->module));
  check(get("Name").ToString(&c->name));
  check(get("Units").ToString(&c->units));
  check(get("Description").ToString(&c->description));
  check(get("Type").ToString(&c->type_name));
  check(get("Interval").ToInt32(&c->interval_ms));
  check(get("Rate").ToFloat(&c->rate_hz));
  check(get("Digits").ToInt16(&c->digits));
  check(get("Postcomma").ToInt16(&c->postcomma_digits));
  check(get("Output").ToBool(&c->output));
  check(get("OutputValue").ToDouble(&c->output_value));
  check(get("FullScale").ToDouble(&c->full_scale));
  check(get("Offset").ToDouble(&c->offset));
  if (FAILED(hr)) return hr;
  for (const std::string* text : {&c->name, &c->units, &c->description, &c->type_name}) {
    if (text->size() > kMaxText) return E_INVALIDARG;
  }
  // Comparisons with NaN are false, so the sign test alone would let a NaN rate through; isfinite
  // catches it. An interval or a rate of zero is accepted.
  if (c->interval_ms < 0 || !std::isfinite(c->rate_hz) || c->rate_hz < 0 ||
      !std::isfinite(c->output_value) || !std::isfinite(c->full_scale) ||
      !std::isfinite(c->offset)) {
    return E_INVALIDARG;
  }
  return S_OK;
}

}  // namespace

// The id base is drawn through the member because the parameter has already been moved from. The
// control starts with no modules or channels; the blueprint is merely stored until something
// installs it.
ModuleNetworkCtrl::ModuleNetworkCtrl(std::shared_ptr<BusnetSimulation> simulation, BusnetKind kind,
                                     ModuleBlueprint hardware, uint64_t scan_ms)
    : simulation_(std::move(simulation)),
      id_base_(simulation_->NextIdBase(kind)),
      hardware_(std::move(hardware)),
      scan_ms_(scan_ms) {}

// Ids come from the position in the blueprint: the third channel gets id_base_ | 3. Reordering the
// blueprint would therefore attach kept settings to other channels. Channels removed earlier come
// back, and channels whose id the blueprint does not yield are dropped.
void ModuleNetworkCtrl::InstallLocked() {
  std::vector<ModuleChannel> found;
  for (size_t i = 0; i < hardware_.channels.size(); ++i) {
    ModuleChannel channel = hardware_.channels[i];
    channel.id = id_base_ | static_cast<int32_t>(i + 1);
    // A channel the control knew keeps its settings.
    const int known = ChannelSlotLocked(channel.id);
    // The old channels are still searched here, which is why the new list is built aside and moved
    // in after the loop.
    found.push_back(known >= 0 ? channels_[static_cast<size_t>(known)] : channel);
  }
  channels_ = std::move(found);
  modules_ = hardware_.modules;
  // Zero marks a channel with no schedule yet; Poll then starts it at the latest multiple of its
  // period.
  next_due_.assign(channels_.size(), 0);
}

// Gives the zero-based position in channels_, or -1 for an unknown id. The public indexes are one
// higher. The position holds just as long as the lock does, since a scan or a removal can move
// channels.
int ModuleNetworkCtrl::ChannelSlotLocked(int32_t id) const {
  for (size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

int16_t ModuleNetworkCtrl::ChnCount() const {
  MutexLock<Mutex> lock(mutex_);
  return static_cast<int16_t>(channels_.size());
}

// Slot 0 becomes index 1, and an unknown id gives -1 rather than 0.
int16_t ModuleNetworkCtrl::ChannelIndex(int32_t id) const {
  MutexLock<Mutex> lock(mutex_);
  const int slot = ChannelSlotLocked(id);
  return static_cast<int16_t>(slot < 0 ? -1 : slot + 1);
}

ModuleChannel ModuleNetworkCtrl::Channel(int16_t index) const {
  MutexLock<Mutex> lock(mutex_);
  // The lower bound must be tested first: index 0 would wrap to a huge position in the subtraction
  // below.
  if (index < 1 || static_cast<size_t>(index) > channels_.size()) return ModuleChannel{};
  return channels_[static_cast<size_t>(index) - 1];
}

// The callback works on the stored channel itself and runs with the mutex held.
bool ModuleNetworkCtrl::EditChannel(int16_t index,
                                    const std::function<void(ModuleChannel&)>& edit) {
  MutexLock<Mutex> lock(mutex_);
  if (index < 1 || static_cast<size_t>(index) > channels_.size()) return false;
  edit(channels_[static_cast<size_t>(index) - 1]);
  return true;
}

// An output returns the value last written to it, without scale or offset. For a sensor the id
// picks the seed and the period, so channels differ from one another: an id ending in binary 101
// gives 3000 + 700 * 5 = 6500 ms.
double ModuleNetworkCtrl::ValueLocked(const ModuleChannel& channel, FileTime now) const {
  if (channel.output) return channel.output_value;
  SimSignal signal;
  // Going through uint32_t keeps a negative id from being sign-extended into the upper half of the
  // seed.
  signal.seed = static_cast<uint64_t>(static_cast<uint32_t>(channel.id)) * 2654435761u;
  signal.period_ms = 3000.0 + 700.0 * static_cast<double>(channel.id & 7);
  return signal.At(now) * channel.full_scale - channel.offset;
}

double ModuleNetworkCtrl::ChnValue(int16_t index) const {
  const FileTime now = simulation_->clock().Now();
  MutexLock<Mutex> lock(mutex_);
  if (index < 1 || static_cast<size_t>(index) > channels_.size()) return 0;
  return ValueLocked(channels_[static_cast<size_t>(index) - 1], now);
}

// Channel takes and releases the lock itself, so the lock here is taken only afterwards. An index
// out of range yields a default channel with module 0, which gives an empty caption unless a
// module has that number.
std::string ModuleNetworkCtrl::ModuleCaption(int16_t index) const {
  const ModuleChannel channel = Channel(index);
  MutexLock<Mutex> lock(mutex_);
  for (const ModuleInfo& module : modules_) {
    if (module.number == channel.module) return module.caption;
  }
  return "";
}

int16_t ModuleNetworkCtrl::ModuleState(int16_t module) const {
  MutexLock<Mutex> lock(mutex_);
  for (const ModuleInfo& info : modules_) {
    // The lower of the two states wins: a module in state 2 on a link in state 1 reports 1.
    if (info.number == module) return std::min(info.state, link_state_);
  }
  return 0;
}

// A network without channels reports 0 whatever the link state is.
int16_t ModuleNetworkCtrl::ConnectState() const {
  MutexLock<Mutex> lock(mutex_);
  return channels_.empty() ? 0 : link_state_;
}

bool ModuleNetworkCtrl::IsChannelWritable(int32_t id) const {
  MutexLock<Mutex> lock(mutex_);
  const int slot = ChannelSlotLocked(id);
  return slot >= 0 && channels_[static_cast<size_t>(slot)].output;
}

bool ModuleNetworkCtrl::IsChannelMeasuring(int32_t id) const {
  MutexLock<Mutex> lock(mutex_);
  const int slot = ChannelSlotLocked(id);
  return slot >= 0 && PeriodMs(channels_[static_cast<size_t>(slot)]) > 0;
}

// Refuses unknown ids, sensor channels, NaN and infinities. An accepted value is what ValueLocked
// returns from then on, so the next published values carry it.
bool ModuleNetworkCtrl::SetChannelOutput(int32_t id, double value) {
  MutexLock<Mutex> lock(mutex_);
  const int slot = ChannelSlotLocked(id);
  if (slot < 0 || !channels_[static_cast<size_t>(slot)].output || !std::isfinite(value)) {
    return false;
  }
  channels_[static_cast<size_t>(slot)].output_value = value;
  return true;
}

// Outputs cannot be balanced, as their value ignores the offset.
bool ModuleNetworkCtrl::CanBalanceChannel(int32_t id, int16_t mode) const {
  MutexLock<Mutex> lock(mutex_);
  const int slot = ChannelSlotLocked(id);
  return slot >= 0 && (mode == 0 || mode == 1) && !channels_[static_cast<size_t>(slot)].output;
}

bool ModuleNetworkCtrl::BalanceChannel(int32_t id, int16_t mode) {
  if (!CanBalanceChannel(id, mode)) return false;
  const FileTime now = simulation_->clock().Now();
  MutexLock<Mutex> lock(mutex_);
  ModuleChannel& channel = channels_[static_cast<size_t>(ChannelSlotLocked(id))];
  // The present value already has the old offset taken off, so adding it gives the raw reading.
  // With a raw 40 and an offset of 10 the value is 30, the offset becomes 40 and the value 0. Both
  // modes do the same.
  channel.offset += ValueLocked(channel, now);
  return true;
}

// A module number of -1 empties the whole network. The event is raised even when no module
// matched.
void ModuleNetworkCtrl::RemoveModule(int32_t module) {
  {
    MutexLock<Mutex> lock(mutex_);
    if (module == -1) {
      channels_.clear();
      modules_.clear();
    } else {
      std::erase_if(channels_, [module](const ModuleChannel& c) { return c.module == module; });
      std::erase_if(modules_, [module](const ModuleInfo& m) { return m.number == module; });
    }
    // Erasing shifts the later channels to other slots, so the old due times would belong to the
    // wrong channels.
    next_due_.assign(channels_.size(), 0);
  }
  RaiseEvent(gantner_events::kConfigurationChanged);
}

void ModuleNetworkCtrl::RequestBusscan() {
  const FileTime now = simulation_->clock().Now();
  {
    MutexLock<Mutex> lock(mutex_);
    // A request during a running scan is ignored: it neither restarts the time nor raises a second
    // event.
    if (scanning_) return;
    scanning_ = true;
    scan_reported_ = false;
    scan_start_ = now;
  }
  if (ReportsBusy()) RaiseEvent(gantner_events::kBusyChanged, {Argument{Variant(true)}});
}

bool ModuleNetworkCtrl::IsGettingConfiguration() const {
  MutexLock<Mutex> lock(mutex_);
  return scanning_;
}

std::string ModuleNetworkCtrl::ScanProgressLocked(FileTime now) const {
  if (!scanning_) return "";
  const size_t modules = std::max<size_t>(1, hardware_.modules.size());
  const uint64_t elapsed = (now - scan_start_) / kTicksPerMillisecond;
  // With 4 modules and a scan of 2000 ms, 1000 ms gives 1 + 1000 * 4 / 2000 = 3. At the full 2000
  // ms the sum is 5 and is capped at 4, which matters until the next poll ends the scan.
  const size_t at = std::min(modules, 1 + static_cast<size_t>(elapsed * modules / std::max<uint64_t>(1, scan_ms_)));
  return "Module " + std::to_string(at) + " of " + std::to_string(modules);
}

std::string ModuleNetworkCtrl::ScanProgress() const {
  const FileTime now = simulation_->clock().Now();
  MutexLock<Mutex> lock(mutex_);
  return ScanProgressLocked(now);
}

bool ModuleNetworkCtrl::WindowCancelled() const {
  MutexLock<Mutex> lock(mutex_);
  return cancelled_;
}

bool ModuleNetworkCtrl::HasPropertyWindowOpen() const {
  MutexLock<Mutex> lock(mutex_);
  return window_open_;
}

void ModuleNetworkCtrl::SetSelectedModule(int32_t module) {
  MutexLock<Mutex> lock(mutex_);
  selected_module_ = module;
}

void ModuleNetworkCtrl::SetSelectedChannel(int32_t id) {
  MutexLock<Mutex> lock(mutex_);
  selected_channel_ = id;
}

int32_t ModuleNetworkCtrl::SelectedModule() const {
  MutexLock<Mutex> lock(mutex_);
  return selected_module_;
}

int32_t ModuleNetworkCtrl::SelectedChannel() const {
  MutexLock<Mutex> lock(mutex_);
  return selected_channel_;
}

std::vector<ModuleInfo> ModuleNetworkCtrl::Modules() const {
  MutexLock<Mutex> lock(mutex_);
  return modules_;
}

// Leaves a running scan alone, so that scan still installs the hardware again when Poll finishes
// it.
void ModuleNetworkCtrl::ReadHardware() {
  {
    MutexLock<Mutex> lock(mutex_);
    InstallLocked();
  }
  RaiseEvent(gantner_events::kConfigurationChanged);
}

void ModuleNetworkCtrl::SetPropertyWindow(PropertyWindow window) {
  MutexLock<Mutex> lock(mutex_);
  window_ = std::move(window);
}

// Raises nothing itself; Poll compares the state with the one last reported.
void ModuleNetworkCtrl::SetLinkState(int16_t state) {
  MutexLock<Mutex> lock(mutex_);
  link_state_ = state;
}

// The hook is copied and called without the lock, so it can use the control's own locking methods
// while the window counts as open. Without a hook nothing is cancelled, and the module and channel
// windows change no configuration.
bool ModuleNetworkCtrl::ShowWindow(Window which, const std::string& title) {
  PropertyWindow window;
  bool scanned = false;
  {
    MutexLock<Mutex> lock(mutex_);
    window = window_;
    window_open_ = true;
  }
  bool cancelled = false;
  if (window) {
    cancelled = window(*this, which, title);
  } else if (which == Window::kNetwork) {
    // The default window reads the hardware of an empty network at once.
    MutexLock<Mutex> lock(mutex_);
    if (channels_.empty()) {
      InstallLocked();
      scanned = true;
    }
  }
  {
    // Both flags change under one lock, so a caller that sees the window closed also reads this
    // window's answer.
    MutexLock<Mutex> lock(mutex_);
    window_open_ = false;
    cancelled_ = cancelled;
  }
  if (scanned) RaiseEvent(gantner_events::kConfigurationChanged);
  return !cancelled;
}

// The record is built in a bag of its own and attached to `bag` last, so a failure while building
// leaves the caller's bag untouched. A module's state is not stored and returns to its default on
// reading.
HRESULT ModuleNetworkCtrl::WriteProperties(PropertyBag* bag) const {
  PropertyBag data;
  HRESULT hr = data.WriteProperty("Version", Variant(kDataVersion));
  MutexLock<Mutex> lock(mutex_);
  if (SUCCEEDED(hr)) hr = data.WriteProperty("Modules", Variant(static_cast<int32_t>(modules_.size())));
  for (size_t i = 0; i < modules_.size() && SUCCEEDED(hr); ++i) {
    const std::string n = std::to_string(i);
    hr = data.WriteProperty("ModuleNumber" + n, Variant(modules_[i].number));
    if (SUCCEEDED(hr)) hr = data.WriteProperty("ModuleCaption" + n, Variant(modules_[i].caption));
  }
  if (SUCCEEDED(hr)) hr = data.WriteProperty("Channels", Variant(static_cast<int32_t>(channels_.size())));
  for (size_t i = 0; i < channels_.size() && SUCCEEDED(hr); ++i) {
    PropertyBag channel;
    hr = WriteChannel(channels_[i], &channel);
    if (SUCCEEDED(hr)) hr = data.WriteBag("Channel" + std::to_string(i), channel);
  }
  if (FAILED(hr)) return hr;
  return bag->WriteBag(DataKey(), data);
}

HRESULT ModuleNetworkCtrl::ReadProperties(const PropertyBag& bag) {
  PropertyBag data;
  HRESULT hr = bag.ReadBag(DataKey(), &data);
  if (hr == DISP_E_PARAMNOTFOUND) return S_OK;  // a network never configured
  if (FAILED(hr)) return hr;
  int32_t version = 0, module_count = 0, channel_count = 0;
  // Negative counts must be refused before the casts below, where they would turn into huge sizes.
  if (FAILED(data.ReadProperty("Version").ToInt32(&version)) || version != kDataVersion ||
      FAILED(data.ReadProperty("Modules").ToInt32(&module_count)) ||
      FAILED(data.ReadProperty("Channels").ToInt32(&channel_count)) || module_count < 0 ||
      channel_count < 0 || static_cast<size_t>(module_count) > kMaxChannels ||
      static_cast<size_t>(channel_count) > kMaxChannels) {
    return E_INVALIDARG;
  }
  std::vector<ModuleInfo> modules(static_cast<size_t>(module_count));
  for (size_t i = 0; i < modules.size(); ++i) {
    const std::string n = std::to_string(i);
    if (FAILED(data.ReadProperty("ModuleNumber" + n).ToInt16(&modules[i].number)) ||
        FAILED(data.ReadProperty("ModuleCaption" + n).ToString(&modules[i].caption)) ||
        modules[i].caption.size() > kMaxText) {
      return E_INVALIDARG;
    }
  }
  std::vector<ModuleChannel> channels(static_cast<size_t>(channel_count));
  for (size_t i = 0; i < channels.size(); ++i) {
    PropertyBag channel;
    if (FAILED(hr = data.ReadBag("Channel" + std::to_string(i), &channel))) return hr;
    if (FAILED(hr = ReadChannel(channel, &channels[i]))) return hr;
  }
  // Everything has been checked by now, so a bad record returned earlier without changing the
  // control. Channels keep the ids stored in the record, and no event is raised.
  MutexLock<Mutex> lock(mutex_);
  modules_ = std::move(modules);
  channels_ = std::move(channels);
  next_due_.assign(channels_.size(), 0);
  return S_OK;
}

// Must be called without mutex_ held, so that handlers can call back into the control.
void ModuleNetworkCtrl::RaiseAll(std::vector<std::pair<DispId, ArgumentList>> events) {
  for (auto& [dispid, args] : events) RaiseEvent(dispid, std::move(args));
}

void ModuleNetworkCtrl::Poll(FileTime now, ValuePublisher* publisher) {
  std::vector<std::pair<DispId, ArgumentList>> events;
  std::vector<ChannelAnnouncement> wanted;
  std::vector<PublishedValue> values;
  {
    MutexLock<Mutex> lock(mutex_);
    // The scan ends before the state check and the channel loop, so the same poll reports the new
    // state and announces the new channels. BusyChanged(false) comes ahead of
    // ConfigurationChanged.
    if (scanning_ && now - scan_start_ >= scan_ms_ * kTicksPerMillisecond) {
      InstallLocked();
      scanning_ = false;
      if (ReportsBusy()) events.emplace_back(gantner_events::kBusyChanged, ArgumentList{Argument{Variant(false)}});
      events.emplace_back(gantner_events::kConfigurationChanged, ArgumentList{});
    }
    const int16_t state = channels_.empty() ? 0 : link_state_;
    // The reported state starts at -1, so the first poll raises StatusChanged even if the network
    // is still empty.
    if (state != reported_state_) {
      reported_state_ = state;
      events.emplace_back(gantner_events::kStatusChanged, ArgumentList{Argument{Variant(state)}});
    }
    for (size_t i = 0; i < channels_.size(); ++i) {
      const ModuleChannel& channel = channels_[i];
      const double period = PeriodMs(channel);
      // Written as a negation so that a NaN period is skipped too. Channels of module 0 are
      // neither announced nor published here.
      if (!(period > 0) || channel.module <= 0) continue;
      wanted.push_back({channel.id, channel.name, channel.units});
      // With the link down the channels stay announced but yield no values.
      if (link_state_ == 0) continue;
      // A step of zero would divide by zero below and never end the loop, hence the minimum of one
      // tick.
      const auto step = std::max<FileTime>(1, static_cast<FileTime>(period * kTicksPerMillisecond));
      FileTime& due = next_due_[i];
      // Due times lie on multiples of the step: with 100 ms and a clock at 12345 ms the start is
      // 12300, then 12400. After too long a gap this leaves one value, the latest.
      if (due == 0 || due + step * kMaxValuesPerPoll < now) due = now - now % step;
      // Catches up on each step missed since the last poll, with the value computed for its own
      // due time and not for `now`.
      for (; due <= now; due += step) {
        values.push_back(PublishedValue{channel.id, ValueLocked(channel, due), due, 0xC0});
      }
    }
  }
  // Channels are announced before their values are handed over, both outside the lock.
  published_.Sync(publisher, wanted);
  if (publisher != nullptr && !values.empty()) (void)publisher->AddValues(values);
  RaiseAll(std::move(events));
}

}  // namespace mv
