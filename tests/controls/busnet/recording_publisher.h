/*
 * Implements ValuePublisher in memory, so that tests can look at what a simulation registered and
 * sent. Names are kept by channel id and values in order of arrival, and the methods that touch
 * them take one mutex.
 */
#ifndef MV_TESTS_CONTROLS_BUSNET_RECORDING_PUBLISHER_H_
#define MV_TESTS_CONTROLS_BUSNET_RECORDING_PUBLISHER_H_

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "controls/logger/value_publisher.h"

namespace mv::testing {

// Keeps the channels and values the simulation published.
class RecordingPublisher final : public ValuePublisher {
 public:
  uint32_t source_id() const override { return 0x0B000000u; }
  HRESULT AddChannel(int32_t id, const std::string& name, const std::string&) override {
    std::lock_guard lock(mutex);
    // Adding an id a second time replaces its name.
    channels[id] = name;
    return S_OK;
  }
  HRESULT RemoveChannel(int32_t id) override {
    std::lock_guard lock(mutex);
    // Values already recorded stay, so ValuesOf still answers for a removed channel. An unknown id
    // also succeeds.
    channels.erase(id);
    return S_OK;
  }
  HRESULT AddValues(const std::vector<PublishedValue>& batch) override {
    std::lock_guard lock(mutex);
    values.insert(values.end(), batch.begin(), batch.end());
    return S_OK;
  }
  std::vector<double> ValuesOf(int32_t id) {
    std::lock_guard lock(mutex);
    std::vector<double> out;
    for (const PublishedValue& v : values) {
      if (v.channel_id == id) out.push_back(v.value);
    }
    return out;
  }

  // Tests read channels directly, without taking this lock.
  std::mutex mutex;
  std::map<int32_t, std::string> channels;
  std::vector<PublishedValue> values;
};

}  // namespace mv::testing

#endif  // MV_TESTS_CONTROLS_BUSNET_RECORDING_PUBLISHER_H_
