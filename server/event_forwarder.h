#ifndef MV_SERVER_EVENT_FORWARDER_H_
#define MV_SERVER_EVENT_FORWARDER_H_

#include <atomic>
#include <memory>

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
class EventForwarder final : public SinkEvents {
 public:
  EventForwarder(std::shared_ptr<EventSink> sink, std::shared_ptr<std::atomic<int32_t>> mask)
      : sink_(std::move(sink)), mask_(std::move(mask)) {}

  [[nodiscard]] HRESULT NewMeasValue(ChannelID id, double value, FileTime t, Quality q) override;
  HRESULT NewMeasValues(std::span<const ChannelID> ids, std::span<const double> values,
                        std::span<const FileTime> times,
                        std::span<const Quality> qualities) override;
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

 private:
  [[nodiscard]] HRESULT Values(DispId dispid, bool currency, std::span<const ChannelID> ids,
                               std::span<const double> values, std::span<const FileTime> times,
                               std::span<const Quality> qualities);
  [[nodiscard]] HRESULT Archive(DispId dispid, bool currency, ChannelID id,
                                std::span<const float> values, std::span<const FileTime> times,
                                std::span<const Quality> qualities);
  [[nodiscard]] HRESULT Trips(DispId dispid, bool currency, std::span<const TripEvent> events);
  HRESULT Network(DispId dispid, bool currency, int32_t pc, const std::string& name,
                  int32_t info, FileTime t);

  const std::shared_ptr<EventSink> sink_;
  const std::shared_ptr<std::atomic<int32_t>> mask_;
};

}  // namespace mv

#endif  // MV_SERVER_EVENT_FORWARDER_H_
