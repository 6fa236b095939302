// CVChannelServer: calculating the virtual channels, on the calculation
// thread and when their inputs change.
#include "platform/mutex.h"
#include "server/vchannels/due_time.h"
#include "server/vchannels/vchannel_server.h"

namespace mv {

void CVChannelServer::RunCalculationPeriod() {
  MutexLock lock(core_.GlobalLock());
  if (!started_) return;
  now_ = clock_.Now();
  for (auto& [id, channel] : channels_) EvaluateTimed(*channel, now_);
  if (!marked_.empty()) EvaluateMarked();
  ResetStates();
  if (now_ > last_flush_ + kFlushInterval) FlushResults();
}

void CVChannelServer::EvaluateTimed(CVChannel& channel, FileTime now) {
  if (channel.EventDriven()) return;
  if (!AdvanceDueTime(channel.interval, &channel.last_due, now)) return;
  Calculate(channel, channel.last_due);
  channel.state = EvaluationState::kIdle;
}

// Repeated passes in identifier order over the marked channels: a channel
// marked behind the one being calculated is taken in the same pass, one
// marked before it in the next. The set holds only marked channels, so a
// chain of dependants costs time in proportion to its length.
void CVChannelServer::EvaluateMarked() {
  ChannelID cursor = 0;
  while (!marked_.empty()) {
    auto it = marked_.lower_bound(cursor);
    if (it == marked_.end()) it = marked_.begin();
    CVChannel* channel = *it;
    marked_.erase(it);
    cursor = channel->id + 1;
    if (channel->state == EvaluationState::kMarked) Calculate(*channel, 0);
  }
}

void CVChannelServer::ResetStates() {
  for (CVChannel* channel : touched_) {
    if (channel->state == EvaluationState::kCalculated) channel->state = EvaluationState::kIdle;
  }
  touched_.clear();
}

int CVChannelServer::Calculate(CVChannel& channel, FileTime time) {
  if (channel.code.Empty()) return 0;
  CDataChannel* own = Record(channel.id);
  // A formula that reads its own channel reads its last result as good.
  Quality saved = 0;
  if (own != nullptr) {
    saved = own->latest().quality;
    own->latest().quality = kQualityGood;
  }
  const FormulaResult r = engine_.Evaluate(channel.code, channel.id, time, time);
  int marked = 0;
  if (own != nullptr) {
    own->latest().quality = saved;
    marked = own->AddSample(r.value, r.time, r.quality, false, &marked_);
  }
  if (r.quality != kQualityOutOfService) RunTrips(channel, r.value, r.time);
  QueueResult(channel.id, r.value, r.time, r.quality);
  channel.state = EvaluationState::kCalculated;
  touched_.push_back(&channel);
  return marked;
}

void CVChannelServer::RunTrips(CVChannel& channel, double value, FileTime time) {
  trip_changes_.clear();
  CheckTrips(channel.trips, value, time, &trip_changes_);
  for (const TripChange& c : trip_changes_) {
    pending_trips_.push_back(VChannelTripEvent{channel.id, value, time, c.trip_number, c.activation});
  }
}

}  // namespace mv
