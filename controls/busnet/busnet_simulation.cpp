/*
 * Hands out channel id bases to simulated controls, moves these controls on to the clock's present
 * and keeps a publisher's channel list in step with what a control offers. A control takes an id
 * base, is attached, and is then reached by each Poll until it ends. The publisher, the unit
 * counts and the control list share one mutex, which is released before any control is polled.
 */
#include "controls/busnet/busnet_simulation.h"

#include <set>

namespace mv {
namespace {

constexpr uint32_t kUnpublishedSource = 0x7F000000u;

}  // namespace

std::shared_ptr<BusnetSimulation> BusnetSimulation::Default() {
  static const auto simulation = std::make_shared<BusnetSimulation>(SystemClock::Instance());
  return simulation;
}

void BusnetSimulation::SetPublisher(std::shared_ptr<ValuePublisher> publisher) {
  MutexLock<Mutex> lock(mutex_);
  publisher_ = std::move(publisher);
}

std::shared_ptr<ValuePublisher> BusnetSimulation::publisher() const {
  MutexLock<Mutex> lock(mutex_);
  return publisher_;
}

int32_t BusnetSimulation::NextIdBase(BusnetKind kind) {
  MutexLock<Mutex> lock(mutex_);
  const uint32_t source =
      publisher_ != nullptr && publisher_->source_id() != 0 ? publisher_->source_id() & 0xFF000000u
                                                            : kUnpublishedSource;
  // A kind seen for the first time starts with all its counts at 0. The strict comparison below
  // lets the lowest unit win a tie. With no publisher, the second control of kind 2 gets
  // 0x7F000000 | 0x00200000 | 0x00010000 = 0x7F210000.
  std::array<int, 16>& holders = units_[kind];
  uint32_t unit = 0;
  for (uint32_t u = 1; u < holders.size(); ++u) {
    if (holders[u] < holders[unit]) unit = u;
  }
  ++holders[unit];
  return static_cast<int32_t>(source | (static_cast<uint32_t>(kind) << 20) | (unit << 16));
}

void BusnetSimulation::ReleaseIdBase(int32_t id_base) {
  const auto bits = static_cast<uint32_t>(id_base);
  const auto kind = static_cast<BusnetKind>((bits >> 20) & 0xFu);
  MutexLock<Mutex> lock(mutex_);
  const auto found = units_.find(kind);
  if (found == units_.end()) return;
  int& holders = found->second[(bits >> 16) & 0xFu];
  // The test keeps a surplus release from driving the count below 0, which would make this unit
  // win too often.
  if (holders > 0) --holders;
}

void BusnetSimulation::Attach(const std::shared_ptr<SimulatedControl>& control) {
  MutexLock<Mutex> lock(mutex_);
  // The list holds weak pointers and so keeps no control alive; ended ones are cleared out here.
  std::erase_if(controls_, [](const auto& weak) { return weak.expired(); });
  controls_.push_back(control);
}

void BusnetSimulation::Poll() {
  std::vector<std::shared_ptr<SimulatedControl>> controls;
  std::shared_ptr<ValuePublisher> publisher;
  {
    // Strong references are gathered under the lock and used after it. A control can then call
    // back into the simulation without a deadlock, and cannot vanish during its own Poll.
    MutexLock<Mutex> lock(mutex_);
    for (const auto& weak : controls_) {
      if (auto control = weak.lock()) controls.push_back(std::move(control));
    }
    publisher = publisher_;
  }
  const FileTime now = clock_.Now();
  for (const auto& control : controls) control->Poll(now, publisher.get());
}

void PublishedChannels::Sync(ValuePublisher* publisher,
                             const std::vector<ChannelAnnouncement>& wanted) {
  if (publisher == nullptr) return;
  std::set<int32_t> keep;
  for (const ChannelAnnouncement& channel : wanted) {
    keep.insert(channel.id);
    const auto known = announced_.find(channel.id);
    if (known != announced_.end() && known->second == channel.name) continue;
    // Only a successful add is noted, so a failed one still counts as new next time. A changed
    // name is sent as another add under the same id.
    if (SUCCEEDED(publisher->AddChannel(channel.id, channel.name, channel.units))) {
      announced_[channel.id] = channel.name;
    }
  }
  for (auto it = announced_.begin(); it != announced_.end();) {
    if (keep.contains(it->first)) {
      ++it;
      continue;
    }
    (void)publisher->RemoveChannel(it->first);
    it = announced_.erase(it);
  }
}

}  // namespace mv
