/*
 * Keeps the list of virtual channels and passes changes to an optional sink, the virtual-channel
 * server. With a sink, new channels get their identifiers from it and are listed only once it
 * accepts them; without one the control numbers them itself. Most edits go through a setter that
 * changes the list entry and then calls Changed, which informs the sink and the change handler.
 * Formulas are compiled before they are stored, and a rosette is set as a whole, its channels
 * being found again by type and gauges. Some methods take a channel's identifier and others its
 * position, which counts from 1.
 */
#include "controls/vchannel/vchannel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "common/language_files.h"
#include "common/string_table.h"
#include "platform/clock.h"
#include "platform/property_bag.h"
#include "server/vchannels/formula/formula_check.h"
#include "server/vchannels/formula/formula_engine.h"
#include "server/vchannels/formula/formula_lookups.h"

namespace mv {
namespace {

// AddFormula and SetRosette hold to this limit, which also keeps every position within the int16_t
// of ChannelIndex.
constexpr int32_t kMaxChannels = 4096;

// String ids of the type texts lists show.
constexpr int kFormulaTypeText = 1491;
constexpr int kOutputTypeText = 1492;
constexpr int kRosetteTypeText = 1493;

// The text of `id` in the language of `language_id` from the installed
// table; the English text when the table lacks it.
std::string TableText(int id, int32_t language_id, const char* english) {
  // Tries the language's own entry first, then the one without an offset, then the built-in text.
  std::optional<std::string_view> text = LoadResString(id + LanguageOffset(language_id));
  if (!text) text = LoadResString(id);
  return text ? std::string(*text) : std::string(english);
}

// Channel names for the formula check: the program's names first, then the
// control's own channels.
class NameLookups final : public FormulaLookups {
 public:
  // Keeps references only, so an object must not outlive the channel list and the callbacks it was
  // built from. The methods below create one for a single call.
  NameLookups(const std::vector<VirtualChannelSpec>& own, const VChannel::NameToId& name_to_id,
              const VChannel::IdToName& id_to_name)
      : own_(own), name_to_id_(name_to_id), id_to_name_(id_to_name) {}

  ChannelID FindInputByName(std::string_view name) const override {
    if (name.empty()) return kNoChannel;
    if (name_to_id_) {
      const int32_t id = name_to_id_(name);
      // -1 is the program's answer for an unknown name; the search then goes on with the control's
      // own channels.
      if (id != -1) return static_cast<ChannelID>(id);
    }
    for (const VirtualChannelSpec& channel : own_) {
      if (channel.name == name) return static_cast<ChannelID>(channel.id);
    }
    return kNoChannel;
  }
  // Looks in the opposite order to FindInputByName: an own channel's name comes from the list, and
  // the program is asked only about other identifiers.
  std::optional<std::string> GetInputName(ChannelID id) const override {
    for (const VirtualChannelSpec& channel : own_) {
      if (static_cast<ChannelID>(channel.id) == id) return channel.name;
    }
    if (id_to_name_) return id_to_name_(static_cast<int32_t>(id));
    return std::nullopt;
  }
  // The lookups serve to check and write formulas, not to calculate them, so a default sample is
  // enough.
  InputSample GetInputSample(ChannelID, bool) const override { return InputSample(); }
  bool IsVirtualChannel(ChannelID id) const override {
    return std::any_of(own_.begin(), own_.end(), [id](const VirtualChannelSpec& c) {
      return static_cast<ChannelID>(c.id) == id;
    });
  }

 private:
  const std::vector<VirtualChannelSpec>& own_;
  const VChannel::NameToId& name_to_id_;
  const VChannel::IdToName& id_to_name_;
};

// A channel name as a formula writes it: as it is when it is a plain name,
// else in double quotes.
std::string FormulaName(const std::string& name) {
  // The classification functions need an unsigned char; a negative char, as in UTF-8 text, would
  // be undefined behaviour.
  const auto plain_first = [](unsigned char c) { return std::isalpha(c) || c == '_' || c == '#'; };
  const auto plain = [&](unsigned char c) { return plain_first(c) || std::isdigit(c) || c == '.'; };
  // A digit or a dot may follow but not lead: Rosette1_eps1 stays as it is, while "1st" and "Gauge
  // 1" get quotes.
  if (!name.empty() && plain_first(static_cast<unsigned char>(name[0])) &&
      std::all_of(name.begin(), name.end(), [&](char c) { return plain(static_cast<unsigned char>(c)); })) {
    return name;
  }
  return "\"" + name + "\"";
}

}  // namespace

VChannel::VChannel(int32_t source_part) : source_part_(source_part) {}

void VChannel::SetChannelNames(NameToId name_to_id, IdToName id_to_name) {
  name_to_id_ = std::move(name_to_id);
  id_to_name_ = std::move(id_to_name);
}

// Null detaches the sink and leaves the channels as they are. A new sink receives the whole list
// at once, so channels made before it was attached reach the server too.
void VChannel::SetSink(VirtualChannelSink* sink) {
  sink_ = sink;
  if (sink_ == nullptr) return;
  // 0 means that the sink names no source part, and the present one stays in use.
  if (const int32_t part = sink_->SourcePart(); part != 0) source_part_ = part;
  sink_->DefineAllChannels(&channels_);
  if (change_handler_) change_handler_();
}

// The formula is passed by pointer and the check may rewrite it, so callers hand in a copy and
// store that copy only on success.
bool VChannel::CheckFormula(const std::string& name, std::string* formula,
                            std::string* error) const {
  NameLookups lookups(channels_, name_to_id_, id_to_name_);
  CFormulaEngine engine(SystemClock::Instance());
  engine.SetLookups(&lookups);
  // The qualifier is needed because the member of the same name hides the free function.
  const FormulaError result = mv::CheckFormula(engine, false, name, formula);
  engine.SetLookups(nullptr);
  if (result.ok()) return true;
  if (error != nullptr) {
    *error = "Formula error " + std::to_string(result.code) + " at " + std::to_string(result.start);
  }
  return false;
}

// The pointer leads into the vector, so adding or erasing a channel can make it invalid.
VirtualChannelSpec* VChannel::Find(int32_t id) {
  for (VirtualChannelSpec& channel : channels_) {
    if (channel.id == id) return &channel;
  }
  return nullptr;
}

const VirtualChannelSpec* VChannel::Find(int32_t id) const {
  // Casting const away is sound here because the other overload only reads the list.
  return const_cast<VChannel*>(this)->Find(id);
}

VirtualChannelSpec* VChannel::At(int32_t position) {
  if (position < 1 || position > ChannelCount()) return nullptr;
  return &channels_[static_cast<size_t>(position - 1)];
}

const VirtualChannelSpec* VChannel::At(int32_t position) const {
  return const_cast<VChannel*>(this)->At(position);
}

// The top byte comes from the source part and the lower 24 bits are one more than the highest
// number in use under it. With prefix 0x02000000 and channels 0x02000001 and 0x02000005 the result
// is 0x02000006; gaps are not filled, and an empty list starts at 1.
int32_t VChannel::NextId() const {
  const auto prefix = static_cast<uint32_t>(source_part_) & 0xFF000000u;
  uint32_t number = 1;
  for (const VirtualChannelSpec& channel : channels_) {
    if ((static_cast<uint32_t>(channel.id) & 0xFF000000u) != prefix) continue;
    number = std::max(number, (static_cast<uint32_t>(channel.id) & 0x00FFFFFFu) + 1);
  }
  return static_cast<int32_t>(prefix | (number & 0x00FFFFFFu));
}

// Takes the lowest free number: with VChannel1 and VChannel3 in the list, the stem "VChannel"
// gives VChannel2.
std::string VChannel::NextName(const std::string& stem) const {
  for (int n = 1;; ++n) {
    std::string name = stem + std::to_string(n);
    if (std::none_of(channels_.begin(), channels_.end(),
                     [&name](const VirtualChannelSpec& c) { return c.name == name; })) {
      return name;
    }
  }
}

// Every setter ends here after it has changed the entry. The sink's answer is not used, so the
// list keeps the change and the handler runs either way.
void VChannel::Changed(VirtualChannelSpec* channel) {
  if (sink_ != nullptr && channel != nullptr) (void)sink_->DefineChannel(channel);
  if (change_handler_) change_handler_();
}

bool VChannel::Keep(VirtualChannelSpec channel, int32_t* id, std::string* error) {
  // With a sink, 0 asks it to fill in an identifier; if it is still 0 afterwards, the channel
  // counts as refused.
  channel.id = sink_ != nullptr ? 0 : NextId();
  if (sink_ != nullptr && (!sink_->DefineChannel(&channel) || channel.id == 0)) {
    if (error != nullptr) *error = "The virtual-channel server refused the channel";
    return false;
  }
  // Comes after the sink's consent, so a refused channel never enters the list. The identifier is
  // read from the stored entry because the local one has been moved from.
  channels_.push_back(std::move(channel));
  if (id != nullptr) *id = channels_.back().id;
  if (change_handler_) change_handler_();
  return true;
}

bool VChannel::AddFormula(const std::string& name, const std::string& formula, int32_t* id,
                          std::string* error) {
  if (ChannelCount() >= kMaxChannels) {
    if (error != nullptr) *error = "Too many virtual channels";
    return false;
  }
  std::string text = formula;
  // The check comes before a default name is chosen, so a faulty formula changes nothing.
  if (!CheckFormula(name, &text, error)) return false;
  VirtualChannelSpec channel;
  channel.name = name.empty() ? NextName("VChannel") : name;
  channel.formula = text;
  return Keep(std::move(channel), id, error);
}

// A rosette has no record of its own: its channels are those with the same type and the same
// gauges in the same order. Gauge C is not compared for a tee. The pointers hold only until the
// list changes.
std::vector<VirtualChannelSpec*> VChannel::RosetteGroup(int16_t type,
                                                       const std::array<int32_t, 3>& gauges) {
  std::vector<VirtualChannelSpec*> group;
  for (VirtualChannelSpec& channel : channels_) {
    if (channel.kind != VirtualChannelKind::kRosette || channel.rosette.type != type) continue;
    if (channel.rosette_inputs[0] != gauges[0] || channel.rosette_inputs[1] != gauges[1]) continue;
    if (type != kRosetteTee && channel.rosette_inputs[2] != gauges[2]) continue;
    group.push_back(&channel);
  }
  return group;
}

// Creates a rosette or redefines the one with the same type and gauges. Everything that can be
// refused is settled first, and only then is the list changed: outputs no longer wanted are
// removed, and the others are updated or added.
bool VChannel::SetRosette(const RosetteDefinition& definition, std::vector<int32_t>* ids,
                          std::string* error) {
  if (!CheckRosette(definition, error)) return false;
  const auto wanted = std::count_if(definition.names.begin(), definition.names.end(),
                                    [](const std::string& name) { return !name.empty(); });
  if (ChannelCount() + wanted > kMaxChannels) {
    if (error != nullptr) *error = "Too many virtual channels";
    return false;
  }
  RosetteDefinition rosette = definition;
  // The stored gauges of a tee then have 0 for C, whatever the caller passed.
  if (rosette.parameters.type == kRosetteTee) rosette.gauges[2] = 0;
  // Output number -> identifier, from the server or from the own numbering.
  std::vector<std::pair<int16_t, int32_t>> outputs;
  if (sink_ != nullptr) {
    if (!sink_->DefineRosette(rosette, &outputs)) {
      if (error != nullptr) *error = "The virtual-channel server refused the rosette";
      return false;
    }
  } else {
    std::vector<VirtualChannelSpec*> group = RosetteGroup(rosette.parameters.type, rosette.gauges);
    // An output that exists keeps its identifier, so references to it stay good. New ones count up
    // from here, because NextId would repeat itself until the channels are in the list. If eps1 is
    // the highest with number 5, adding eps2 and phi gives 6 and 7.
    int32_t next = NextId();
    for (int16_t k = 1; k <= kRosetteOutputCount; ++k) {
      if (rosette.names[k - 1].empty()) continue;
      int32_t id = 0;
      for (const VirtualChannelSpec* channel : group) {
        if (channel->rosette_output == k) id = channel->id;
      }
      if (id == 0) id = next++;
      outputs.emplace_back(k, id);
    }
  }
  // The rosette's channels become the outputs it has now, each in its place
  // in the list; new ones go to the end in output order.
  const std::vector<VirtualChannelSpec*> group =
      RosetteGroup(rosette.parameters.type, rosette.gauges);
  // Identifiers are collected rather than pointers, because erasing moves the elements that the
  // group points to.
  std::vector<int32_t> dropped;
  for (const VirtualChannelSpec* channel : group) {
    const bool kept = std::any_of(outputs.begin(), outputs.end(), [channel](const auto& o) {
      return o.second == channel->id;
    });
    if (!kept) dropped.push_back(channel->id);
  }
  std::erase_if(channels_, [&dropped](const VirtualChannelSpec& c) {
    return std::find(dropped.begin(), dropped.end(), c.id) != dropped.end();
  });
  if (ids != nullptr) ids->clear();
  for (const auto& [k, id] : outputs) {
    // Guards the array access and passes over outputs the definition did not name, since the list
    // may come from the sink.
    if (k < 1 || k > kRosetteOutputCount || rosette.names[k - 1].empty()) continue;
    // Looked up afresh in each round, as emplace_back may have moved the whole list.
    VirtualChannelSpec* channel = Find(id);
    if (channel == nullptr) {
      channels_.emplace_back();
      channel = &channels_.back();
      channel->id = id;
    }
    const RosetteOutputInfo& info = RosetteOutput(k);
    // Limits and trips are not set here, so a channel that already existed keeps its own.
    channel->kind = VirtualChannelKind::kRosette;
    channel->name = rosette.names[k - 1];
    channel->description = rosette.descriptions[k - 1];
    channel->units = info.units;
    channel->exponent = info.exponent;
    channel->formula.clear();
    channel->rosette = rosette.parameters;
    channel->rosette_inputs = rosette.gauges;
    channel->rosette_output = k;
    channel->interval_ms = 0;  // calculated on every new gauge value
    channel->writable = false;
    if (ids != nullptr) ids->push_back(id);
  }
  // The sink got the rosette as a whole above, so the channels are not sent one by one, and the
  // handler runs once for all of them.
  if (change_handler_) change_handler_();
  return true;
}

// Adds one output to a rosette, or starts one. The type follows from gauge C alone: 0 makes a tee,
// anything else a rectangular rosette.
bool VChannel::AddRosette(const std::string& name, const std::array<int32_t, 3>& inputs,
                          int16_t output, int32_t* id, std::string* error) {
  RosetteDefinition rosette;
  rosette.parameters.type = inputs[2] == 0 ? kRosetteTee : kRosetteRectangular;
  rosette.gauges = inputs;
  // SetRosette removes outputs that the definition leaves out, so those already there have to be
  // carried over, along with their material values.
  for (const VirtualChannelSpec* channel : RosetteGroup(rosette.parameters.type, inputs)) {
    rosette.parameters = channel->rosette;
    rosette.names[channel->rosette_output - 1] = channel->name;
    rosette.descriptions[channel->rosette_output - 1] = channel->description;
  }
  // Must come before output - 1 is used as an index.
  if (output < 1 || output > kRosetteOutputCount) {
    if (error != nullptr) *error = "Invalid rosette output";
    return false;
  }
  rosette.names[output - 1] = name.empty() ? NextRosetteStem() + "_" + RosetteOutput(output).suffix
                                           : name;
  rosette.descriptions[output - 1] = RosetteOutput(output).description;
  std::vector<int32_t> ids;
  if (!SetRosette(rosette, &ids, error)) return false;
  // The new channel is found by its output number, since ids also holds the outputs that were
  // carried over.
  for (const VirtualChannelSpec& channel : channels_) {
    if (channel.kind == VirtualChannelKind::kRosette && channel.rosette_output == output &&
        std::find(ids.begin(), ids.end(), channel.id) != ids.end() && id != nullptr) {
      *id = channel.id;
    }
  }
  return true;
}

std::string VChannel::NextRosetteStem() const {
  for (int n = 1;; ++n) {
    const std::string stem = "Rosette" + std::to_string(n);
    if (std::none_of(channels_.begin(), channels_.end(), [&stem](const VirtualChannelSpec& c) {
          // The underscore keeps the numbers apart: "Rosette1_phi" takes the stem Rosette1, but
          // "Rosette10_phi" does not.
          return c.name == stem || c.name.rfind(stem + "_", 0) == 0;
        })) {
      return stem;
    }
  }
}

bool VChannel::SetFormula(int32_t id, const std::string& formula, std::string* error) {
  VirtualChannelSpec* channel = Find(id);
  // A rosette's formula is derived from its parameters, so such a channel is refused just like an
  // unknown identifier.
  if (channel == nullptr || channel->kind != VirtualChannelKind::kFormula) {
    if (error != nullptr) *error = "No formula channel " + std::to_string(id);
    return false;
  }
  std::string text = formula;
  if (!CheckFormula(channel->name, &text, error)) return false;
  channel->formula = text;
  Changed(channel);
  return true;
}

void VChannel::SetUnits(int32_t id, const std::string& units) {
  // An unknown identifier is ignored, and then neither the sink nor the handler is called.
  if (VirtualChannelSpec* channel = Find(id)) {
    channel->units = units;
    Changed(channel);
  }
}

void VChannel::SetExponent(int32_t id, int16_t exponent) {
  if (VirtualChannelSpec* channel = Find(id)) {
    channel->exponent = exponent;
    Changed(channel);
  }
}

bool VChannel::SetLimits(int32_t id, double lower, double upper) {
  VirtualChannelSpec* channel = Find(id);
  // Both values are tested before either is stored, so a refusal never leaves half a change.
  if (channel == nullptr || !std::isfinite(lower) || !std::isfinite(upper)) return false;
  channel->lower_limit = lower;
  channel->upper_limit = upper;
  Changed(channel);
  return true;
}

void VChannel::SetTrip(int32_t id, int index, const VirtualTrip& trip) {
  VirtualChannelSpec* channel = Find(id);
  // A channel has four trips, numbered 0 to 3 here, unlike channel positions.
  if (channel == nullptr || index < 0 || index >= 4) return;
  channel->trips[static_cast<size_t>(index)] = trip;
  Changed(channel);
}

// The reverse of ChannelId: gives the position counted from 1, or -1 for an unknown identifier.
int16_t VChannel::ChannelIndex(int32_t id) const {
  for (size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i].id == id) return static_cast<int16_t>(i + 1);
  }
  return -1;
}

int32_t VChannel::ChannelId(int32_t position) const {
  const VirtualChannelSpec* channel = At(position);
  // 0 stands for no channel, as it does in Keep.
  return channel != nullptr ? channel->id : 0;
}

std::string VChannel::Name(int32_t position) const {
  const VirtualChannelSpec* channel = At(position);
  return channel != nullptr ? channel->name : std::string();
}

// Takes a position, whereas SetUnits and SetFormula take an identifier.
void VChannel::SetName(int32_t position, const std::string& name) {
  if (VirtualChannelSpec* channel = At(position)) {
    channel->name = name;
    Changed(channel);
  }
}

std::string VChannel::Description(int32_t position) const {
  const VirtualChannelSpec* channel = At(position);
  return channel != nullptr ? channel->description : std::string();
}

void VChannel::SetDescription(int32_t position, const std::string& text) {
  if (VirtualChannelSpec* channel = At(position)) {
    channel->description = text;
    Changed(channel);
  }
}

int16_t VChannel::Exponent(int32_t position) const {
  const VirtualChannelSpec* channel = At(position);
  return channel != nullptr ? channel->exponent : 0;
}

std::string VChannel::Units(int32_t position) const {
  const VirtualChannelSpec* channel = At(position);
  return channel != nullptr ? channel->units : std::string();
}

std::string VChannel::TypeText(int32_t position) const {
  const VirtualChannelSpec* channel = At(position);
  if (channel == nullptr) return "";
  // Tested first, because a rosette's channels are set as not writable and would otherwise show as
  // formulas.
  if (channel->kind == VirtualChannelKind::kRosette) {
    return TableText(kRosetteTypeText, language_id_, "Rosette");
  }
  return channel->writable ? TableText(kOutputTypeText, language_id_, "Output")
                           : TableText(kFormulaTypeText, language_id_, "Formula");
}

// A rosette's channel stores no formula text, so its call is written from the parameters each
// time, for example ros_rect(7, 0.3, 0.3, 2, 210000, A, B, C).
std::string VChannel::Formula(int32_t id) const {
  const VirtualChannelSpec* channel = Find(id);
  if (channel == nullptr) return std::string();
  if (channel->kind != VirtualChannelKind::kRosette) return channel->formula;
  // The rosette call the server calculates, its gauges by name.
  NameLookups lookups(channels_, name_to_id_, id_to_name_);
  const RosetteParameters& p = channel->rosette;
  static constexpr const char* kFunctions[] = {"ros_tee", "ros_delta", "ros_rect"};
  std::ostringstream text;
  // The clamp keeps the index inside the three function names even if the stored type is out of
  // range.
  text << kFunctions[std::clamp<int>(p.type, kRosetteTee, kRosetteRectangular)] << "("
       << channel->rosette_output << ", " << p.poisson_spec << ", " << p.poisson_ref << ", " << p.kt
       << ", " << p.modulus;
  const int gauges = p.type == kRosetteTee ? 2 : 3;
  for (int i = 0; i < gauges; ++i) {
    const int32_t gauge = channel->rosette_inputs[static_cast<size_t>(i)];
    const std::optional<std::string> name = lookups.GetInputName(static_cast<ChannelID>(gauge));
    // A gauge whose name cannot be found appears as its identifier.
    text << ", " << (name ? FormulaName(*name) : std::to_string(gauge));
  }
  text << ")";
  return text.str();
}

double VChannel::Interval(int32_t id) const {
  const VirtualChannelSpec* channel = Find(id);
  return channel != nullptr ? channel->interval_ms : 0;
}

void VChannel::SetInterval(int32_t id, double interval_ms) {
  if (VirtualChannelSpec* channel = Find(id)) {
    channel->interval_ms = interval_ms;
    Changed(channel);
  }
}

bool VChannel::QueryValue(int32_t id, VirtualValue* value) const {
  // The sink is asked only about channels in this control's own list.
  if (sink_ == nullptr || Find(id) == nullptr) return false;
  return sink_->LatestValue(id, value);
}

std::vector<VirtualTrip> VChannel::QueryTrips(int32_t id) const {
  const VirtualChannelSpec* channel = Find(id);
  // An unknown channel gives four default trips, so the result has four entries either way.
  if (channel == nullptr) return std::vector<VirtualTrip>(4);
  return std::vector<VirtualTrip>(channel->trips.begin(), channel->trips.end());
}

// Unknown identifiers are passed over, and so is a repeated one, whose channel is gone by then.
// The handler runs once at the end, and only if something was removed.
void VChannel::DeleteChannels(std::span<const int32_t> ids) {
  bool any = false;
  for (const int32_t id : ids) {
    const auto it = std::find_if(channels_.begin(), channels_.end(),
                                 [id](const VirtualChannelSpec& c) { return c.id == id; });
    if (it == channels_.end()) continue;
    channels_.erase(it);
    if (sink_ != nullptr) sink_->RemoveChannel(id);
    any = true;
  }
  if (any && change_handler_) change_handler_();
}

void VChannel::Clear() {
  if (channels_.empty()) return;
  std::vector<int32_t> ids;
  // The identifiers are copied first because DeleteChannels erases from the list while it goes
  // through them.
  for (const VirtualChannelSpec& channel : channels_) ids.push_back(channel.id);
  DeleteChannels(ids);
}

bool VChannel::IsWritable(int32_t position) const {
  const VirtualChannelSpec* channel = At(position);
  return channel != nullptr && channel->writable;
}

bool VChannel::SetOutput(int32_t id, double value) {
  const VirtualChannelSpec* channel = Find(id);
  // Only a writable channel takes a value, and the value goes straight to the sink; nothing is
  // kept here.
  if (channel == nullptr || !channel->writable || sink_ == nullptr) return false;
  return sink_->SetOutput(id, value);
}

void VChannel::AddFormulaChannel() {
  int32_t id = 0;
  (void)AddFormula("", "0", &id, nullptr);
  // If the channel could not be added, id is still 0 and no channel is current.
  current_channel_ = id;
}

void VChannel::AddRosetteChannel() {
  // The proposal: a rectangular rosette on the first three strain channels
  // the server knows that are no rosette outputs themselves.
  const std::vector<RosetteGauge> possible =
      sink_ != nullptr ? sink_->PossibleRosetteInputs() : std::vector<RosetteGauge>();
  std::array<int32_t, 3> gauges{};
  // With fewer than three candidates the remaining gauges stay 0, for the user to choose in the
  // dialog; without that choice SetRosette refuses the rosette.
  for (size_t i = 0; i < gauges.size() && i < possible.size(); ++i) gauges[i] = possible[i].id;
  RosetteDefinition rosette = DefaultRosette(kRosetteRectangular, gauges, NextRosetteStem());
  // Without a dialog the proposal is used as it is; a dialog that returns false ends the command
  // with nothing changed.
  if (rosette_dialog_ && !rosette_dialog_(&rosette, possible)) return;
  std::vector<int32_t> ids;
  if (!SetRosette(rosette, &ids, nullptr) || ids.empty()) return;
  // Reached only if at least one channel was set, so front() is valid; a failure leaves the
  // current channel as it was.
  current_channel_ = ids.front();
}

bool VChannel::IsMeasuring(int32_t position) const {
  const VirtualChannelSpec* channel = At(position);
  // An interval of 0 counts as not measuring, and so does a position outside the list.
  return channel != nullptr && channel->interval_ms > 0;
}

}  // namespace mv
