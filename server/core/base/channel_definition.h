#ifndef MV_SERVER_CORE_BASE_CHANNEL_DEFINITION_H_
#define MV_SERVER_CORE_BASE_CHANNEL_DEFINITION_H_

#include <cstdint>
#include <string>

#include "common/channel_id.h"
#include "common/server_types.h"

namespace mv {

// "No preferred exponent".
inline constexpr int16_t kNoExponent = 9999;

// A channel's definition: what a client or a peer gives when it adds a
// channel, what the server keeps for it, what peers and sinks are told and
// what the archive's description file records. The defaults are those of a
// channel a client says nothing more about.
struct ChannelDefinition {
  ChannelID id = 0;
  std::string name;
  EDataTypes data_type = dstyReal32;
  std::string description;
  std::string units;
  int16_t exponent = kNoExponent;
  // Both 0 when a client's limit could not be converted to a number.
  float lower_limit = 0.0f;
  float upper_limit = 0.0f;
  int16_t digits = 5;
  int16_t post_comma_digits = 4;
  friend bool operator==(const ChannelDefinition&, const ChannelDefinition&) = default;
};

// A stored float as a value of the channel's data type (what a client sees
// in a typed result): integer kinds round to the nearest whole number and
// saturate at their range, booleans are -1 (non-zero) or 0.
double ValueForDataType(float value, EDataTypes type);

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_CHANNEL_DEFINITION_H_
