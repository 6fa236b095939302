#ifndef MV_SERVER_VCHANNELS_VCHANNEL_H_
#define MV_SERVER_VCHANNELS_VCHANNEL_H_

#include <cstdint>
#include <optional>
#include <string>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "server/vchannels/formula/formula_code.h"
#include "server/vchannels/vchannel_trips.h"

namespace mv {

// Where a virtual channel stands in the calculations between two resets:
// idle, marked (an input it subscribes to got a newer sample) or calculated.
enum class EvaluationState : uint8_t { kIdle, kMarked, kCalculated };

// Bits of the flag set clients see.
inline constexpr int kVChannelWritable = 1;
inline constexpr int kVChannelRosette = 2;
inline constexpr int kVChannelRefersToOthers = 4;

// One virtual channel: its properties, its interval and compiled formula,
// its trips and its place in the current calculation. Owned by the
// CVChannelServer's map; every access requires the server's global lock.
// The operations that touch other channels live in CVChannelServer.
struct CVChannel {
  explicit CVChannel(ChannelID channel_id) : id(channel_id) {}

  // 0: event-driven (calculated when an input gets a newer sample).
  bool EventDriven() const { return interval == 0; }
  int Flags() const {
    return (writable ? kVChannelWritable : 0) | (rosette ? kVChannelRosette : 0) |
           (refers_to_others ? kVChannelRefersToOthers : 0);
  }

  const ChannelID id;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> units;
  int16_t exponent = 9999;
  int16_t digits = 5;
  int16_t post_comma_digits = 4;
  float lower_limit = 0.0f;
  float upper_limit = 0.0f;
  // In units of 100 ns; 0 = event-driven.
  int64_t interval = 0;
  FileTime last_due = 0;
  bool writable = true;
  bool rosette = false;
  bool refers_to_others = false;
  FormulaCode code;
  EvaluationState state = EvaluationState::kIdle;
  VChannelTrips trips;
};

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_VCHANNEL_H_
