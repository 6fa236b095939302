#ifndef MV_SERVER_EVENT_FORWARDER_H_
#define MV_SERVER_EVENT_FORWARDER_H_

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/mutex.h"

#include "platform/rpc/rpc_dispatch.h"
#include "server/core/delivery/sink_events.h"

namespace mv {

// Turns the events of a sink, raised by its delivery thread, into calls of
// one client's event handler over the transport: each event becomes its
// DISPID and an argument list in the form the event interface declares
// (arrays of the CURRENCY events by reference, those of the DN events by
// value, DN time stamps as 8 little-endian bytes per value). The forwarder
// holds no lock while the client's handler runs. `mask` is the sink's
// current mask (read to choose the time form of NewTyMeasValues); it is
// shared with the DataShare object that owns the sink.
//
// Events are posted without waiting for the handler (the transport keeps a
// bounded window of them on their way, in order), so each method answers
// S_OK once its event is sent; a handler's failure is written to the
// diagnostic log under the event's "Fire_" name when its answer arrives.
// The transport may keep events back until Flush, to send several at once.
// Drain sends them and waits for the answers.
class EventForwarder final : public SinkEvents {
 public:
  EventForwarder(std::shared_ptr<EventSink> sink, std::shared_ptr<std::atomic<int32_t>> mask)
      : sink_(std::move(sink)), mask_(std::move(mask)) {}

  [[nodiscard]] HRESULT NewMeasValue(ChannelID id, double value, FileTime t, Quality q) override;
  HRESULT NewMeasValues(std::span<const ChannelID> ids, std::span<const double> values,
                        std::span<const FileTime> times,
                        std::span<const Quality> qualities) override;
  // Writes the values straight into the event's frame where the sink is a
  // client's (EventSink::PostWrittenHeld).
  [[nodiscard]] HRESULT NewMeasValueArrays(bool currency, const ValueEventArrays& a) override;
  [[nodiscard]] HRESULT ChannelChanged(ChannelID id) override;
  HRESULT NewTyMeasValue(ChannelID id, float value, FileTime t, Quality q) override;
  [[nodiscard]] HRESULT NewTyMeasValues(std::span<const ChannelID> ids,
                                        std::span<const float> values,
                                        std::span<const FileTime> times,
                                        std::span<const Quality> qualities) override;
  [[nodiscard]] HRESULT RequestedArchiveValues(ChannelID id, std::span<const float> values,
                                               std::span<const FileTime> times,
                                               std::span<const Quality> qualities) override;
  [[nodiscard]] HRESULT TripInformationChanged(ChannelID id) override;
  HRESULT NewTrips(std::span<const TripEvent> events) override;
  [[nodiscard]] HRESULT NewLogStatus(int32_t type, int32_t group, int32_t rule) override;
  HRESULT NewAlarmStatus(EAlarmTypes type, bool active, ChannelID id) override;
  [[nodiscard]] HRESULT NewNetworkStatus(int32_t pc, const std::string& name, int32_t info,
                                         FileTime t) override;
  [[nodiscard]] HRESULT NewArchivedValues(std::span<const ChannelID> ids,
                                          std::span<const double> values,
                                          std::span<const FileTime> times,
                                          std::span<const Quality> qualities) override;
  [[nodiscard]] HRESULT NewMeasValuesDN(std::span<const ChannelID> ids,
                                        std::span<const double> values,
                                        std::span<const FileTime> times,
                                        std::span<const Quality> qualities) override;
  [[nodiscard]] HRESULT RequestedArchiveValuesDN(ChannelID id, std::span<const float> values,
                                                 std::span<const FileTime> times,
                                                 std::span<const Quality> qualities) override;
  [[nodiscard]] HRESULT NewTripEventDN(std::span<const TripEvent> events) override;
  HRESULT NewNetworkStatusDN(int32_t pc, const std::string& name, int32_t info,
                             FileTime t) override;
  [[nodiscard]] HRESULT NewArchivedValuesDN(std::span<const ChannelID> ids,
                                            std::span<const double> values,
                                            std::span<const FileTime> times,
                                            std::span<const Quality> qualities) override;
  void Flush() override;
  void Drain(std::chrono::milliseconds timeout) override;

 private:
  // The events posted and not yet answered; shared with their answers,
  // which may come after the forwarder has gone.
  struct Outstanding {
    Mutex mutex;
    CondVar answered;
    size_t count GUARDED_BY(mutex) = 0;
  };

  // Counts an event posted now as outstanding until `done` hears its
  // answer; a failed answer is logged under `context`.
  EventDone Answering(const char* context);
  // Posts one event; a failed answer is logged under `context`.
  HRESULT Raise(DispId dispid, ArgumentList args, const char* context);
  // The same with the arguments in `*args`, which keeps what the sink hands
  // back for the next event.
  HRESULT RaiseKeeping(DispId dispid, ArgumentList* args, const char* context);
  [[nodiscard]] HRESULT Values(DispId dispid, const char* context, bool currency,
                               std::span<const ChannelID> ids,
                               std::span<const double> values, std::span<const FileTime> times,
                               std::span<const Quality> qualities);
  // Builds a value event's arguments in `*args` and posts it, keeping what
  // the sink hands back.
  [[nodiscard]] HRESULT RaiseValues(ArgumentList* args, DispId dispid, const char* context,
                                    bool currency, std::span<const ChannelID> ids,
                                    std::span<const double> values,
                                    std::span<const FileTime> times,
                                    std::span<const Quality> qualities);
  [[nodiscard]] HRESULT Archive(DispId dispid, const char* context, bool currency, ChannelID id,
                                std::span<const float> values, std::span<const FileTime> times,
                                std::span<const Quality> qualities);
  [[nodiscard]] HRESULT Trips(DispId dispid, const char* context, bool currency,
                              std::span<const TripEvent> events);
  HRESULT Network(DispId dispid, const char* context, bool currency, int32_t pc,
                  const std::string& name, int32_t info, FileTime t);

  const std::shared_ptr<EventSink> sink_;
  const std::shared_ptr<std::atomic<int32_t>> mask_;
  const std::shared_ptr<Outstanding> outstanding_ = std::make_shared<Outstanding>();
  // The arguments of the last value event, whose arrays the next one is
  // built in.
  Mutex values_mutex_;
  ArgumentList values_args_ GUARDED_BY(values_mutex_);
};

}  // namespace mv

#endif  // MV_SERVER_EVENT_FORWARDER_H_
