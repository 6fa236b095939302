#ifndef MV_CONTROLS_VCHANNEL_VCHANNEL_CONTROL_H_
#define MV_CONTROLS_VCHANNEL_VCHANNEL_CONTROL_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/hresult.h"

namespace mv {

// One trip of a virtual channel as the trips query gives it.
struct VirtualTrip {
  std::string name;
  int16_t type = 0;
  double level = 0;
  double hysteresis = 0;
  double timeout_ms = 0;
};

// The latest result of a virtual channel.
struct VirtualValue {
  double value = 0;
  int64_t time = 0;  // FILETIME bits
  uint8_t quality = 0;
};

// The members of the virtual-channel control (VChannel) that the main
// program uses, by role. A position is a channel's place in the control's
// list, 1..ChannelCount(); an identifier is its ChannelID. Every index is
// checked: a position or identifier the control does not hold gives the
// neutral answer stated, never a fault. User-interface thread only.
class VChannelControl {
 public:
  virtual ~VChannelControl() = default;

  // Position of `id`, negative when the control holds no such channel.
  virtual int16_t ChannelIndex(int32_t id) const = 0;
  virtual int32_t ChannelCount() const = 0;
  // Identifier at `position`; 0 outside 1..ChannelCount().
  virtual int32_t ChannelId(int32_t position) const = 0;
  // Name, description, units ("" outside the list); exponent (0 outside).
  virtual std::string Name(int32_t position) const = 0;
  virtual void SetName(int32_t position, const std::string& name) = 0;
  virtual std::string Description(int32_t position) const = 0;
  virtual void SetDescription(int32_t position, const std::string& text) = 0;
  virtual int16_t Exponent(int32_t position) const = 0;
  virtual std::string Units(int32_t position) const = 0;
  // The type text of the channel at `position` as lists show it; "" for a
  // position the control does not hold.
  virtual std::string TypeText(int32_t /*position*/) const { return ""; }
  // Formula text of `id` ("" when unknown).
  virtual std::string Formula(int32_t id) const = 0;
  // Calculation interval of `id` in milliseconds (0 when unknown).
  virtual double Interval(int32_t id) const = 0;
  virtual void SetInterval(int32_t id, double interval_ms) = 0;
  // Latest result of `id`; false when there is none.
  virtual bool QueryValue(int32_t id, VirtualValue* value) const = 0;
  // The four trips of `id` (empty trips when unknown).
  virtual std::vector<VirtualTrip> QueryTrips(int32_t id) const = 0;
  // The top 8 bits of every identifier the control gives out.
  virtual int32_t SourcePart() const = 0;

  // Deletes the channels of `ids` (unknown ones are ignored).
  virtual void DeleteChannels(std::span<const int32_t> ids) = 0;
  // Removes every channel.
  virtual void Clear() = 0;
  // The whole configuration as one byte array, and back. RestoreSettings
  // refuses damaged bytes with E_INVALIDARG and keeps what it held.
  virtual std::vector<uint8_t> SaveSettings() const = 0;
  [[nodiscard]] virtual HRESULT RestoreSettings(std::span<const uint8_t> bytes) = 0;

  virtual void ShowConfiguration() = 0;
  virtual void SetCurrentChannel(int32_t id) = 0;
  virtual bool IsWritable(int32_t position) const = 0;
  virtual bool SetOutput(int32_t id, double value) = 0;
  virtual void AddFormulaChannel() = 0;
  virtual void AddRosetteChannel() = 0;
  virtual bool HasPropertyWindowOpen() const = 0;
  virtual bool IsMeasuring(int32_t position) const = 0;

  // Called after every change of the virtual-channel configuration.
  virtual void SetChangeHandler(std::function<void()> handler) = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_VCHANNEL_VCHANNEL_CONTROL_H_
