/*
 * Replaces a real display server with one held in memory. FakeServerFactory gives each caller a
 * new FakeDisplayServer, which writes what the control asks into the FakeServerState that the test
 * also holds. Values travel the other way: Deliver calls the sink that RegisterSinkType stored, so
 * it does nothing before a sink is registered or after UnregisterSink or the server's destructor
 * has cleared it.
 */
#ifndef MV_TESTS_CONTROLS_DISPLAY_FAKE_DISPLAY_SERVER_H_
#define MV_TESTS_CONTROLS_DISPLAY_FAKE_DISPLAY_SERVER_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/display/display_server.h"

namespace mv {

// What a FakeDisplayServer was asked, and the channels it knows; shared with
// the test so it outlives the control's connection.
struct FakeServerState {
  std::map<int32_t, DisplayChannelInfo> channels;
  int32_t mask = 0;
  // Stays -1 until a sink is registered, because 0 is an interval a control really asks for.
  int64_t min_interval_ms = -1;
  // As a set it holds an id once however often it is registered, and one unregister removes it.
  std::set<int32_t> registered;
  struct ArchiveRequest {
    int32_t id;
    int32_t max_values;
    int64_t start;
    int64_t end;
  };
  std::vector<ArchiveRequest> archive_requests;
  // Not owned; null while no sink is registered.
  DisplayServerEvents* events = nullptr;
  int connections = 0;
  int information_requests = 0;  // GetChannelInformation calls
  bool refuse = false;  // the factory fails

  // Delivers one batch as the server's sink would.
  void Deliver(const std::vector<int32_t>& ids, const std::vector<double>& values,
               const std::vector<int64_t>& times, const std::vector<uint8_t>& qualities) {
    if (events != nullptr) events->OnNewMeasValues(ids, values, times, qualities);
  }
};

class FakeDisplayServer final : public DisplayServer {
 public:
  explicit FakeDisplayServer(std::shared_ptr<FakeServerState> state) : state_(std::move(state)) {}
  // The state lives on in the test, so a pointer left here could lead Deliver into a control that
  // is already gone.
  ~FakeDisplayServer() override { state_->events = nullptr; }

  HRESULT RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                           DisplayServerEvents* events) override {
    state_->mask = mask;
    state_->min_interval_ms = min_interval_ms;
    state_->events = events;
    return S_OK;
  }
  HRESULT RegisterSinkChannels(std::span<const int32_t> ids) override {
    // Ids are not checked against channels, so a channel without any information can still be
    // registered.
    state_->registered.insert(ids.begin(), ids.end());
    return S_OK;
  }
  HRESULT UnregisterSinkChannels(std::span<const int32_t> ids) override {
    for (int32_t id : ids) state_->registered.erase(id);
    return S_OK;
  }
  HRESULT UnregisterSink() override {
    state_->events = nullptr;
    return S_OK;
  }
  HRESULT GetChannelIDs(std::vector<int32_t>* ids) override {
    ids->clear();
    for (const auto& [id, info] : state_->channels) ids->push_back(id);
    return S_OK;
  }
  HRESULT GetChannelInformation(int32_t id, DisplayChannelInfo* info, bool* found) override {
    ++state_->information_requests;
    // An unknown id also returns S_OK and leaves info as it was; only found tells the two cases
    // apart.
    const auto it = state_->channels.find(id);
    *found = it != state_->channels.end();
    if (*found) *info = it->second;
    return S_OK;
  }
  HRESULT RequestArchiveTimeSpan(int32_t id, int32_t max_values, int64_t start,
                                 int64_t end) override {
    state_->archive_requests.push_back({id, max_values, start, end});
    return S_OK;
  }

 private:
  std::shared_ptr<FakeServerState> state_;
};

inline DisplayServerFactory FakeServerFactory(std::shared_ptr<FakeServerState> state) {
  return [state](std::string* error) -> std::unique_ptr<DisplayServer> {
    // Read at each call, so a test can let one attempt fail and the next succeed. A refused
    // attempt does not count as a connection.
    if (state->refuse) {
      *error = "refused";
      return nullptr;
    }
    ++state->connections;
    return std::make_unique<FakeDisplayServer>(state);
  };
}

}  // namespace mv

#endif  // MV_TESTS_CONTROLS_DISPLAY_FAKE_DISPLAY_SERVER_H_
