/*
 * Replaces the trips server in memory, so a test can set what the control sees and read back what
 * it asked for. Test and fake share one state object, which lets the test go on changing channels
 * and trips after the control has taken over the fake. Changing the state notifies nobody: a test
 * that wants a reaction has to call through the stored events pointer.
 */
#ifndef MV_TESTS_TRIPS_CONTROL_FAKE_TRIPS_SERVER_H_
#define MV_TESTS_TRIPS_CONTROL_FAKE_TRIPS_SERVER_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "trips_control/trips_server.h"

namespace mv {

// The server's side of the trips control in memory: channels in the order
// they were added, their trips, and what the control asked for.
struct FakeTripsServerState {
  // Kept beside the map because the map sorts by id. Add and Remove keep both in step.
  std::vector<int32_t> order;
  std::map<int32_t, ServerChannelInfo> channels;
  std::map<int32_t, ServerTripInfo> trips;
  int32_t mask = 0;
  int64_t interval_ms = 0;
  // Not owned. Null until a sink is registered and again after it is unregistered.
  TripsServerEvents* events = nullptr;
  bool unregistered = false;
  // The highest max_count seen so far, not the latest.
  int32_t largest_id_request = 0;
  HRESULT fail_calls = S_OK;  // every call fails with this when set

  void Add(int32_t id, const std::string& name, const std::string& units = "N",
           int16_t exponent = 0, const std::string& description = "") {
    // Adding a known id again replaces its details but keeps its place, so no id is listed twice.
    if (!channels.contains(id)) order.push_back(id);
    channels[id] = {name, description, units, exponent};
  }
  void Remove(int32_t id) {
    channels.erase(id);
    // Otherwise the trip list would still report trips of the removed channel.
    trips.erase(id);
    std::erase(order, id);
  }
  // Defines trip `t` of `id`.
  void Trip(int32_t id, int t, int32_t type, const std::string& name, double level,
            bool active = false) {
    // Creates the entry on first use, whether or not the channel was added. The index t must be
    // below kTripsPerChannel; trips not set keep their defaults.
    ServerTripInfo& info = trips[id];
    info.types[t] = type;
    info.names[t] = name;
    info.levels[t] = level;
    info.active[t] = active;
  }
};

class FakeTripsServer final : public TripsServer {
 public:
  explicit FakeTripsServer(std::shared_ptr<FakeTripsServerState> state) : state_(std::move(state)) {}

  HRESULT RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                           TripsServerEvents* events) override {
    if (FAILED(state_->fail_calls)) return state_->fail_calls;
    state_->mask = mask;
    state_->interval_ms = min_interval_ms;
    state_->events = events;
    return S_OK;
  }
  // Ignores fail_calls, so it succeeds even while the other calls fail.
  HRESULT UnregisterSink() override {
    state_->unregistered = true;
    state_->events = nullptr;
    return S_OK;
  }
  HRESULT ChannelCount(int32_t* count) override {
    if (FAILED(state_->fail_calls)) return state_->fail_calls;
    *count = static_cast<int32_t>(state_->order.size());
    return S_OK;
  }
  HRESULT GetChannelIDs(int32_t max_count, std::vector<int32_t>* ids) override {
    if (FAILED(state_->fail_calls)) return state_->fail_calls;
    state_->largest_id_request = std::max(state_->largest_id_request, max_count);
    // Cuts the list to max_count: of three channels, a request for 2 gets the first two and a
    // request for 5 gets all three.
    ids->assign(state_->order.begin(),
                state_->order.begin() + std::min<size_t>(state_->order.size(),
                                                         static_cast<size_t>(max_count)));
    return S_OK;
  }
  HRESULT GetChannelInformation(int32_t id, ServerChannelInfo* info, bool* found) override {
    if (FAILED(state_->fail_calls)) return state_->fail_calls;
    auto it = state_->channels.find(id);
    *found = it != state_->channels.end();
    // An unknown id is no error: the call returns S_OK with found false and leaves info untouched.
    if (*found) *info = it->second;
    return S_OK;
  }
  HRESULT GetTripInformation(int32_t id, ServerTripInfo* info, bool* found) override {
    if (FAILED(state_->fail_calls)) return state_->fail_calls;
    *found = state_->channels.contains(id);
    // Unlike the channel call, this one overwrites info every time. A channel without trips is
    // found and gets default values.
    auto it = state_->trips.find(id);
    *info = it != state_->trips.end() ? it->second : ServerTripInfo{};
    return S_OK;
  }
  HRESULT GetTripList(std::vector<ServerTrip>* trips) override {
    if (FAILED(state_->fail_calls)) return state_->fail_calls;
    trips->clear();
    // Goes by ascending id, not by the order of adding. Type 0 marks an unused trip, so types 1,
    // 0, 2 yield trips 0 and 2.
    for (const auto& [id, info] : state_->trips) {
      for (int t = 0; t < kTripsPerChannel; ++t) {
        if (info.types[t] == 0) continue;
        trips->push_back({id, static_cast<int16_t>(t), static_cast<int16_t>(info.types[t]),
                          info.names[t], info.levels[t], info.hysteresis[t], info.active[t]});
      }
    }
    return S_OK;
  }

 private:
  std::shared_ptr<FakeTripsServerState> state_;
};

}  // namespace mv

#endif  // MV_TESTS_TRIPS_CONTROL_FAKE_TRIPS_SERVER_H_
