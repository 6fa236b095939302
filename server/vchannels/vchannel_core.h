#ifndef MV_SERVER_VCHANNELS_VCHANNEL_CORE_H_
#define MV_SERVER_VCHANNELS_VCHANNEL_CORE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/quality.h"
#include "platform/mutex.h"

namespace mv {

// A virtual channel as the core stores it (always 32-bit float values).
struct VChannelDefinition {
  ChannelID id = 0;
  std::string name;
  std::string description;
  std::string units;
  int16_t exponent = 9999;
  double lower_limit = 0.0;
  double upper_limit = 0.0;
  int16_t digits = 5;
  int16_t post_comma_digits = 4;
};

// What the virtual-channel server reads of a core channel.
struct CoreChannelInfo {
  std::optional<std::string> name;
  std::optional<std::string> units;
  double lower_limit = 0.0;
  double upper_limit = 0.0;
};

// One result for the core's value intake.
struct VChannelResult {
  ChannelID id;
  double value;
  FileTime time;
  Quality quality;
};

// One trip change for the core's trip intake.
struct VChannelTripEvent {
  ChannelID id;
  double value;
  FileTime time;
  int16_t trip_number;
  uint8_t activation;
};

// One trip definition published to the core.
struct VChannelTripDefinition {
  ChannelID id;
  int16_t trip_number;
  int16_t type;
  std::string name;
  float level;
  float hysteresis;
};

// The server core as the virtual-channel server sees it: the global lock,
// the source slots, the channel store and the value and trip intakes. The
// server core implements it in the server program; tests use an in-memory
// fake. Every call except GlobalLock may be made with the global lock held
// (it is re-entrant) and takes it itself where it needs it. Implementations
// must not throw and must never hand results back to the virtual-channel
// server (no OnNewValues for them).
class VChannelCore {
 public:
  virtual ~VChannelCore() = default;

  // The server's one re-entrant lock.
  virtual RecursiveMutex& GlobalLock() = 0;
  // The PC's ComputerID (0..31).
  virtual uint32_t ComputerId() = 0;
  // A source slot 1..7 for `name`, or 0 when all are in use.
  virtual int ReserveSourceSlot(const std::string& name) = 0;
  virtual void ReleaseSourceSlot(int slot) = 0;
  // The identifiers of every core channel, ascending.
  virtual std::vector<ChannelID> GetChannelIDs() = 0;
  // False when the core has no such channel.
  [[nodiscard]] virtual bool GetChannelInformation(ChannelID id, CoreChannelInfo* out) = 0;
  // Creates or redefines a channel (made unique in name by the core); the
  // name the core gave it goes to *final_name. False when refused.
  [[nodiscard]] virtual bool AddChannel(const VChannelDefinition& definition,
                                        std::string* final_name) = 0;
  virtual void RemoveChannel(ChannelID id) = 0;
  // Results, to sinks and peers but not back to the virtual channels.
  virtual void AddValues(const std::vector<VChannelResult>& results) = 0;
  virtual void NewTrips(const std::vector<VChannelTripEvent>& events) = 0;
  virtual void SetTripInformation(const std::vector<VChannelTripDefinition>& definitions) = 0;
  // Channels with units "m/m" that are no rosette outputs, ascending, at
  // most n: identifiers and names.
  virtual std::vector<std::pair<ChannelID, std::string>> GetPossibleRosetteInputs(size_t n) = 0;
};

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_VCHANNEL_CORE_H_
