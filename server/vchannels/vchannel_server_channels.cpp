// CVChannelServer: defining, reading and removing virtual channels, their
// formulas, trips and outputs.
#include <cmath>

#include "platform/mutex.h"
#include "server/vchannels/formula/formula_check.h"
#include "server/vchannels/vchannel_server.h"

namespace mv {

namespace {
// Defines virtual channels and keeps each one's code, subscriptions, flags, input record and core
// entry in step. SetChannel creates and publishes a channel; SetChannelFormula compiles a text and
// passes the code to SetFormulaCode, which renews what depends on it. A text that fails on an
// unknown name waits in awaited_formulas_ until CompileAwaitedFormulas succeeds with it. SetOutput
// writes a value by hand and has the channels that read it calculated.
constexpr char kKeepDescription[] = "`";
}  // namespace

// Takes the lowest free number, so a gap left by a removal is reused: with 0, 1 and 3 taken, the
// new channel is source_id_ + 2. Its input record is made at once, still without a name.
ChannelID CVChannelServer::NewVirtualChannel() {
  MutexLock lock(core_.GlobalLock());
  for (uint32_t n = 0; n < static_cast<uint32_t>(kMaxVirtualChannels); ++n) {
    const ChannelID id = source_id_ + n;
    if (Find(id) != nullptr) continue;
    channels_.emplace(id, std::make_unique<CVChannel>(id));
    UpdateInput(id, std::nullopt);
    return id;
  }
  return kNoChannel;
}

void CVChannelServer::SetChannel(ChannelID* id, const VChannelProperties& p, bool create) {
  MutexLock lock(core_.GlobalLock());
  if (*id == kNoChannel) {
    *id = NewVirtualChannel();
    if (*id == kNoChannel) return;
  }
  CVChannel* channel = Find(*id);
  if (channel == nullptr) {
    // Only numbers of the own source may become virtual channels: another
    // source's channel is never redefined from here.
    if (!create || !InOwnRange(*id)) {
      *id = kNoChannel;
      return;
    }
    channel = channels_.emplace(*id, std::make_unique<CVChannel>(*id)).first->second.get();
  }
  // Formulas find a channel through its record's name, so the record is renamed along with the
  // channel, or created if missing.
  CDataChannel* record = UpdateInput(*id, p.name);
  channel->name = p.name;
  channel->units = p.units;
  // A missing description does overwrite the old one; only the single grave accent keeps it.
  if (!(p.description && *p.description == kKeepDescription)) channel->description = p.description;
  channel->exponent = p.exponent;
  channel->lower_limit = static_cast<float>(p.lower_limit);
  channel->upper_limit = static_cast<float>(p.upper_limit);
  channel->digits = p.digits;
  channel->post_comma_digits = p.post_comma_digits;

  VChannelDefinition definition;
  definition.id = *id;
  definition.name = channel->name.value_or("");
  definition.description = channel->description.value_or("");
  definition.units = channel->units.value_or("");
  definition.exponent = channel->exponent;
  definition.lower_limit = channel->lower_limit;
  definition.upper_limit = channel->upper_limit;
  definition.digits = channel->digits;
  definition.post_comma_digits = channel->post_comma_digits;
  std::string final_name;
  // The core may settle on a name other than the one asked for. Channel and record both take it
  // over, or look-ups by the final name would miss the channel.
  if (core_.AddChannel(definition, &final_name) && final_name != definition.name) {
    channel->name = final_name;
    record->set_name(final_name);
  }
  // A formula may wait for this very name.
  CompileAwaitedFormulas();
}

void CVChannelServer::RemoveVirtualChannel(ChannelID id, bool remove_virtual) {
  MutexLock lock(core_.GlobalLock());
  CVChannel* channel = Find(id);
  if (remove_virtual && channel != nullptr) {
    core_.RemoveChannel(id);
    // The input records hold a pointer to this channel and are found through its code, so this
    // must come before the channel is erased.
    Subscribe(*channel, false);
    // marked_ and touched_ hold bare pointers too, which would dangle after the erase below.
    marked_.erase(channel);
    std::erase(touched_, channel);
    engine_.DropBlockStates(id);
    awaited_formulas_.erase(id);
    channels_.erase(id);
    channel = nullptr;
  }
  // The pointer is null for an identifier that was no virtual channel or has just been removed. A
  // virtual channel that stays keeps its record.
  if (channel == nullptr) DeleteRecord(id);
}

void CVChannelServer::RemoveAllVirtualChannels() {
  while (!channels_.empty()) RemoveVirtualChannel(channels_.begin()->first, true);
}

void CVChannelServer::Subscribe(CVChannel& channel, bool on) {
  // Cancelling ignores the kind, so a channel that has just become timed still loses its old
  // subscriptions. Inputs without a record are passed over; UpdateInput subscribes the channel
  // when the record appears.
  if (on && !channel.EventDriven()) return;
  for (const FormulaInput& input : channel.code.Program().Inputs()) {
    if (CDataChannel* record = Record(input.channel)) record->SetSubscriber(&channel, on);
  }
}

void CVChannelServer::SyncSubscriptions(CVChannel& channel) {
  Subscribe(channel, false);
  Subscribe(channel, true);
}

int CVChannelServer::SetChannelFormula(ChannelID id, const std::optional<std::string>& formula,
                                       int64_t interval) {
  MutexLock lock(core_.GlobalLock());
  CVChannel* channel = Find(id);
  if (channel == nullptr) return -1;
  bool kind_changed = false;
  if (interval >= 0) {
    // Only a step between zero and non-zero changes the kind: 0 to 500 does, 500 to 1000 does not.
    // The interval is stored before the formula is handled because SetFormulaCode subscribes by
    // the new kind.
    kind_changed = (channel->interval == 0) != (interval == 0);
    channel->interval = interval;
  }
  if (formula && *formula != kKeepDescription) {
    FormulaCode code;
    if (engine_.Compile(*formula, &code)) {
      (void)SetFormulaCode(id, code, false);  // exists (above)
    } else if (engine_.LastError().code == kFormulaUnknownName) {
      awaited_formulas_[id] = *formula;
    } else {
      // The failed text still cancels an older one that was waiting, while the present code stays
      // in force.
      awaited_formulas_.erase(id);
    }
  }
  // Needed when no new code was set, since the subscriptions would then still follow the old kind.
  if (kind_changed) SyncSubscriptions(*channel);
  return channel->Flags();
}

bool CVChannelServer::SetFormulaCode(ChannelID id, const FormulaCode& code, bool force) {
  MutexLock lock(core_.GlobalLock());
  CVChannel* channel = Find(id);
  if (channel == nullptr) return false;
  // Ends the wait even when the code turns out to be unchanged.
  awaited_formulas_.erase(id);
  if (!force && code == channel->code) return true;
  // Must run before the code is replaced: Subscribe walks the channel's current code, so
  // afterwards the old inputs could not be found and would keep their subscriber.
  Subscribe(*channel, false);
  engine_.DropBlockStates(id);
  channel->code = code;
  Subscribe(*channel, true);
  RecomputeFlags(*channel);
  return true;
}

void CVChannelServer::CompileAwaitedFormulas() {
  // Compiling asks for names only; setting a code can rename no record, but
  // the guard keeps a nested call from walking the map being changed.
  if (awaited_formulas_.empty() || compiling_awaited_) return;
  compiling_awaited_ = true;
  // A copy is walked because SetFormulaCode erases the entry from awaited_formulas_. Texts that
  // still lack a name stay there for the next attempt.
  const std::map<ChannelID, std::string> awaited = awaited_formulas_;
  for (const auto& [id, text] : awaited) {
    FormulaCode code;
    if (engine_.Compile(text, &code)) {
      (void)SetFormulaCode(id, code, false);  // ends the wait
    } else if (engine_.LastError().code != kFormulaUnknownName) {
      awaited_formulas_.erase(id);
    }
  }
  compiling_awaited_ = false;
}

// Derives whether clients may write the channel: no code or a lone number is writable, other code
// only if it refers to its own channel. A formula that reads itself and another channel is both
// writable and marked as referring to others.
void CVChannelServer::RecomputeFlags(CVChannel& channel) {
  const std::span<const FormulaCell> cells = channel.code.Cells();
  channel.rosette = false;
  channel.refers_to_others = false;
  if (cells.empty()) {
    channel.writable = true;
    return;
  }
  if (cells.size() == 1 && cells[0].IsNumber()) {
    channel.writable = true;
    const double number = cells[0].NumberValue();
    CDataChannel* own = UpdateInput(channel.id, channel.name);
    const InputSample& latest = own->GetSample(0);
    // An unchanged constant adds no sample, so setting the same number again does not mark the
    // channels that read it.
    if (latest.value != number || latest.quality != kQualityGoodConstant) {
      own->AddSample(number, clock_.Now(), kQualityGoodConstant, true, &marked_);
    }
    return;
  }
  channel.writable = false;
  for (const FormulaCell& cell : cells) {
    if (IsRosetteCode(cell.code)) channel.rosette = true;
    if (IsReferenceCode(cell.code)) {
      if (cell.Channel() == channel.id) {
        channel.writable = true;
      } else {
        channel.refers_to_others = true;
      }
    }
  }
}

bool CVChannelServer::SetChannelTrips(ChannelID id, std::span<const TripSetting> trips) {
  MutexLock lock(core_.GlobalLock());
  CVChannel* channel = Find(id);
  if (channel == nullptr) return false;
  // Two given trips fill places 0 and 1 and switch off 2 and 3; entries beyond the last place are
  // ignored. A switched-off trip keeps its name, level, hysteresis and hold time.
  for (size_t i = 0; i < channel->trips.size(); ++i) {
    VChannelTrip& trip = channel->trips[i];
    if (i < trips.size()) {
      trip.type = trips[i].type;
      trip.name = trips[i].name;
      // Narrowed to float, so a level of 0.1 reads back as about 0.1000000015.
      trip.level = static_cast<float>(trips[i].level);
      trip.hysteresis = static_cast<float>(trips[i].hysteresis);
      trip.hold_time = trips[i].hold_time;
    } else {
      trip.type = kTripOff;
      trip.last_exceeded = 0;
    }
  }
  PublishTrips(*channel);
  return true;
}

// Sends each place with its index as the trip number, switched-off ones included. The hold time is
// not part of what the core receives.
void CVChannelServer::PublishTrips(const CVChannel& channel) {
  std::vector<VChannelTripDefinition> definitions;
  for (size_t i = 0; i < channel.trips.size(); ++i) {
    const VChannelTrip& trip = channel.trips[i];
    definitions.push_back(VChannelTripDefinition{channel.id, static_cast<int16_t>(i), trip.type,
                                                 trip.name.value_or(""), trip.level, trip.hysteresis});
  }
  core_.SetTripInformation(definitions);
}

bool CVChannelServer::GetChannelTrips(ChannelID id, size_t count,
                                      std::vector<TripSetting>* out) const {
  MutexLock lock(core_.GlobalLock());
  out->assign(count, TripSetting{});
  const CVChannel* channel = Find(id);
  if (channel == nullptr) return false;
  for (size_t i = 0; i < count && i < channel->trips.size(); ++i) {
    const VChannelTrip& trip = channel->trips[i];
    (*out)[i] = TripSetting{trip.type, trip.name, trip.level, trip.hysteresis, trip.hold_time};
  }
  return true;
}

std::vector<ChannelID> CVChannelServer::GetChannelIDs(size_t max_count) const {
  MutexLock lock(core_.GlobalLock());
  std::vector<ChannelID> ids;
  for (const auto& [id, channel] : channels_) {
    if (ids.size() >= max_count) break;
    ids.push_back(id);
  }
  return ids;
}

bool CVChannelServer::GetChannelInformation(ChannelID id, VChannelInformation* out) const {
  MutexLock lock(core_.GlobalLock());
  *out = VChannelInformation{};
  const CVChannel* c = Find(id);
  if (c == nullptr) return false;
  *out = VChannelInformation{c->name,        c->description, c->units,
                             c->exponent,    c->lower_limit, c->upper_limit,
                             c->digits,      c->post_comma_digits, c->Flags()};
  return true;
}

bool CVChannelServer::GetChannelFormula(ChannelID id, std::optional<std::string>* formula,
                                        int64_t* interval) const {
  MutexLock lock(core_.GlobalLock());
  formula->reset();
  *interval = 0;
  const CVChannel* channel = Find(id);
  if (channel == nullptr) return false;
  *interval = channel->interval;
  if (!channel->code.Empty()) {
    std::string text;
    // If printing fails the text stays missing, yet the interval is set and the method returns
    // true.
    if (engine_.FormatFormula(channel->code.Cells(), &text).ok()) *formula = std::move(text);
  }
  return true;
}

FormulaError CVChannelServer::CheckFormula(bool simplify, const std::string& channel_name,
                                           std::string* formula) {
  MutexLock lock(core_.GlobalLock());
  // The qualifier is needed, because the plain name would mean this method and not the free
  // function.
  return mv::CheckFormula(engine_, simplify, channel_name, formula);
}

InputSample CVChannelServer::GetChannelVTQ(ChannelID id) const {
  MutexLock lock(core_.GlobalLock());
  return GetInputSample(id, false);
}

bool CVChannelServer::SetOutput(ChannelID id, double value) {
  if (!std::isfinite(value)) return false;
  MutexLock lock(core_.GlobalLock());
  CVChannel* channel = Find(id);
  if (channel == nullptr || !channel->writable) return false;
  const std::span<const FormulaCell> cells = channel->code.Cells();
  // For a constant the code itself takes the value, or the printed formula would still show the
  // old number. Assigning it directly is enough: a lone number has no inputs to subscribe to, and
  // the flags stay the same.
  if (cells.size() == 1 && cells[0].IsNumber()) {
    const FormulaCell number = MakeNumberCell(value);
    FormulaCode code;
    if (SUCCEEDED(FormulaCode::Load(std::span(&number, 1), &code))) channel->code = code;
  }
  CDataChannel* own = UpdateInput(id, channel->name);
  const int marked = own->AddSample(value, clock_.Now(), kQualityGoodConstant, true, &marked_);
  // Read back from the record so that trips and result carry the same time as the stored sample.
  const FileTime time = own->GetSample(0).time;
  RunTrips(*channel, value, time);
  QueueResult(id, value, time, kQualityGoodConstant);
  channel->state = EvaluationState::kCalculated;
  // The state has left idle, so the channel joins the list kept for the next reset.
  touched_.push_back(channel);
  // Event-driven channels marked by the new sample are calculated before the call returns. The
  // written value itself is only queued here, not delivered.
  if (marked > 0) {
    EvaluateMarked();
    ResetStates();
  }
  return true;
}

}  // namespace mv
