// The simulated bus: hardware, test hooks and the poll that drives it.
#include "controls/logger/logger_bus.h"

#include <algorithm>
#include <cmath>

namespace mv {

LoggerBus::LoggerBus(Clock& clock, Options options) : clock_(clock), options_(options) {}

std::shared_ptr<LoggerBus> LoggerBus::Default() {
  // The function-local static is built once, on the first call, even when several threads arrive
  // together; later calls share that bus.
  static std::shared_ptr<LoggerBus> bus = [] {
    auto made = std::make_shared<LoggerBus>(SystemClock::Instance());
    // The bench of a development PC: one simulated port with a Vantrel and a
    // Korvin logger.
    made->AddPort(1, 1, "SIM1");
    // The two loggers share port type 1, number 1 and differ in the address, the last field of the
    // key.
    const BusKey vantrel{1, 1, 1};
    const BusKey korvin{1, 1, 2};
    (void)made->AddLogger(vantrel, kModelVantrel, 7401);
    (void)made->SetCard(vantrel, 1, kCardTx2b);
    (void)made->SetCard(vantrel, 2, kCardTx4v);
    (void)made->AddLogger(korvin, kModelKorvin, 7402);
    (void)made->SetCard(korvin, 1, kCardTx4b);
    return made;
  }();
  return bus;
}

void LoggerBus::SetPublisher(std::shared_ptr<ValuePublisher> publisher) {
  Lock lock(mutex_);
  publisher_ = std::move(publisher);
  // A new server knows none of the channels yet.
  for (auto& [key, d] : devices_) {
    // With registered_id at -1 the next poll registers the channel again, and its old id of -1
    // keeps Poll from asking the new server to remove a channel it never had.
    for (SimCard& card : d.cards) {
      for (SimChannel& ch : card.channels) ch.registered_id = -1;
    }
  }
}

void LoggerBus::AddPort(int32_t type, int32_t number, const std::string& name) {
  Lock lock(mutex_);
  // The two lists run in parallel: entry i of each describes the same port, so they must change
  // together under the lock.
  port_keys_.emplace_back(type, number);
  port_names_.push_back(name);
}

HRESULT LoggerBus::AddLogger(const BusKey& key, int32_t model, int32_t serial,
                             const std::string& firmware) {
  if (model != kModelKorvin && model != kModelVantrel) return E_INVALIDARG;
  Lock lock(mutex_);
  SimLogger d;
  d.model = model;
  d.serial = serial;
  d.firmware = firmware;
  d.processor_card = model == kModelVantrel ? 1 : 0;
  // A key already in use has its whole logger replaced, cards and channel settings included.
  devices_[key] = std::move(d);
  return S_OK;
}

HRESULT LoggerBus::SetCard(const BusKey& key, int slot, int16_t code) {
  // An unknown code is recognised by its zero channels; kCardNone is let through apart, since it
  // empties the slot.
  if (code != kCardNone && ChannelsOfCard(code) == 0) return E_INVALIDARG;
  Lock lock(mutex_);
  SimLogger* d = DeviceAt(key);
  if (d == nullptr) return E_FAIL;
  if (slot < 1 || slot > d->SlotCount()) return E_INVALIDARG;
  SimCard& card = d->cards[static_cast<size_t>(slot - 1)];
  card.code = code;
  // Replaces the channels even when the code is unchanged, so settings made earlier on this slot
  // are lost.
  card.channels.assign(static_cast<size_t>(ChannelsOfCard(code)), SimChannel{});
  for (size_t i = 0; i < card.channels.size(); ++i) {
    SimChannel& ch = card.channels[i];
    ch.values = DefaultSettings(TableOf(KindOfCard(code)));
    ch.flash = ch.values;
    // Serial, slot and channel index occupy separate bits, so channels get distinct seeds that
    // repeat from run to run. Serial 7401, slot 1, index 0 gives 485031936 + 16 = 485031952, and
    // index 1 gives one more.
    ch.signal.seed = (static_cast<uint64_t>(d->serial) << 16) ^ (static_cast<uint64_t>(slot) << 4) ^ i;
    ch.signal.shape = i % 2 == 0 ? SimSignal::Shape::kSine : SimSignal::Shape::kRamp;
  }
  return S_OK;
}

HRESULT LoggerBus::SetPlugged(const BusKey& key, bool plugged) {
  Lock lock(mutex_);
  SimLogger* d = DeviceAt(key);
  if (d == nullptr) return E_FAIL;
  // Setting the state it already has raises no event, so clients see real changes only.
  if (d->plugged == plugged) return S_OK;
  d->plugged = plugged;
  // The event carries 2 for plugged and 0 for unplugged. It is just queued here; the next Poll
  // raises it.
  EnqueueLoggers(key, kd7400::kEventCommStatusChanges,
                 {{Variant(int16_t{static_cast<int16_t>(plugged ? 2 : 0)}), false}});
  return S_OK;
}

HRESULT LoggerBus::RefuseIntervalAt(const BusKey& key, int position) {
  Lock lock(mutex_);
  SimLogger* d = DeviceAt(key);
  if (d == nullptr) return E_FAIL;
  d->refuse_position = position;
  return S_OK;
}

HRESULT LoggerBus::SetUnknownStartTime(const BusKey& key, bool unknown) {
  Lock lock(mutex_);
  SimLogger* d = DeviceAt(key);
  if (d == nullptr) return E_FAIL;
  d->unknown_start = unknown;
  return S_OK;
}

HRESULT LoggerBus::SetSignal(const BusKey& key, int slot, int channel, const SimSignal& signal) {
  Lock lock(mutex_);
  SimLogger* d = DeviceAt(key);
  if (d == nullptr) return E_FAIL;
  if (slot < 1 || slot > d->SlotCount()) return E_INVALIDARG;
  auto& channels = d->cards[static_cast<size_t>(slot - 1)].channels;
  // Slots and channels count from 1 in this call and from 0 in the vectors. An empty slot has no
  // channels, so each channel number is refused there.
  if (channel < 1 || channel > static_cast<int>(channels.size())) return E_INVALIDARG;
  channels[static_cast<size_t>(channel - 1)].signal = signal;
  return S_OK;
}

bool LoggerBus::Inspect(const BusKey& key, SimLogger* out) const {
  // The logger is copied while the lock is held, so the caller gets a snapshot it can read without
  // locking.
  Lock lock(mutex_);
  const SimLogger* d = DeviceAt(key);
  if (d == nullptr) return false;
  *out = *d;
  return true;
}

void LoggerBus::Attach(const std::shared_ptr<BusClient>& client) {
  Lock lock(mutex_);
  // A logger control has no settings table, and TableOf would answer with the bridge table for it,
  // so it is left out.
  if (client->kind_ != BusClient::Kind::kLogger) {
    client->local_ = DefaultSettings(TableOf(client->kind_));
  }
  // References to controls that are gone are dropped once the list has
  // doubled since the last sweep: a document making thousands of card
  // controls attaches each in constant time, not in the time of a sweep.
  if (clients_.size() >= sweep_at_) {
    std::erase_if(clients_, [](const std::weak_ptr<BusClient>& w) { return w.expired(); });
    // If 1000 clients remain after a sweep, the next one waits for 2000, or for kFirstSweepAt if
    // that is larger.
    sweep_at_ = std::max(kFirstSweepAt, 2 * clients_.size());
  }
  clients_.push_back(client);
}

// ---- helpers (all require mutex_) ---------------------------------------------

SimLogger* LoggerBus::DeviceAt(const BusKey& key) {
  // The pointer may be used only while the mutex is held, because AddLogger can replace the
  // contents behind it.
  auto it = devices_.find(key);
  return it == devices_.end() ? nullptr : &it->second;
}

const SimLogger* LoggerBus::DeviceAt(const BusKey& key) const {
  auto it = devices_.find(key);
  return it == devices_.end() ? nullptr : &it->second;
}

SimLogger* LoggerBus::Connected(const BusClient& c) {
  if (!c.selected_) return nullptr;
  SimLogger* d = DeviceAt(c.key_);
  // An unplugged logger counts as not connected although it still exists. ChannelOf makes no such
  // check, so its callers must look at plugged themselves where it matters.
  return d != nullptr && d->plugged ? d : nullptr;
}

BusClient::Kind LoggerBus::KindOfCard(int16_t code) {
  // Codes other than kCardTx4v, even kCardNone, answer kTx2b, so an empty slot has to be ruled out
  // before the result means anything.
  return code == kCardTx4v ? BusClient::Kind::kRvc : BusClient::Kind::kTx2b;
}

std::span<const PropertySpec> LoggerBus::TableOf(BusClient::Kind kind) {
  return kind == BusClient::Kind::kRvc ? Tx4vSettings() : Tx2bSettings();
}

SimChannel* LoggerBus::ChannelOf(const BusClient& c) {
  SimLogger* d = DeviceAt(c.key_);
  // The control's slot_ and channel_ count from 0 here, unlike the arguments of SetCard and
  // SetSignal.
  if (d == nullptr || c.slot_ < 0 || c.slot_ >= d->SlotCount()) return nullptr;
  SimCard& card = d->cards[static_cast<size_t>(c.slot_)];
  // A control bound to a slot holding the other kind of card finds no channel, so its DISPIDs are
  // never looked up in the wrong table.
  if (card.code == kCardNone || KindOfCard(card.code) != c.kind_) return nullptr;
  if (c.channel_ < 0 || c.channel_ >= static_cast<int>(card.channels.size())) return nullptr;
  return &card.channels[static_cast<size_t>(c.channel_)];
}

uint32_t LoggerBus::SourceLocked() const {
  return publisher_ != nullptr ? publisher_->source_id() : 0;
}

int32_t LoggerBus::ChannelIdLocked(const BusKey& key, int slot, int channel) const {
  auto it = logical_numbers_.find(key);
  // Without a logical number for the logger there is no identifier, and -1 says so; callers then
  // neither register nor publish.
  if (it == logical_numbers_.end() || it->second < 0) return -1;
  // Slot and channel count from 1 and must each stay below 64 for the ids not to overlap. Logical
  // number 2, slot 1, channel 3 gives the source id plus 8192 + 64 + 3, that is 8259 above it.
  return static_cast<int32_t>(SourceLocked() + static_cast<uint32_t>(it->second) * 4096u +
                              static_cast<uint32_t>(slot) * 64u + static_cast<uint32_t>(channel));
}

int32_t LoggerBus::ChannelIdOf(const BusKey& key, int slot, int channel) const {
  Lock lock(mutex_);
  return ChannelIdLocked(key, slot, channel);
}

std::vector<BusClient*> LoggerBus::ClientsLocked() {
  std::vector<BusClient*> out;
  for (const auto& weak : clients_) {
    if (auto client = weak.lock()) out.push_back(client.get());
  }
  return out;
}

void LoggerBus::Enqueue(BusClient& c, DispId dispid, ArgumentList args) {
  // Events wait in the client until Poll raises them, so code holding the mutex never runs a
  // handler.
  c.pending_.emplace_back(dispid, std::move(args));
}

void LoggerBus::EnqueueLoggers(const BusKey& key, DispId dispid, const ArgumentList& args) {
  for (BusClient* c : ClientsLocked()) {
    if (c->kind_ == BusClient::Kind::kLogger && c->selected_ && c->key_ == key) {
      Enqueue(*c, dispid, args);
    }
  }
}

void LoggerBus::EnqueueChannel(const BusKey& key, int slot0, int channel0, BusClient::Kind kind,
                               DispId dispid, const ArgumentList& args) {
  for (BusClient* c : ClientsLocked()) {
    if (c->kind_ == kind && c->key_ == key && c->slot_ == slot0 && c->channel_ == channel0) {
      Enqueue(*c, dispid, args);
    }
  }
}

std::string LoggerBus::DefaultName(BusClient::Kind kind, const BusKey& key, int slot0, int ch0) {
  // The name uses positions counted from 0, while the channel id uses 1: address 1, first slot,
  // second channel of a bridge card gives "TX_Amp_1.0.1".
  const std::string place =
      std::to_string(key.address) + "." + std::to_string(slot0) + "." + std::to_string(ch0);
  return (kind == BusClient::Kind::kRvc ? "TX4V_" : "TX_Amp_") + place;
}

double LoggerBus::RawValue(const SimLogger& d, int slot0, const SimChannel& ch,
                           FileTime t) const {
  const double fraction = ch.signal.At(t);
  const SimCard& card = d.cards[static_cast<size_t>(slot0)];
  if (KindOfCard(card.code) == BusClient::Kind::kRvc) {
    const double high = SettingNumber(ch.values, 1027);
    const double low = SettingNumber(ch.values, 1028);
    // Maps a signal of -1 to SensorLow and +1 to SensorHigh. With the defaults 0 and 10, a signal
    // of 0.5 gives 0 + 1.5 / 2 * 10 = 7.5.
    return low + (fraction + 1) / 2 * (high - low);
  }
  // The signal is scaled by Range, by default 0.001, so 0.5 gives 0.0005; a Polarity other than 0
  // flips the sign.
  const double raw = fraction * SettingNumber(ch.values, 9);
  return SettingNumber(ch.values, 2) != 0 ? -raw : raw;
}

double LoggerBus::ValueOf(const SimLogger& d, int slot0, const SimChannel& ch, FileTime t) const {
  const double raw = RawValue(d, slot0, ch, t);
  const SimCard& card = d.cards[static_cast<size_t>(slot0)];
  if (KindOfCard(card.code) == BusClient::Kind::kRvc) {
    // The tare is taken off only while TareUse is set. The bridge branch below does the same with
    // BalanceUse and RBalanceValue.
    return SettingNumber(ch.values, 1012) != 0 ? raw - SettingNumber(ch.values, 1018) : raw;
  }
  return SettingNumber(ch.values, 7) != 0 ? raw - SettingNumber(ch.values, 5) : raw;
}

// ---- poll -----------------------------------------------------------------------

void LoggerBus::Poll() {
  // Works in two phases. Under the lock it advances the simulation and collects registrations,
  // values and events; after releasing it, it calls the publisher and the handlers, so a slow
  // server does not block the bus and a handler can call back into it.
  Live live;
  std::vector<std::pair<std::shared_ptr<BusClient>, std::vector<std::pair<DispId, ArgumentList>>>>
      events;
  std::shared_ptr<ValuePublisher> publisher;
  {
    Lock lock(mutex_);
    // One reading of the clock serves the three steps below, so they agree on the time.
    const FileTime now = clock_.Now();
    AdvanceDatalog(now);
    AdvanceLive(now, &live);
    TransferRetrievals(&live);
    std::erase_if(clients_, [](const std::weak_ptr<BusClient>& w) { return w.expired(); });
    for (const auto& weak : clients_) {
      auto client = weak.lock();
      if (client == nullptr || client->pending_.empty()) continue;
      // The shared pointer stored with the events keeps the client alive until they have been
      // raised, even if its owner lets go meanwhile.
      events.emplace_back(client, std::move(client->pending_));
      // A moved-from vector has an unspecified content, so it is cleared before new events are
      // queued.
      client->pending_.clear();
    }
    // Holding a copy keeps this publisher alive if SetPublisher swaps it during the calls below.
    publisher = publisher_;
  }
  if (publisher != nullptr) {
    for (const Live::Registration& r : live.registrations) {
      // The old id is removed before the new one is added, and a failed removal does not stop the
      // registration.
      if (r.old_id != -1) (void)publisher->RemoveChannel(r.old_id);
      if (FAILED(publisher->AddChannel(r.new_id, r.name, r.units))) {
        // Tried again on the next poll.
        Lock lock(mutex_);
        // The lock was released in between, so logger, slot and channel are looked up afresh. The
        // id is reset only if it is still the one that failed, which leaves a newer registration
        // alone.
        SimLogger* d = DeviceAt(r.key);
        if (d != nullptr && r.slot0 < d->SlotCount()) {
          auto& channels = d->cards[static_cast<size_t>(r.slot0)].channels;
          if (r.ch0 < static_cast<int>(channels.size()) &&
              channels[static_cast<size_t>(r.ch0)].registered_id == r.new_id) {
            channels[static_cast<size_t>(r.ch0)].registered_id = -1;
          }
        }
      }
    }
    (void)publisher->AddValues(live.values);
  }
  for (auto& [client, list] : events) {
    for (auto& [dispid, args] : list) client->RaiseBusEvent(dispid, args);
  }
}

void LoggerBus::NoteRegistration(const BusKey& key, int slot0, int ch0, BusClient::Kind kind,
                                 int32_t id, SimChannel& ch, Live* live) {
  // Registers when the id differs from the last one noted, so an unchanged channel costs nothing
  // on later polls. A change of name or units alone does not register again.
  if (id == -1 || ch.registered_id == id) return;
  const std::string units = kind == BusClient::Kind::kRvc
                                ? Tx4vUnitText(static_cast<int>(SettingNumber(ch.values, 1025)))
                                : Tx2bUnitOfValue(ch.values);
  live->registrations.push_back({key, slot0, ch0, ch.registered_id, id,
                                 ch.name.empty() ? DefaultName(kind, key, slot0, ch0) : ch.name,
                                 units});
  // Noted before the server has answered; Poll sets it back to -1 if AddChannel fails.
  ch.registered_id = id;
}

void LoggerBus::AdvanceLive(FileTime now, Live* live) {
  // live_interval_ms must be above 0, because step is a divisor below.
  const FileTime step = static_cast<FileTime>(options_.live_interval_ms) * kTicksPerMillisecond;
  // Each channel with a bound control publishes once, however many controls
  // are bound to it.
  std::map<std::tuple<BusKey, int, int>, BusClient::Kind> bound;
  for (BusClient* c : ClientsLocked()) {
    // ChannelOf also proves that slot and channel are in range, which is what allows the unchecked
    // indexing in the next loop while the lock stays held.
    if (c->kind_ != BusClient::Kind::kLogger && ChannelOf(*c) != nullptr) {
      bound.emplace(std::make_tuple(c->key_, int{c->slot_}, int{c->channel_}), c->kind_);
    }
  }
  const bool publishing = publisher_ != nullptr;
  for (const auto& [where, kind] : bound) {
    const auto& [key, slot0, ch0] = where;
    SimLogger* d = DeviceAt(key);
    // Skipping leaves next_live where it is, so a logger plugged in again catches up on the gap,
    // within the limit applied below.
    if (d == nullptr || !d->plugged) continue;
    SimChannel& ch = d->cards[static_cast<size_t>(slot0)].channels[static_cast<size_t>(ch0)];
    const int32_t id = ChannelIdLocked(key, slot0 + 1, ch0 + 1);
    if (publishing) NoteRegistration(key, slot0, ch0, kind, id, ch, live);
    // 0 means the channel has not started; it then yields its first value at once.
    if (ch.next_live == 0) ch.next_live = now;
    if (ch.next_live > now) continue;
    // Counts the samples due, both ends included. With a step of 100, next_live 1000 and now 1250,
    // it is 250 / 100 + 1 = 3: samples at 1000, 1100 and 1200, leaving next_live at 1300.
    uint64_t due = (now - ch.next_live) / step + 1;
    if (due > options_.max_live_per_poll) {
      // After a long pause the oldest samples are dropped. In the example above a limit of 2 moves
      // next_live to 1100, and 1100 and 1200 are still delivered.
      ch.next_live += (due - options_.max_live_per_poll) * step;
      due = options_.max_live_per_poll;
    }
    for (uint64_t i = 0; i < due; ++i, ch.next_live += step) {
      // The value is computed for the sample's own time, not for now, so late samples still follow
      // the signal.
      const double value = ValueOf(*d, slot0, ch, ch.next_live);
      if (publishing && id != -1) live->values.push_back({id, value, ch.next_live, 0xC0});
      if (d->peak_mode != 0) {
        const float v = static_cast<float>(value);
        // The first value after a reset sets both limits; later ones change them only when they
        // fall outside.
        if (!ch.peak_valid || v < ch.peak_low || v > ch.peak_high) {
          ch.peak_low = ch.peak_valid ? std::min(ch.peak_low, v) : v;
          ch.peak_high = ch.peak_valid ? std::max(ch.peak_high, v) : v;
          ch.peak_valid = true;
          ch.peak_changed = true;
        }
      }
    }
    // The flag gathers the changes of the loop, so a channel sends at most one peak event per
    // poll, with the final low and high.
    if (ch.peak_changed) {
      ch.peak_changed = false;
      EnqueueChannel(key, slot0, ch0, kind,
                     kind == BusClient::Kind::kRvc ? rvc::kEventNewPeakValue
                                                   : tx2b::kEventNewPeakValue,
                     {{Variant(ch.peak_low), false}, {Variant(ch.peak_high), false}});
    }
  }
}

}  // namespace mv
