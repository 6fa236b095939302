#ifndef MV_APP_DEVICES_LOGGER_CARD_PARAMETER_MODEL_H_
#define MV_APP_DEVICES_LOGGER_CARD_PARAMETER_MODEL_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/core/control_client.h"
#include "platform/hresult.h"

namespace mv {

// How a parameter's value is held.
enum class ParameterKind {
  kNumber,     // "F": a single-precision property
  kCode,       // "I": a 16-bit code property, written rounded half to even
  kText,       // "s": a text property, shown only
  kFixedText,  // "s": a text the channel always shows (no property)
};

// One parameter of a card channel: its id, the parameter group it is shown
// in, the control property holding it, its kind and its description string
// (the format clsSettParameter::AssignData reads).
struct CardParameter {
  int32_t id;
  int32_t group;
  DispId dispid;  // unused for kFixedText
  ParameterKind kind;
  std::string_view description;
  std::string_view fixed_text = {};
};

// The parameters of one card channel class as the parameter grid edits
// them: the groups, the descriptions in their order, reading every value
// and writing some of them. The values live in the card control; the model
// reads and writes them through the control it is given. Tables are
// static; a model is immutable and shared by every channel of its class.
// doc/card_channels.md describes how the grid uses it.
class CardParameterModel {
 public:
  CardParameterModel(std::span<const int32_t> groups, std::span<const CardParameter> parameters,
                     DispId begin_batch, DispId end_batch)
      : groups_(groups), parameters_(parameters), begin_batch_(begin_batch),
        end_batch_(end_batch) {}

  std::span<const int32_t> groups() const { return groups_; }
  std::span<const CardParameter> parameters() const { return parameters_; }
  // The parameter of `id`, or null.
  const CardParameter* Find(int32_t id) const;

  // *ids = the group ids in order; returns their number.
  int32_t GetGroupDescriptions(std::vector<int32_t>* ids) const;
  // *descriptions = the description strings in order; returns their number.
  int32_t GetParameterDescriptions(std::vector<std::string>* descriptions) const;
  // Fills the three arrays, one position per parameter in order: the id; the
  // present value of a number or code (its text ""); the text of a text
  // parameter (its value 0). *count = the number of parameters. The first
  // failing control read is returned; the arrays are then incomplete.
  [[nodiscard]] HRESULT GetParameters(ControlClient& control, std::vector<int32_t>* ids,
                                      std::vector<float>* values, std::vector<std::string>* texts,
                                      int32_t* count) const;
  // Writes values[i] to the property of ids[i] for i = 0..count-1 (bounded
  // by the spans), in that order: numbers as single, codes rounded half to
  // even; text parameters and unknown ids are skipped. Two or more
  // positions are enclosed in the control's batch calls. A code outside the
  // 16-bit range fails with DISP_E_OVERFLOW before that position is
  // written; a failing write ends the writing with its error. Values written
  // before stay written, and an open batch is always ended, so they reach
  // the card.
  [[nodiscard]] HRESULT SetParameters(ControlClient& control, int32_t count,
                                      std::span<const int32_t> ids,
                                      std::span<const float> values) const;

 private:
  HRESULT WriteOne(ControlClient& control, int32_t id, float value) const;

  std::span<const int32_t> groups_;
  std::span<const CardParameter> parameters_;
  DispId begin_batch_;
  DispId end_batch_;
};

// The 28 parameters of a bridge-amplifier channel (TX2B and TX4B cards).
const CardParameterModel& Tx2bParameterModel();
// The 10 parameters of an analog-input channel (TX4V cards).
const CardParameterModel& Tx4vParameterModel();

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_CARD_PARAMETER_MODEL_H_
