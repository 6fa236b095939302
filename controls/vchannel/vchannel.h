#ifndef MV_CONTROLS_VCHANNEL_VCHANNEL_H_
#define MV_CONTROLS_VCHANNEL_VCHANNEL_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/language.h"
#include "controls/vchannel/rosette.h"
#include "controls/vchannel/vchannel_control.h"

namespace mv {

// Kinds of virtual channels the control keeps.
enum class VirtualChannelKind : int16_t { kFormula = 0, kRosette = 1 };

// One virtual channel as the control keeps it.
struct VirtualChannelSpec {
  int32_t id = 0;
  VirtualChannelKind kind = VirtualChannelKind::kFormula;
  std::string name;
  std::string description;
  std::string units = "-";
  int16_t exponent = 252;
  // The scale a display shows the channel on (the LED view shows a channel
  // only when lower < upper); 0 and 0 when none was given.
  double lower_limit = 0;
  double upper_limit = 0;
  std::string formula;                      // formula channels
  // Rosette outputs: the rosette (kind, material values, gauges A, B, C)
  // and which of its outputs (1..15) the channel gives. The outputs of one
  // kind on the same gauges form one rosette.
  RosetteParameters rosette;
  std::array<int32_t, 3> rosette_inputs{};
  int16_t rosette_output = 0;
  double interval_ms = 1000;
  bool writable = false;
  std::array<VirtualTrip, 4> trips{};
};

// Where the control hands its channels so that they are calculated: the
// virtual-channel server (IVChannels) when it is there. Without one the
// control keeps its channels to itself and they have no values.
class VirtualChannelSink {
 public:
  virtual ~VirtualChannelSink() = default;
  // The top 8 bits of the identifiers the server gives out.
  virtual int32_t SourcePart() = 0;
  // Defines or redefines `channel`. A channel the server does not hold yet
  // (id 0, or an identifier it does not know) gets a new identifier from it,
  // written into channel->id. False when the server refused it.
  virtual bool DefineChannel(VirtualChannelSpec* channel) = 0;
  // Defines the whole set of the control's channels at once, replacing what
  // the server held for it; channels keep their identifiers where the server
  // can give them (those of its own range), so records naming them still
  // match after a reload. By default one DefineChannel each.
  virtual void DefineAllChannels(std::vector<VirtualChannelSpec>* channels) {
    for (VirtualChannelSpec& channel : *channels) (void)DefineChannel(&channel);
  }
  // Defines one rosette in one request: the server makes, updates or
  // removes its output channels. *outputs receives (output number,
  // identifier) of every output channel it holds for the rosette afterwards.
  // False when there is no such server or it refused.
  virtual bool DefineRosette(const RosetteDefinition& /*rosette*/,
                             std::vector<std::pair<int16_t, int32_t>>* /*outputs*/) {
    return false;
  }
  // The channels that can be gauges of a rosette (strain channels, "m/m"),
  // in ascending identifier order.
  virtual std::vector<RosetteGauge> PossibleRosetteInputs() { return {}; }
  virtual void RemoveChannel(int32_t id) = 0;
  virtual bool LatestValue(int32_t id, VirtualValue* value) = 0;
  virtual bool SetOutput(int32_t id, double value) = 0;
};

// The stand-in of the maker's virtual-channel control: keeps the main
// program's virtual channels (formula channels and rosettes) with their
// trips, hands out their identifiers, saves and restores them as one byte
// array, and raises its change handler after every change. The formula of
// a formula channel is checked before it is kept. User-interface thread
// only.
class VChannel final : public VChannelControl {
 public:
  // Identifiers are `source_part` (top 8 bits) + 1, 2, ...
  explicit VChannel(int32_t source_part = kDefaultSourcePart);

  static constexpr int32_t kDefaultSourcePart = 0x07000000;

  // How formulas name the channels of the whole program: the identifier of
  // a name (-1 when none) and the name of an identifier. Unset, formulas
  // can refer to the control's own channels only.
  using NameToId = std::function<int32_t(std::string_view name)>;
  using IdToName = std::function<std::optional<std::string>(int32_t id)>;
  void SetChannelNames(NameToId name_to_id, IdToName id_to_name);

  // Hands every channel to `sink` from now on (null: keep them here); the
  // channels it holds are defined there at once and take the identifiers
  // the server gives them, and so do new ones. Not owned.
  void SetSink(VirtualChannelSink* sink);
  // Sets the top 8 bits of new identifiers (the source of the calculating
  // server); existing channels keep theirs.
  void SetSourcePart(int32_t source_part) { source_part_ = source_part; }
  // The program's interface language (9, 7, 19, 12): the type texts come
  // from the installed string table in it. English until set.
  void SetLanguage(int32_t language_id) { language_id_ = language_id; }

  // Adds a formula channel; false with *error (nothing added) when the
  // formula does not compile. *id receives the new identifier.
  bool AddFormula(const std::string& name, const std::string& formula, int32_t* id,
                  std::string* error);
  // Defines a rosette: `rosette` names every output it is to have, so the
  // outputs of the same kind on the same gauges that it does not name are
  // removed. With a sink the server builds them in one request and numbers
  // them. *ids receives the output channels' identifiers in output order.
  // False with *error (nothing changed) when the definition is not sound or
  // the server refused it.
  bool SetRosette(const RosetteDefinition& rosette, std::vector<int32_t>* ids, std::string* error);
  // Adds output `output` (1..15), named `name`, to the rosette of default
  // material values of `inputs`' kind (rectangular with three gauges, tee
  // with gauge C 0); the rosette keeps its other outputs.
  bool AddRosette(const std::string& name, const std::array<int32_t, 3>& inputs, int16_t output,
                  int32_t* id, std::string* error);
  // The rosette dialog of Add Rosette Channel: edits a proposed definition
  // (gauges from the server's strain channels), true when accepted. Unset,
  // the proposal is taken as it is when it has its gauges.
  using RosetteDialog = std::function<bool(RosetteDefinition* rosette,
                                           const std::vector<RosetteGauge>& possible_gauges)>;
  void SetRosetteDialog(RosetteDialog dialog) { rosette_dialog_ = std::move(dialog); }
  // The configuration window of Show Configuration; unset, it shows nothing.
  using ConfigurationDialog = std::function<void(VChannel& control)>;
  void SetConfigurationDialog(ConfigurationDialog dialog) {
    configuration_dialog_ = std::move(dialog);
  }
  // Whether `formula` compiles as the formula of the channel named `name`
  // (nothing changes); false with *error as SetFormula reports it.
  bool CheckFormulaText(const std::string& name, const std::string& formula,
                        std::string* error) const {
    std::string text = formula;
    return CheckFormula(name, &text, error);
  }
  // Replaces the formula of `id`; false with *error when it does not compile.
  bool SetFormula(int32_t id, const std::string& formula, std::string* error);
  void SetUnits(int32_t id, const std::string& units);
  void SetExponent(int32_t id, int16_t exponent);
  // Sets the scale of a channel; false (nothing changes) for an unknown
  // channel or a limit that is not a finite number.
  bool SetLimits(int32_t id, double lower, double upper);
  void SetTrip(int32_t id, int index, const VirtualTrip& trip);
  // The channels in list order.
  const std::vector<VirtualChannelSpec>& Channels() const { return channels_; }

  // VChannelControl
  int16_t ChannelIndex(int32_t id) const override;
  int32_t ChannelCount() const override { return static_cast<int32_t>(channels_.size()); }
  int32_t ChannelId(int32_t position) const override;
  std::string Name(int32_t position) const override;
  void SetName(int32_t position, const std::string& name) override;
  std::string Description(int32_t position) const override;
  void SetDescription(int32_t position, const std::string& text) override;
  int16_t Exponent(int32_t position) const override;
  std::string Units(int32_t position) const override;
  // "Rosette", "Output" (a writable formula channel) or "Formula".
  std::string TypeText(int32_t position) const override;
  std::string Formula(int32_t id) const override;
  double Interval(int32_t id) const override;
  void SetInterval(int32_t id, double interval_ms) override;
  bool QueryValue(int32_t id, VirtualValue* value) const override;
  std::vector<VirtualTrip> QueryTrips(int32_t id) const override;
  int32_t SourcePart() const override { return source_part_; }
  void DeleteChannels(std::span<const int32_t> ids) override;
  void Clear() override;
  std::vector<uint8_t> SaveSettings() const override;
  [[nodiscard]] HRESULT RestoreSettings(std::span<const uint8_t> bytes) override;
  void ShowConfiguration() override {
    if (configuration_dialog_) configuration_dialog_(*this);
  }
  void SetCurrentChannel(int32_t id) override { current_channel_ = id; }
  int32_t CurrentChannel() const { return current_channel_; }
  bool IsWritable(int32_t position) const override;
  bool SetOutput(int32_t id, double value) override;
  void AddFormulaChannel() override;
  void AddRosetteChannel() override;
  bool HasPropertyWindowOpen() const override { return false; }
  bool IsMeasuring(int32_t position) const override;
  void SetChangeHandler(std::function<void()> handler) override {
    change_handler_ = std::move(handler);
  }

 private:
  VirtualChannelSpec* Find(int32_t id);
  const VirtualChannelSpec* Find(int32_t id) const;
  const VirtualChannelSpec* At(int32_t position) const;
  VirtualChannelSpec* At(int32_t position);
  int32_t NextId() const;
  std::string NextName(const std::string& stem) const;
  void Changed(VirtualChannelSpec* channel);
  // Keeps a new channel: from the server's numbering when there is a sink,
  // else the next own identifier. False with *error when refused.
  bool Keep(VirtualChannelSpec channel, int32_t* id, std::string* error);

  bool CheckFormula(const std::string& name, std::string* formula, std::string* error) const;
  // The channels of the rosette of `type` on `gauges`.
  std::vector<VirtualChannelSpec*> RosetteGroup(int16_t type, const std::array<int32_t, 3>& gauges);
  std::string NextRosetteStem() const;

  int32_t source_part_;
  int32_t language_id_ = kLanguageEnglish;
  NameToId name_to_id_;
  IdToName id_to_name_;
  std::vector<VirtualChannelSpec> channels_;
  int32_t current_channel_ = 0;
  VirtualChannelSink* sink_ = nullptr;
  std::function<void()> change_handler_;
  RosetteDialog rosette_dialog_;
  ConfigurationDialog configuration_dialog_;
};

}  // namespace mv

#endif  // MV_CONTROLS_VCHANNEL_VCHANNEL_H_
