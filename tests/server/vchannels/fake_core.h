/*
 * Stands in for the server core in virtual-channel tests, keeping everything in plain containers
 * that a test can read directly. Channels live in a map by number, which the lookups, the naming
 * and the rosette list all share. Results, trip events, trip definitions and removals are only
 * appended to lists, so a test sees them in the order of the calls. A test may also set the public
 * fields beforehand, for example to have no source slot to give.
 */
#ifndef MV_TESTS_SERVER_VCHANNELS_FAKE_CORE_H_
#define MV_TESTS_SERVER_VCHANNELS_FAKE_CORE_H_

#include <map>
#include <string>
#include <vector>

#include "platform/mutex.h"
#include "server/vchannels/vchannel_core.h"

namespace mv {

// An in-memory server core for the virtual-channel server: a channel store,
// source slots and the values, trip events and trip definitions it was
// handed, in order. Channel names are made unique by appending "2", "3"...
class FakeCore final : public VChannelCore {
 public:
  // `name` is the name finally given and can differ from `definition.name`, which stays as it was
  // requested.
  struct Channel {
    std::string name;
    std::string units;
    double lower = 0.0;
    double upper = 0.0;
    VChannelDefinition definition;
  };

  // Only hands out the mutex; no method of this class locks it.
  RecursiveMutex& GlobalLock() override { return lock; }
  uint32_t ComputerId() override { return computer_id; }
  // A `slot` of 0 plays the core with none free: 0 is returned and nothing is marked as in use.
  int ReserveSourceSlot(const std::string& name) override {
    reserved_name = name;
    slot_in_use = slot != 0;
    return slot;
  }
  void ReleaseSourceSlot(int s) override {
    // Releasing any other number leaves the mark set, so a test can notice a wrong slot.
    if (s == slot) slot_in_use = false;
  }
  std::vector<ChannelID> GetChannelIDs() override {
    std::vector<ChannelID> ids;
    for (const auto& [id, c] : channels) ids.push_back(id);
    return ids;
  }
  bool GetChannelInformation(ChannelID id, CoreChannelInfo* out) override {
    auto it = channels.find(id);
    if (it == channels.end()) return false;
    *out = CoreChannelInfo{it->second.name, it->second.units, it->second.lower, it->second.upper};
    return true;
  }
  bool AddChannel(const VChannelDefinition& d, std::string* final_name) override {
    std::string name = d.name;
    // The number is added to the requested name, not to the last attempt: with "Load" and "Load2"
    // taken, the result is "Load3". The channel's own entry does not count as a clash, so adding
    // it again under its name keeps that name and replaces the entry.
    for (int n = 2; NameTaken(name, d.id); ++n) name = d.name + std::to_string(n);
    channels[d.id] = Channel{name, d.units, d.lower_limit, d.upper_limit, d};
    *final_name = name;
    return true;
  }
  void RemoveChannel(ChannelID id) override {
    channels.erase(id);
    // Noted even if the channel was not in the map.
    removed.push_back(id);
  }
  void AddValues(const std::vector<VChannelResult>& results) override {
    values.insert(values.end(), results.begin(), results.end());
    // Counts calls, not results, so a test can tell one batch of three from three single
    // deliveries.
    ++deliveries;
  }
  void NewTrips(const std::vector<VChannelTripEvent>& events) override {
    trips.insert(trips.end(), events.begin(), events.end());
  }
  void SetTripInformation(const std::vector<VChannelTripDefinition>& d) override {
    trip_definitions.insert(trip_definitions.end(), d.begin(), d.end());
  }
  std::vector<std::pair<ChannelID, std::string>> GetPossibleRosetteInputs(size_t n) override {
    std::vector<std::pair<ChannelID, std::string>> out;
    for (const auto& [id, c] : channels) {
      // Goes through the map in ascending channel number and stops adding at `n`. Units must be
      // exactly "m/m".
      if (out.size() < n && c.units == "m/m") out.emplace_back(id, c.name);
    }
    return out;
  }

  // A channel of another source, as a device would add it.
  void AddForeign(ChannelID id, std::string name, std::string units = "",
                  double lower = 0.0, double upper = 0.0) {
    // Bypasses AddChannel, so the name is stored as given, even if it is already taken, and the
    // definition stays empty.
    channels[id] = Channel{std::move(name), std::move(units), lower, upper, {}};
  }
  // The results delivered for one channel, oldest first.
  std::vector<VChannelResult> ValuesOf(ChannelID id) const {
    std::vector<VChannelResult> out;
    for (const VChannelResult& r : values) {
      if (r.id == id) out.push_back(r);
    }
    return out;
  }

  RecursiveMutex lock;
  uint32_t computer_id = 1;
  int slot = 2;
  bool slot_in_use = false;
  std::string reserved_name;
  std::map<ChannelID, Channel> channels;
  std::vector<ChannelID> removed;
  std::vector<VChannelResult> values;
  int deliveries = 0;
  std::vector<VChannelTripEvent> trips;
  std::vector<VChannelTripDefinition> trip_definitions;

 private:
  bool NameTaken(const std::string& name, ChannelID self) const {
    // Unnamed channels never clash, so several may exist without getting a number.
    if (name.empty()) return false;
    for (const auto& [id, c] : channels) {
      if (id != self && c.name == name) return true;
    }
    return false;
  }
};

}  // namespace mv

#endif  // MV_TESTS_SERVER_VCHANNELS_FAKE_CORE_H_
