/*
 * Keeps a channel's latest and previous samples in time order and queues the idle event-driven
 * channels that read it.
 */
#include "server/vchannels/data_channel.h"

namespace mv {

int CDataChannel::AddSample(double value, FileTime time, Quality quality, bool force_newer,
                            MarkedChannels* marked) {
  // With the latest sample at 100, a forced one at 90 becomes 101, so it passes the next test and
  // 100 can move to previous_.
  if (force_newer && time < latest_.time) time = latest_.time + 1;
  if (time < latest_.time) return 0;
  if (IsWithheldQuality(quality)) return 0;
  if (time > latest_.time) previous_ = latest_;
  latest_ = InputSample{value, time, quality};
  int count = 0;
  for (auto& [id, channel] : subscribers_) {
    if (channel->state != EvaluationState::kIdle || !channel->EventDriven()) continue;
    channel->state = EvaluationState::kMarked;
    marked->insert(channel);
    ++count;
  }
  return count;
}

void CDataChannel::SetSubscriber(CVChannel* channel, bool on) {
  if (on) {
    subscribers_[channel->id] = channel;
  } else {
    subscribers_.erase(channel->id);
  }
}

}  // namespace mv
