#ifndef MV_SERVER_CORE_DELIVERY_SINK_EVENTS_H_
#define MV_SERVER_CORE_DELIVERY_SINK_EVENTS_H_

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/quality.h"
#include "common/server_types.h"
#include "platform/hresult.h"
#include "server/core/base/queue_items.h"

namespace mv {

// The arrays of a value event as a delivery thread has them, the values as
// the floats the server keeps. They are widened to doubles the first time a
// handler asks, into a buffer the delivery thread keeps. Valid during the
// call only.
class ValueEventArrays {
 public:
  ValueEventArrays(std::span<const ChannelID> ids, std::span<const float> values,
                   std::span<const FileTime> times, std::span<const Quality> qualities,
                   std::vector<double>* widened)
      : ids(ids), values(values), times(times), qualities(qualities), widened_(widened) {}

  // The values as doubles.
  std::span<const double> Doubles() const {
    if (!widened_done_) {
      widened_->assign(values.begin(), values.end());
      widened_done_ = true;
    }
    return *widened_;
  }

  const std::span<const ChannelID> ids;
  const std::span<const float> values;
  const std::span<const FileTime> times;
  const std::span<const Quality> qualities;

 private:
  std::vector<double>* const widened_;
  mutable bool widened_done_ = false;
};

// The events a sink's client receives, one method per event of the server's
// event interface. They are raised on the sink's own delivery thread, never
// on a caller's thread and never while the server's global lock is held, so a
// handler may call back into the server. Events of one sink arrive in queue
// order on that one thread.
//
// Times are FILETIME bits in every form; the CURRENCY events and their DN
// twins differ only in how the client boundary packs them. The spans are
// valid during the call only. A failing result is written to the diagnostic
// log and delivery goes on. Every method does nothing by default, so a
// handler overrides only what it listens to. Handlers must not throw.
class SinkEvents {
 public:
  virtual ~SinkEvents() = default;

  // One value, for a sink with dsskValues and CURRENCY times.
  [[nodiscard]] virtual HRESULT NewMeasValue(ChannelID, double /*value*/, FileTime, Quality) {
    return S_OK;
  }
  // Several values, for a sink with dsskValues and CURRENCY times.
  [[nodiscard]] virtual HRESULT NewMeasValues(std::span<const ChannelID>, std::span<const double>,
                                              std::span<const FileTime>, std::span<const Quality>) {
    return S_OK;
  }
  // A channel was added, changed or removed (dsskChannelChanges); ask the
  // server for the details.
  [[nodiscard]] virtual HRESULT ChannelChanged(ChannelID) { return S_OK; }
  // One value as a single-precision float, for a sink with dsskTypedValues
  // and CURRENCY times.
  [[nodiscard]] virtual HRESULT NewTyMeasValue(ChannelID, float /*value*/, FileTime, Quality) {
    return S_OK;
  }
  // Values as single-precision floats (dsskTypedValues), any time form.
  [[nodiscard]] virtual HRESULT NewTyMeasValues(std::span<const ChannelID>, std::span<const float>,
                                                std::span<const FileTime>,
                                                std::span<const Quality>) {
    return S_OK;
  }
  // The answer to an archive request of this sink (dsskArchiveRequests).
  [[nodiscard]] virtual HRESULT RequestedArchiveValues(ChannelID, std::span<const float>,
                                                       std::span<const FileTime>,
                                                       std::span<const Quality>) {
    return S_OK;
  }
  // The trip definitions of a channel changed (dsskChannelChanges).
  [[nodiscard]] virtual HRESULT TripInformationChanged(ChannelID) { return S_OK; }
  // Trip activations (dsskTrips), CURRENCY times.
  [[nodiscard]] virtual HRESULT NewTrips(std::span<const TripEvent>) { return S_OK; }
  // Log status (dsskStatus); group and rule are -1 where none caused it.
  [[nodiscard]] virtual HRESULT NewLogStatus(int32_t /*LogMessageType*/, int32_t /*group*/,
                                             int32_t /*rule*/) {
    return S_OK;
  }
  // File alarm raised or cleared (dsskStatus).
  [[nodiscard]] virtual HRESULT NewAlarmStatus(EAlarmTypes, bool /*active*/, ChannelID) {
    return S_OK;
  }
  // The connection state of a peer PC changed (dsskStatus), CURRENCY times.
  [[nodiscard]] virtual HRESULT NewNetworkStatus(int32_t /*pc*/, const std::string& /*name*/,
                                                 int32_t /*PCInfo*/, FileTime) {
    return S_OK;
  }
  // Values just written to the archive (dsskArchivedValues), CURRENCY times.
  [[nodiscard]] virtual HRESULT NewArchivedValues(std::span<const ChannelID>,
                                                  std::span<const double>,
                                                  std::span<const FileTime>,
                                                  std::span<const Quality>) {
    return S_OK;
  }
  // The twins for sinks registered without CURRENCY times.
  [[nodiscard]] virtual HRESULT NewMeasValuesDN(std::span<const ChannelID>, std::span<const double>,
                                                std::span<const FileTime>,
                                                std::span<const Quality>) {
    return S_OK;
  }
  [[nodiscard]] virtual HRESULT RequestedArchiveValuesDN(ChannelID, std::span<const float>,
                                                         std::span<const FileTime>,
                                                         std::span<const Quality>) {
    return S_OK;
  }
  [[nodiscard]] virtual HRESULT NewTripEventDN(std::span<const TripEvent>) { return S_OK; }
  virtual HRESULT NewNetworkStatusDN(int32_t /*pc*/, const std::string& /*name*/,
                                     int32_t /*PCInfo*/, FileTime) {
    return S_OK;
  }
  [[nodiscard]] virtual HRESULT NewArchivedValuesDN(std::span<const ChannelID>,
                                                    std::span<const double>,
                                                    std::span<const FileTime>,
                                                    std::span<const Quality>) {
    return S_OK;
  }

  // NewMeasValues (`currency`) or NewMeasValuesDN from the arrays as the
  // delivery thread has them; a handler that sends them on may widen the
  // values where it writes them. By default raises the event with the
  // values as doubles.
  [[nodiscard]] virtual HRESULT NewMeasValueArrays(bool currency, const ValueEventArrays& a) {
    return currency ? NewMeasValues(a.ids, a.Doubles(), a.times, a.qualities)
                    : NewMeasValuesDN(a.ids, a.Doubles(), a.times, a.qualities);
  }

  // A handler in another process may keep events raised back to back and
  // send them together. The delivery thread calls Flush once it has raised
  // the events it had ready, before it waits for more. Nothing is kept by
  // default.
  virtual void Flush() {}

  // A handler in another process may take events without waiting for each
  // one to be handled (its methods then answer once the event is on its
  // way). Drain returns once every event raised so far has been handled or
  // has failed, or after `timeout`. Nothing to wait for by default.
  virtual void Drain(std::chrono::milliseconds /*timeout*/) {}
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_SINK_EVENTS_H_
