#ifndef MV_TESTS_SERVER_VCHANNELS_FORMULA_FAKE_CHANNELS_H_
#define MV_TESTS_SERVER_VCHANNELS_FORMULA_FAKE_CHANNELS_H_

#include <map>
#include <set>
#include <string>

#include "server/vchannels/formula/formula_lookups.h"
#include "server/vchannels/formula/formula_names.h"

namespace mv {

// Channels for formula tests: names, latest and previous samples, and which
// of them are virtual. Name look-up follows the server's rule: exact match
// first, then ignoring case, both in ascending identifier order. Sample
// addresses are handed out (records never move in a std::map) unless
// binding is switched off; adding a record changes the generation.
class FakeChannels final : public FormulaLookups {
 public:
  struct Record {
    std::string name;
    InputSample latest;
    InputSample previous;
  };

  void Add(ChannelID id, std::string name, double value = 0.0, Quality quality = kQualityGood,
           FileTime time = 0) {
    records_[id] = {std::move(name), {value, time, quality}, {}};
    ++generation_;
  }
  void SetBindSamples(bool on) { bind_samples_ = on; }
  void Set(ChannelID id, double value, Quality quality = kQualityGood, FileTime time = 0) {
    records_[id].latest = {value, time, quality};
  }
  void SetPrevious(ChannelID id, double value, Quality quality = kQualityGood, FileTime time = 0) {
    records_[id].previous = {value, time, quality};
  }
  void MarkVirtual(ChannelID id) { virtual_.insert(id); }

  ChannelID FindInputByName(std::string_view name) const override {
    if (name.empty()) return kNoChannel;
    for (const auto& [id, r] : records_) {
      if (r.name == name) return id;
    }
    for (const auto& [id, r] : records_) {
      if (EqualsNoCase(r.name, name)) return id;
    }
    return kNoChannel;
  }
  std::optional<std::string> GetInputName(ChannelID id) const override {
    const auto it = records_.find(id);
    if (it == records_.end() || it->second.name.empty()) return std::nullopt;
    return it->second.name;
  }
  InputSample GetInputSample(ChannelID id, bool previous) const override {
    const auto it = records_.find(id);
    if (it == records_.end()) return {};
    return previous ? it->second.previous : it->second.latest;
  }
  bool IsVirtualChannel(ChannelID id) const override { return virtual_.count(id) != 0; }
  const InputSample* FindSample(ChannelID id, bool previous) const override {
    const auto it = records_.find(id);
    if (!bind_samples_ || it == records_.end()) return nullptr;
    return previous ? &it->second.previous : &it->second.latest;
  }
  uint64_t SampleGeneration() const override { return generation_; }

 private:
  bool bind_samples_ = true;
  uint64_t generation_ = 0;
  std::map<ChannelID, Record> records_;
  std::set<ChannelID> virtual_;
};

}  // namespace mv

#endif  // MV_TESTS_SERVER_VCHANNELS_FORMULA_FAKE_CHANNELS_H_
