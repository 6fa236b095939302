/*
 * Keeps one control's sink in step with the channels its client wants. Connect makes and registers
 * the server object, Sync compares WantedChannels() with registered_ and sends only the
 * difference, and server events pass through the private overrides to the client. A failed
 * channel, interval or archive call goes to Drop, which forgets the server and its registrations
 * together, so a later Sync registers everything anew.
 */
#include "controls/display/display_connection.h"

#include <algorithm>

namespace mv {

DisplayConnection::DisplayConnection(DisplayServerFactory factory, DisplayConnectionClient* client,
                                     int32_t mask, int64_t min_interval_ms, const Clock& clock)
    : factory_(std::move(factory)),
      client_(client),
      mask_(mask),
      min_interval_ms_(min_interval_ms),
      clock_(clock) {}

DisplayConnection::~DisplayConnection() {
  if (server_ != nullptr) (void)server_->UnregisterSink();
}

bool DisplayConnection::Connect() {
  if (server_ != nullptr) return true;
  if (!factory_) return false;
  const uint64_t now = clock_.MonotonicMillis();
  // The tried_ flag lets the first attempt through at once. After a failure at 10000 ms, calls up
  // to 14999 ms return false without using the factory, and last_error_ keeps the earlier reason.
  if (tried_ && now - last_attempt_ms_ < kRetryMillis) return false;
  tried_ = true;
  last_attempt_ms_ = now;
  std::string error;
  std::unique_ptr<DisplayServer> server = factory_(&error);
  if (server == nullptr) {
    last_error_ = error.empty() ? "the data-sharing server cannot be reached" : error;
    return false;
  }
  // The local pointer moves into server_ only after this succeeds, so a refused server is
  // destroyed on return and connected() stays false.
  if (const HRESULT hr = server->RegisterSinkType(mask_, min_interval_ms_, this); FAILED(hr)) {
    last_error_ = "the data-sharing server refused the sink (" + HResultText(hr) + ")";
    return false;
  }
  server_ = std::move(server);
  registered_.clear();
  last_error_.clear();
  return true;
}

void DisplayConnection::Drop(const std::string& why) {
  server_.reset();
  registered_.clear();
  last_error_ = why;
  // Losing a connection restarts the retry wait, so Connect does not call the factory again until
  // kRetryMillis have passed.
  last_attempt_ms_ = clock_.MonotonicMillis();
}

DisplayServer* DisplayConnection::server() { return Connect() ? server_.get() : nullptr; }

bool DisplayConnection::Sync() {
  const std::vector<int32_t> wanted_list = client_->WantedChannels();
  // A control that shows nothing opens no connection, but an existing one carries on so that its
  // last channels get unregistered.
  if (server_ == nullptr && wanted_list.empty()) return false;
  if (!Connect()) return false;
  // The set gives set_difference the sorted input it needs and drops duplicates: wanted {1, 2, 4}
  // against registered {2, 3} gives added {1, 4} and removed {3}.
  const std::set<int32_t> wanted(wanted_list.begin(), wanted_list.end());
  std::vector<int32_t> added;
  std::vector<int32_t> removed;
  std::set_difference(wanted.begin(), wanted.end(), registered_.begin(), registered_.end(),
                      std::back_inserter(added));
  std::set_difference(registered_.begin(), registered_.end(), wanted.begin(), wanted.end(),
                      std::back_inserter(removed));
  if (!removed.empty()) {
    if (FAILED(server_->UnregisterSinkChannels(removed))) {
      Drop("the data-sharing server stopped answering");
      return false;
    }
    for (int32_t id : removed) registered_.erase(id);
  }
  if (!added.empty()) {
    if (FAILED(server_->RegisterSinkChannels(added))) {
      Drop("the data-sharing server stopped answering");
      return false;
    }
    // Recorded before Describe runs, because OnChannelChanged ignores identifiers that are not in
    // registered_.
    registered_.insert(added.begin(), added.end());
    for (int32_t id : added) Describe(id);
  }
  return server_ != nullptr;
}

void DisplayConnection::Describe(int32_t id) {
  if (server_ == nullptr) return;
  DisplayChannelInfo info;
  bool found = false;
  if (SUCCEEDED(server_->GetChannelInformation(id, &info, &found)) && found) {
    client_->OnChannelInfo(id, info);
  }
}

void DisplayConnection::SetMinInterval(int64_t min_interval_ms) {
  if (min_interval_ms == min_interval_ms_) return;
  min_interval_ms_ = min_interval_ms;
  if (server_ != nullptr && FAILED(server_->RegisterSinkType(mask_, min_interval_ms_, this))) {
    Drop("the data-sharing server stopped answering");
  }
}

bool DisplayConnection::RequestArchive(const std::vector<int32_t>& ids, int64_t start, int64_t end,
                                       int32_t max_values) {
  // Sync first, so newly shown channels are registered before their archive is requested. A
  // failure part-way returns false although earlier identifiers were already asked for.
  if (!Sync()) return false;
  for (int32_t id : ids) {
    if (FAILED(server_->RequestArchiveTimeSpan(id, max_values, start, end))) {
      Drop("the data-sharing server stopped answering");
      return false;
    }
  }
  return true;
}

void DisplayConnection::OnNewMeasValues(std::span<const int32_t> ids,
                                        std::span<const double> values,
                                        std::span<const int64_t> times,
                                        std::span<const uint8_t> qualities) {
  const size_t n = std::min({ids.size(), values.size(), times.size(), qualities.size()});
  client_->OnValues(ids.first(n), values.first(n), times.first(n), qualities.first(n));
}

void DisplayConnection::OnChannelChanged(int32_t id) {
  if (registered_.contains(id)) Describe(id);
}

void DisplayConnection::OnArchiveValues(int32_t id, std::span<const double> values,
                                        std::span<const int64_t> times,
                                        std::span<const uint8_t> qualities) {
  const size_t n = std::min({values.size(), times.size(), qualities.size()});
  client_->OnArchive(id, values.first(n), times.first(n), qualities.first(n));
}

}  // namespace mv
