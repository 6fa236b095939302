// The channel- and module-indexed members of TR5120Ctrl, balancing, the
// control data and the poll that publishes the live values.
#include <algorithm>
#include <cmath>
#include <set>

#include "controls/measuring_system/channel_connection.h"
#include "controls/measuring_system/system_config_codec.h"
#include "controls/measuring_system/tr5120_ctrl.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

using namespace tr5120;

// Serves property calls on channels and modules, takes balance and tare readings, loads control
// data and runs the periodic poll. These paths share the configuration under mutex_: the property
// and balance methods change the settings there, and Advance reads the same settings on its next
// pass to decide what is measured, under which name and how often. Readings come from a snapshot
// of the simulated rack, pass through Corrected and end up both in values_, which the Value member
// reads, and at the publisher. Events are collected in a list while the lock is held; Advance
// raises its own after releasing it.
constexpr size_t kMaxNameLength = 255;

// Reads arguments 0 to 3 in the order port, address, channel, mux and stops at the first that does
// not convert. Callers test that there are four arguments beforehand.
bool ReadAt(ControlArgs& a, ChannelAt* at) {
  return a.Int16(0, &at->port) && a.Int16(1, &at->address) && a.Int16(2, &at->channel) &&
         a.Int16(3, &at->mux);
}

int16_t I2Of(const SettingValues& values, DispId dispid) {
  return static_cast<int16_t>(SettingNumber(values, dispid));
}

// A setting that was not stored counts as off; the property table's default is not consulted here.
bool FlagOf(const SettingValues& values, DispId dispid) {
  const auto it = values.find(dispid);
  return it != values.end() && it->second.Bool() != 0;
}

// Selects the channels that a central balance covers; channels of other types can still be
// balanced through an explicit list.
bool IsStrain(int16_t type) { return (type >= 5 && type <= 9) || type == 18; }

bool Measures(int16_t type) {
  return type != kMeasNone && type != kMeasDigitalIn && type != kMeasDigitalOut;
}

// The interval the hardware runs a channel at: outputs are not measured,
// multiplexer modules cannot go below 10 ms and long intervals run in whole
// 10 ms steps.
int32_t AdaptInterval(int32_t requested, int16_t meas_type, int16_t module_code) {
  // An interval of 0 means "not measured": Advance skips such a channel.
  if (meas_type == kMeasDigitalOut || requested <= 0) return 0;
  if (module_code == kModuleMuxStrain && requested < 10) return 10;
  // Rounds to the nearest 10 ms with halves going up: 1004 becomes 1000 and 1005 becomes 1010.
  // Exactly 1000 and below pass unchanged.
  if (requested > 1000) return (requested + 5) / 10 * 10;
  return requested;
}

// The name a channel without one of its own is announced under: the name
// the main program shows for it ("Channel_" with the port letter, the
// address and the connection, whose form follows the module's kind), so
// that the server, formulas and every view call the channel alike.
std::string DefaultPublishedName(const ChannelAt& at, int16_t module_code) {
  // Port 0 gives the letter A, so port 1 with address 3 starts as "Channel_B3." followed by the
  // connection text.
  return "Channel_" + std::string(1, static_cast<char>('A' + at.port)) +
         std::to_string(at.address) + "." +
         ChannelConnectionText(module_code, at.channel, at.mux);
}

}  // namespace

// The two corrections add up. BalanceList relies on this when it stores a tare value that already
// has an active balance taken off; changing one side alone would shift tared readings.
float Tr5120Ctrl::Corrected(const ChannelConfig& ch, float raw) {
  float v = raw;
  if (FlagOf(ch.values, kUseBalance)) v -= static_cast<float>(SettingNumber(ch.values, kBalanceValue));
  if (FlagOf(ch.values, kUseTare)) v -= static_cast<float>(SettingNumber(ch.values, kTareValue));
  return v;
}

// Serves reads and writes through one entry: four arguments name the channel, and those after them
// carry an index, a new value or output places. The channel pointer leads into config_, so the
// lock is held until the method returns.
InvokeResult Tr5120Ctrl::ChannelProperty(DispId dispid, ControlArgs& a, Events* events) {
  ChannelAt at;
  if (a.size() < 4 || !ReadAt(a, &at)) {
    return a.size() < 4 ? UnknownMember(ControlName(), dispid) : a.Failure();
  }
  Lock lock(mutex_);
  ChannelConfig* ch = ChannelLocked(at);
  // Answered ahead of the null check so that asking about a place without a channel gives False,
  // where the other members give an error.
  if (dispid == kChannelInUse && a.size() == 4) return InvokeOk(Variant(ch != nullptr && ch->in_use));
  if (ch == nullptr) {
    return InvokeFailed(E_INVALIDARG, "no channel at " + std::to_string(at.port) + "," +
                                          std::to_string(at.address) + "," +
                                          std::to_string(at.channel) + "," +
                                          std::to_string(at.mux));
  }
  switch (dispid) {
    case kChannelInUse: {
      bool in_use = false;
      if (!a.Expect(5) || !a.Bool(4, &in_use)) return a.Failure();
      // Nothing is registered or removed here. The next Advance sees the flag and adds or
      // withdraws the channel at the publisher.
      ch->in_use = in_use;
      return InvokeOk();
    }
    case kDatashareAddress:
      if (!a.Expect(4)) return a.Failure();
      return InvokeOk(Variant(IdLocked(at)));
    case kValue: {
      if (!a.Expect(4)) return a.Failure();
      // An output's state lives in outputs_, while measured values are left in values_ by Advance.
      // A channel with no entry yet reads 0.
      const auto& source = I2Of(ch->values, kMeasType) == kMeasDigitalOut ? outputs_ : values_;
      const auto it = source.find(at);
      return InvokeOk(Variant(it != source.end() ? it->second : 0.0f));
    }
    case kGetTrip: {
      int16_t index = 0;
      if (!a.Expect(10) || !a.Int16(4, &index) ||
          !a.Check(4, index >= 0 && index <= 3, "trip index outside 0..3")) {
        return a.Failure();
      }
      const TripSetting& trip = ch->trips[static_cast<size_t>(index)];
      a.Put(5, Variant(trip.type));
      a.Put(6, Variant(trip.level));
      a.Put(7, Variant(trip.hysteresis));
      a.Put(8, Variant(trip.name));
      // A currency value is an integer scaled by 10000, so 250 ms is passed as 2500000 and the
      // caller reads 250.
      a.Put(9, Variant::Currency(trip.timeout_ms * 10000));
      return InvokeOk();
    }
    case kLinFactor: {
      int16_t index = 0;
      // Five arguments read the coefficient and six write it, so the count is tested by hand and
      // gets an error of its own.
      if ((a.size() != 5 && a.size() != 6) || !a.Int16(4, &index) ||
          !a.Check(4, index >= 0 && index <= 1, "coefficient index outside 0..1")) {
        return a.size() != 5 && a.size() != 6 ? InvokeFailed(DISP_E_BADPARAMCOUNT, "LinFactor")
                                               : a.Failure();
      }
      float& factor = ch->lin_factor[static_cast<size_t>(index)];
      if (a.size() == 5) return InvokeOk(Variant(factor));
      float v = 0;
      if (!a.Float(5, &v) || !a.Check(5, std::isfinite(v), "not a number")) return a.Failure();
      factor = v;
      return InvokeOk();
    }
    case kGetScaling:
      if (!a.Expect(8)) return a.Failure();
      for (size_t i = 0; i < 4; ++i) a.Put(4 + i, Variant(ch->scaling[i]));
      return InvokeOk();
    case kSetScaling: {
      // The four points are gathered here first, so a bad last argument leaves the stored scaling
      // as it was.
      std::array<float, 4> points{};
      if (!a.Expect(8)) return a.Failure();
      for (size_t i = 0; i < 4; ++i) {
        if (!a.Float(4 + i, &points[i]) || !a.Check(4 + i, std::isfinite(points[i]), "not a number")) {
          return a.Failure();
        }
      }
      ch->scaling = points;
      return InvokeOk();
    }
    case kSettingsText: {
      if (a.size() == 4) return InvokeOk(Variant(EncodeChannelSettingsText(*ch)));
      std::string text, error;
      if (!a.Expect(5) || !a.Text(4, &text)) return a.Failure();
      if (FAILED(DecodeChannelSettingsText(text, ch, &error))) {
        return InvokeFailed(E_INVALIDARG, error);
      }
      return InvokeOk();
    }
    default:
      break;
  }
  // Everything not handled above is a plain setting described by the table, which supplies the
  // check and the default. A DISPID outside the table is reported as an unknown member.
  const PropertySpec* spec = FindProperty(ChannelSettingsTable(), dispid);
  if (spec == nullptr) return UnknownMember(ControlName(), dispid);
  if (a.size() == 4) {
    const auto it = ch->values.find(dispid);
    return InvokeOk(it != ch->values.end() ? it->second : DefaultOf(*spec));
  }
  if (!a.Expect(5)) return a.Failure();
  Variant value;
  std::string error;
  // From here on the code works with the checked result in value, not with the caller's argument.
  if (const HRESULT hr = CheckPropertyValue(*spec, a.Value(4), &value, &error); FAILED(hr)) {
    return InvokeFailed(hr, error);
  }
  if (dispid == kChannelName && value.String().Length() > kMaxNameLength) {
    return InvokeFailed(E_INVALIDARG, "ChannelName: longer than 255 characters");
  }
  const auto module = config_.modules.find(ModuleAt{at.port, at.address});
  // The module code decides whether the 10 ms floor of AdaptInterval applies; a channel whose
  // place has no configured module uses 0.
  const int16_t code = module != config_.modules.end() ? module->second.code : 0;
  if (dispid == kMeasInterval) {
    value = Variant(AdaptInterval(value.I4(), I2Of(ch->values, kMeasType), code));
  }
  // The stored interval may differ from the one requested, so a client that needs the effective
  // value has to read it back.
  ch->values[dispid] = value;
  if (dispid == kMeasType) {
    // A new input type brings its units; an output is not measured.
    const int16_t type = value.I2();
    // This overwrites units set earlier, so a client that wants other units must set the type
    // first and the units afterwards.
    ch->values[kUnits] = Variant(UnitCodeOf(type));
    ch->values[kBalanceUnits] = Variant(UnitCodeOf(type));
    ch->values[kUnitsText] = Variant(UnitTextOf(type));
    ch->values[kMeasInterval] = Variant(AdaptInterval(
        static_cast<int32_t>(SettingNumber(ch->values, kMeasInterval)), type, code));
  }
  // Both settings change the load on the system. Inside a batch the check is left out, so
  // intermediate combinations raise no overload event.
  if ((dispid == kMeasInterval || dispid == kMeasType) && !in_batch_) CheckOverloadLocked(events);
  return InvokeOk();
}

}  // namespace mv

namespace mv {

InvokeResult Tr5120Ctrl::ModuleProperty(DispId dispid, ControlArgs& a) {
  ModuleAt at;
  if (a.size() < 2 || !a.Int16(0, &at.port) || !a.Int16(1, &at.address)) {
    return a.size() < 2 ? InvokeFailed(DISP_E_BADPARAMCOUNT, "a module place is needed")
                        : a.Failure();
  }
  Lock lock(mutex_);
  const auto it = config_.modules.find(at);
  const bool present = it != config_.modules.end();
  // The one write among the module members. False removes the module from the configuration; True
  // takes its code, type and slot from the rack, so a module the rack does not hold cannot be
  // added.
  if (dispid == kModulePresent && a.size() == 3) {
    bool want = false;
    if (!a.Bool(2, &want)) return a.Failure();
    if (!want) {
      RemoveModule(&config_, at);
      return InvokeOk();
    }
    // A module already configured is left untouched, even if the rack now holds another one at
    // that place.
    if (present) return InvokeOk();
    SimRack rack;
    // Inspect has to fill rack before the search. If it fails, the iterator equals end() and the
    // call reports that there is no module. The iterator points into rack, which therefore must
    // outlive it.
    const auto found = bus_->Inspect(config_.driver_number, &rack) ? rack.modules.find(at)
                                                                   : rack.modules.end();
    if (found == rack.modules.end()) return InvokeFailed(E_FAIL, "no module at that place");
    PutModule(&config_, at, {found->second.code, found->second.type, found->second.slot});
    return InvokeOk();
  }
  if (!a.Expect(2)) return a.Failure();
  switch (dispid) {
    case kModulePresent: return InvokeOk(Variant(present));
    case kModuleCode: return InvokeOk(Variant(present ? it->second.code : int16_t{0}));
    case kModuleType: return InvokeOk(Variant(present ? it->second.type : int16_t{0}));
    case kCardSlotNumber: return InvokeOk(Variant(present ? it->second.slot : int16_t{0}));
    default: break;
  }
  SimRack rack;
  if (dispid == kModuleText || dispid == kModuleSerial) {
    // What the module itself reports: nothing of a place the rack leaves
    // empty or of a rack that does not answer.
    const bool answers = bus_->Inspect(config_.driver_number, &rack) && rack.plugged;
    const auto r = answers ? rack.modules.find(at) : rack.modules.end();
    const bool found = r != rack.modules.end();
    if (dispid == kModuleText) return InvokeOk(Variant(found ? r->second.text : std::string()));
    return InvokeOk(Variant(found ? r->second.serial : int32_t{0}));
  }
  // ModuleState: 2 no answer, 8 missing in the rack, 4 another module there.
  int16_t state = 0;
  // A rack that cannot be reached hides the other states, since nothing can be compared with it.
  if (!bus_->Inspect(config_.driver_number, &rack) || !rack.plugged) {
    state = 2;
  } else if (const auto r = rack.modules.find(at); r == rack.modules.end()) {
    // A place empty in both the rack and the configuration is in order and gives 0.
    state = present ? 8 : 0;
  } else if (!present || r->second.code != it->second.code) {
    state = 4;
  }
  return InvokeOk(Variant(state));
}

// Builds the list of channels, either from the configuration or from the caller's text, then takes
// one reading for each and stores it as balance or tare value. Returns how many were handled and
// leaves one event for each in events.
InvokeResult Tr5120Ctrl::BalanceList(DispId dispid, ControlArgs& a, Events* events) {
  std::vector<ChannelAt> list;
  Lock lock(mutex_);
  if (dispid == kCentralBalance) {
    if (!a.Expect(0)) return a.Failure();
    for (const auto& [at, ch] : config_.channels) {
      if (ch.in_use && IsStrain(I2Of(ch.values, kMeasType))) list.push_back(at);
    }
  } else {
    std::string text;
    if (!a.Expect(1) || !a.Text(0, &text)) return a.Failure();
    std::vector<int16_t> numbers;
    for (size_t start = 0; start < text.size();) {
      // Without a further comma the piece runs to the end of the text. "0,3,2,0,0,3,4,0" gives
      // eight numbers and so two channels; an empty text gives no channels and a result of 0.
      const size_t end = std::min(text.find(',', start), text.size());
      int16_t n = 0;
      if (!ParseNumber(text.substr(start, end - start), &n)) {
        return InvokeFailed(E_INVALIDARG, "the channel list holds something other than numbers");
      }
      numbers.push_back(n);
      start = end + 1;
    }
    // The whole text is checked before a channel is touched, so a malformed list changes nothing.
    if (numbers.size() % 4 != 0) {
      return InvokeFailed(E_INVALIDARG, "the channel list does not hold four numbers per channel");
    }
    for (size_t i = 0; i < numbers.size(); i += 4) {
      list.push_back({numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3]});
    }
  }
  SimRack rack;
  const bool bound = bus_->Inspect(config_.driver_number, &rack);
  // One rack snapshot and one time serve the whole list, so the channels are balanced against the
  // same moment.
  const FileTime now = bus_->clock().Now();
  int16_t count = 0;
  for (const ChannelAt& at : list) {
    ChannelConfig* ch = ChannelLocked(at);
    // Unknown, unused and non-measuring channels are passed over without an error; the returned
    // count tells the caller. A channel listed twice is handled and counted twice.
    if (ch == nullptr || !ch->in_use || !Measures(I2Of(ch->values, kMeasType))) continue;
    const float raw = bound ? ValueAt(rack, at, *ch, now) : 0.0f;
    float value = raw;
    DispId event = kEventBalanceChanged;
    if (dispid == kTareChannels) {
      // With a raw value of 12 and an active balance of 2 the tare becomes 10, and Corrected then
      // gives 12 - 2 - 10 = 0. Storing 12 would take the balance off twice.
      value = FlagOf(ch->values, kUseBalance)
                  ? raw - static_cast<float>(SettingNumber(ch->values, kBalanceValue))
                  : raw;
      ch->values[kTareValue] = Variant(value);
      ch->values[kUseTare] = Variant(true);
      event = kEventTareChanged;
    } else {
      ch->values[kBalanceValue] = Variant(raw);
      ch->values[kUseBalance] = Variant(true);
    }
    events->push_back({event,
                       {{Variant(at.port), false}, {Variant(at.address), false},
                        {Variant(at.channel), false}, {Variant(at.mux), false},
                        {Variant(value), false}}});
    ++count;
  }
  return InvokeOk(Variant(count));
}

InvokeResult Tr5120Ctrl::SetControlData(const Variant& bytes) {
  if (!bytes.IsArray() || bytes.Array().ElementType() != VT_UI1 || bytes.Array().Dims() != 1) {
    return InvokeFailed(DISP_E_TYPEMISMATCH, "the control data is a byte array");
  }
  const auto elements = bytes.Array().Elements<uint8_t>();
  // Decoding goes into a local object before the lock is taken, so refused data leaves the running
  // configuration unchanged.
  SystemConfig config;
  std::string error;
  if (FAILED(DecodeControlData({elements.begin(), elements.end()}, &config, &error))) {
    return InvokeFailed(E_INVALIDARG, "control data refused: " + error);
  }
  Lock lock(mutex_);
  // Must come before the move, while the old driver number is still there to compare. The -1 makes
  // the next active poll report the status of the newly bound rack.
  if (config.driver_number != config_.driver_number) last_status_ = -1;
  config_ = std::move(config);
  // Old due times belong to the old intervals. Without them each measured channel starts afresh at
  // the time of the next poll.
  next_due_.clear();
  return InvokeOk();
}

// Works in two halves: under the lock it computes values, registrations, removals and events into
// local lists, then it hands them to the publisher and the event sinks with the lock released. An
// inactive, unbound or unanswering system returns early with nothing published.
void Tr5120Ctrl::Advance(FileTime now) {
  Events events;
  std::vector<PublishedValue> values;
  struct Registration {
    int32_t id;
    std::string name, units;
  };
  std::vector<Registration> registrations;
  std::vector<int32_t> removals;
  const auto publisher = bus_->publisher();
  const uint64_t generation = bus_->publisher_generation();
  const uint32_t source = publisher != nullptr ? publisher->source_id() : 0;
  {
    Lock lock(mutex_);
    SimRack rack;
    if (!activated_ || config_.driver_number <= 0 || !bus_->Inspect(config_.driver_number, &rack)) {
      return;
    }
    // A pulled cable takes precedence over missing values, while lost synchronisation is added to
    // whichever applies. The event is raised on a change, not on each poll.
    int32_t status = !rack.plugged ? kCommDisconnected
                                   : rack.missing_values ? kCommMissingValues : kCommOk;
    if (rack.sync_lost) status |= kCommSyncLost;
    if (status != last_status_) {
      last_status_ = status;
      events.push_back({kEventCommStatusChanges, {{Variant(status), false}}});
    }
    if (generation != generation_) {
      generation_ = generation;
      // A new publisher knows none of the channels; forgetting them here makes the loop below
      // register them again.
      registered_.clear();
      const int32_t low = ChannelIdOf(source, config_.driver_number, {});
      // The range spans the low 18 bits, 262144 identifiers, starting from the identifier of the
      // all-zero place.
      events.push_back({kEventNewDatashareAddressRange,
                        {{Variant(low), false}, {Variant(low | 0x3FFFF), false}}});
    }
    std::set<int32_t> live;
    const FileTime limit = static_cast<FileTime>(bus_->options().max_values_per_poll);
    for (const auto& [at, ch] : config_.channels) {
      const int16_t type = I2Of(ch.values, kMeasType);
      const auto interval = static_cast<int32_t>(SettingNumber(ch.values, kMeasInterval));
      if (!ch.in_use || type == kMeasNone || type == kMeasDigitalOut || interval <= 0) {
        // Dropping the due time makes a channel that is measured again later start at that moment
        // rather than catch up on the pause.
        next_due_.erase(at);
        continue;
      }
      const int32_t id = ChannelIdOf(source, config_.driver_number, at);
      live.insert(id);
      std::string name = SettingText(ch.values, kChannelName);
      if (name.empty()) {
        const auto module = config_.modules.find(ModuleAt{at.port, at.address});
        name = DefaultPublishedName(at, module != config_.modules.end() ? module->second.code : 0);
      }
      // A channel seen for the first time has an empty entry and so differs from its name. A
      // renamed channel is registered again under the same identifier; a change of units alone
      // does not cause this.
      if (publisher != nullptr && registered_[id] != name) {
        registered_[id] = name;
        registrations.push_back({id, name, SettingText(ch.values, kUnitsText)});
      }
      const FileTime step = static_cast<FileTime>(interval) * kTicksPerMillisecond;
      FileTime due = next_due_.contains(at) ? next_due_[at] : now;
      // Caps the catch-up after a long gap. With a 100 ms step, a limit of 5, due at 0 and now at
      // 1000 ms, due moves to 600 and the loop yields 600, 700, 800, 900 and 1000; older samples
      // are skipped.
      if (due + step * limit <= now) due = now - step * (limit - 1);
      for (; due <= now; due += step) {
        const float v = Corrected(ch, ValueAt(rack, at, ch, due));
        // Updated with the cable off as well, so the Value member keeps following the sensor. Each
        // sample carries its due time, not the time of the poll.
        values_[at] = v;
        const PublishedValue value{id, v, due, 0xC0};
        if (rack.plugged) {
          values.push_back(value);
        } else if (FlagOf(ch.values, kCycleBuf) &&
                   buffer_.size() < bus_->options().buffer_capacity) {
          buffer_.push_back(value);
        }
      }
      // The loop leaves due past now, which keeps the sampling grid steady even when polls come at
      // uneven times.
      next_due_[at] = due;
    }
    for (auto it = registered_.begin(); it != registered_.end();) {
      if (live.contains(it->first)) {
        ++it;
        continue;
      }
      // Reached by channels that were registered but are no longer measured; the identifier is
      // copied before erase invalidates the iterator.
      removals.push_back(it->first);
      it = registered_.erase(it);
    }
    // The flag keeps the announcement from repeating on every poll while the buffer still holds
    // values.
    if (rack.plugged && !buffer_.empty() && !buffer_announced_) {
      buffer_announced_ = true;
      events.push_back({kEventNewBufferedDataAvailable, {}});
    }
    if (rack.plugged && !retrieved_.empty()) {
      // Values fetched from the buffer go in front of those measured in this poll, and are cleared
      // so that they are published once.
      values.insert(values.begin(), retrieved_.begin(), retrieved_.end());
      retrieved_.clear();
    }
    if (!values.empty()) events.push_back({kEventNewMeasValues, {}});
  }
  if (publisher != nullptr) {
    // Channels are registered before values are added, so the publisher knows an identifier by the
    // time its first value arrives.
    for (const Registration& r : registrations) (void)publisher->AddChannel(r.id, r.name, r.units);
    for (int32_t id : removals) (void)publisher->RemoveChannel(id);
    (void)publisher->AddValues(values);
  }
  // Raised last and without the lock, so a handler that calls back into the control does not block
  // on mutex_ and finds the values already handed over.
  RaiseAll(events);
}

}  // namespace mv
