#include "server/core/delivery/sink_pusher_thread.h"

#include <initializer_list>
#include <vector>

#include "common/server_types.h"
#include "platform/after_reply.h"
#include "platform/mutex.h"
#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {
namespace {

// Raises the value events the sink's mask asks for; `doubles` receives the
// values as doubles where a handler asks for them (its memory is reused).
void FireValues(const SinkConnectionPoint& cp, const ValueColumns& c, std::vector<double>* doubles) {
  const int32_t mask = cp.mask();
  const bool currency = (mask & dsskCurrencyTimes) != 0;
  if (c.size() == 1 && currency) {
    if (mask & dsskTypedValues) {
      cp.Raise("Fire_NewTyMeasValue", [&](SinkEvents& h) {
        return h.NewTyMeasValue(c.ids[0], c.values[0], c.times[0], c.qualities[0]);
      });
    }
    if (mask & dsskValues) {
      cp.Raise("Fire_NewMeasValue", [&](SinkEvents& h) {
        return h.NewMeasValue(c.ids[0], static_cast<double>(c.values[0]), c.times[0],
                              c.qualities[0]);
      });
    }
    return;
  }
  if (mask & dsskTypedValues) {
    cp.Raise("Fire_NewTyMeasValues", [&](SinkEvents& h) {
      return h.NewTyMeasValues(c.ids, c.values, c.times, c.qualities);
    });
  }
  if (mask & dsskValues) {
    const ValueEventArrays arrays(c.ids, c.values, c.times, c.qualities, doubles);
    cp.Raise("Fire_NewMeasValues",
             [&](SinkEvents& h) { return h.NewMeasValueArrays(currency, arrays); });
  }
}

void FireIdList(const SinkConnectionPoint& cp, const MailboxItem& item, bool trips) {
  if ((cp.mask() & dsskChannelChanges) == 0) return;
  std::vector<ChannelID> ids;
  if (!DecodeChannelIdList(item.payload, &ids)) return;
  for (ChannelID id : ids) {
    if (trips) {
      cp.Raise("Fire_TripInformationChanged",
               [id](SinkEvents& h) { return h.TripInformationChanged(id); });
    } else {
      cp.Raise("Fire_ChannelChanged", [id](SinkEvents& h) { return h.ChannelChanged(id); });
    }
  }
}

}  // namespace

CSinkPusherThread::CSinkPusherThread(std::shared_ptr<SinkConnectionPoint> connection_point)
    : state_(std::make_shared<State>(std::move(connection_point))),
      thread_(&CSinkPusherThread::ThreadLoop, state_) {}

// A thread that does not end in time is let go: a destructor can do no more.
CSinkPusherThread::~CSinkPusherThread() { (void)Stop(kStopWait); }

void CSinkPusherThread::WakeAfterReply() {
  // The state outlives the thread and this object until the wake-up is done.
  AfterReply::Run(state_, [](void* state) { static_cast<State*>(state)->mailbox.NotifyReader(); });
}

bool CSinkPusherThread::Stop(std::chrono::milliseconds timeout) {
  if (!thread_.joinable()) return true;
  state_->stop.store(true);
  (void)state_->mailbox.Post(ItemKind::kStop, {}, Mailbox::kMaxPriority);  // control: never dropped
  state_->mailbox.Wake();
  bool ended;
  {
    MutexLock lock(state_->mutex);
    ended = state_->ended_cv.WaitFor(state_->mutex, timeout,
                                     [this]() REQUIRES(state_->mutex) { return state_->ended; });
  }
  if (ended) {
    thread_.join();
  } else {
    LogLine("Sink delivery thread did not stop within %lld ms; it ends on its own",
            static_cast<long long>(timeout.count()));
    thread_.detach();
  }
  return ended;
}

bool CSinkPusherThread::IsRunning() const {
  MutexLock lock(state_->mutex);
  return !state_->ended;
}

void CSinkPusherThread::ThreadLoop(std::shared_ptr<State> state) {
  // In batch mode: the posting number of the batch-begins read last.
  uint64_t batch_begun = 0;
  // Events raised since the handlers were last told to send what they keep:
  // they are, before each wait, so events raised back to back leave together.
  bool raised = false;
  const auto flush = [&] {
    if (raised) state->connection_point->Flush();
    raised = false;
  };
  while (!state->stop.load()) {
    uint64_t merge_before = Mailbox::kAnyPost;
    if (batch_begun != 0) {
      // Items posted before the begin belong to batches already complete
      // (the markers overtook them): they are read at once, merged only
      // among themselves. The batch's own items wait for its end.
      const std::initializer_list<ItemKind> ends = {ItemKind::kBatchEnds, ItemKind::kStop};
      MailboxStatus head = state->mailbox.WaitForHead(ends, Mailbox::kPoll, batch_begun);
      if (head != MailboxStatus::kOk) {
        flush();
        head = state->mailbox.WaitForHead(ends, kBatchWait, batch_begun);
      }
      if (head == MailboxStatus::kOk) {
        merge_before = batch_begun;
      } else {
        batch_begun = 0;
      }
    }
    MailboxItem item;
    MailboxStatus status =
        state->mailbox.ReadValues(&item, &state->columns, Mailbox::kPoll, merge_before);
    if (status == MailboxStatus::kEmpty) {
      flush();
      status = state->mailbox.ReadValues(&item, &state->columns, Mailbox::kForever, merge_before);
    }
    if (status != MailboxStatus::kOk) continue;
    if (state->stop.load()) break;
    if (item.posted > batch_begun) batch_begun = 0;
    Deliver(*state, item, &batch_begun);
    raised = true;
  }
  // Events still on their way to a client are handled before the thread
  // counts as ended, so none runs after the sink has stopped.
  state->connection_point->Drain(kStopWait);
  MutexLock lock(state->mutex);
  state->ended = true;
  state->ended_cv.NotifyAll();
}

void CSinkPusherThread::Deliver(State& state, const MailboxItem& item, uint64_t* batch_begun) {
  const SinkConnectionPoint& cp = *state.connection_point;
  const int32_t mask = cp.mask();
  const bool currency = (mask & dsskCurrencyTimes) != 0;
  switch (item.kind) {
    case ItemKind::kStop:
      state.stop.store(true);
      return;
    case ItemKind::kChannelsChanged:
      FireIdList(cp, item, /*trips=*/false);
      return;
    case ItemKind::kTripDefinitionsChanged:
      FireIdList(cp, item, /*trips=*/true);
      return;
    case ItemKind::kValues:
    case ItemKind::kChannelValues:
      // The mailbox read them into the columns already.
      if (state.columns.size() != 0) FireValues(cp, state.columns, &state.doubles);
      return;
    case ItemKind::kArchiveAnswer: {
      ChannelValuesItem answer;
      if (!DecodeChannelValues(item.payload, &answer)) return;
      const ChannelID id = answer.run.id;
      ValueColumns c;
      for (const ValueRecord& r : answer.run.records) {
        c.values.push_back(r.value);
        c.times.push_back(r.time);
        c.qualities.push_back(r.quality);
      }
      cp.Raise("Fire_RequestedArchiveValues", [&](SinkEvents& h) {
        return currency ? h.RequestedArchiveValues(id, c.values, c.times, c.qualities)
                        : h.RequestedArchiveValuesDN(id, c.values, c.times, c.qualities);
      });
      return;
    }
    case ItemKind::kTripEvents: {
      TripEventsItem trips;
      if ((mask & dsskTrips) == 0 || !DecodeTripEvents(item.payload, &trips)) return;
      cp.Raise("Fire_NewTrips", [&](SinkEvents& h) {
        return currency ? h.NewTrips(trips.events) : h.NewTripEventDN(trips.events);
      });
      return;
    }
    case ItemKind::kLogStatus: {
      LogStatusItem s;
      if ((mask & dsskStatus) == 0 || !DecodeLogStatus(item.payload, &s)) return;
      cp.Raise("Fire_NewLogStatus",
               [&](SinkEvents& h) { return h.NewLogStatus(s.message_type, s.group, s.rule); });
      return;
    }
    case ItemKind::kAlarmStatus: {
      AlarmStatusItem s;
      if ((mask & dsskStatus) == 0 || !DecodeAlarmStatus(item.payload, &s)) return;
      cp.Raise("Fire_NewAlarmStatus", [&](SinkEvents& h) {
        return h.NewAlarmStatus(static_cast<EAlarmTypes>(s.alarm_type), s.active != 0, s.id);
      });
      return;
    }
    case ItemKind::kNetworkStatus: {
      NetworkStatusItem s;
      if ((mask & dsskStatus) == 0 || !DecodeNetworkStatus(item.payload, &s)) return;
      const auto pc = static_cast<int32_t>(s.pc_number);
      cp.Raise("Fire_NewNetworkStatus", [&](SinkEvents& h) {
        return currency ? h.NewNetworkStatus(pc, s.pc_name, s.pc_info, s.change_time)
                        : h.NewNetworkStatusDN(pc, s.pc_name, s.pc_info, s.change_time);
      });
      return;
    }
    case ItemKind::kBatchBegins:
      *batch_begun = item.posted;
      return;
    case ItemKind::kArchivedValues: {
      ValueColumns& c = state.columns;
      c.Clear();
      if (!AppendValuePayload(item.kind, item.payload, &c)) return;
      state.doubles.assign(c.values.begin(), c.values.end());
      const std::vector<double>& doubles = state.doubles;
      cp.Raise("Fire_NewArchivedValues", [&](SinkEvents& h) {
        return currency ? h.NewArchivedValues(c.ids, doubles, c.times, c.qualities)
                        : h.NewArchivedValuesDN(c.ids, doubles, c.times, c.qualities);
      });
      return;
    }
    default:
      return;
  }
}

}  // namespace mv
