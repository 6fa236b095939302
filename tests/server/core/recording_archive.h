/*
 * Logs each write under one mutex and then answers it with the result set beforehand, updating the
 * request only when that result is success. The setters decide how later calls are answered, so a
 * test sets them before it triggers the server code. The getters return copies made under the same
 * mutex, so a test can read while another thread is still writing.
 */
#ifndef MV_TESTS_SERVER_CORE_RECORDING_ARCHIVE_H_
#define MV_TESTS_SERVER_CORE_RECORDING_ARCHIVE_H_

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "server/core/archive/archive_writer.h"

namespace mv::testing_support {

// An archive that keeps in memory what the rings hand it, one call per
// write, and answers with a chosen result. Thread-safe.
class RecordingArchive : public ArchiveWriter {
 public:
  // Holds the request as it came in: the copy is taken before WriteValues clears archive_marker.
  struct Write {
    ChannelID channel;
    std::vector<ValueRecord> items;
    FileTime window_start;
    FileTime window_end;
    bool forced;
    bool archive_marker;
  };

  FileTime RegisterChannel(ChannelID channel, EDataTypes, const ArchiveChannelParams&,
                           bool*) override {
    std::lock_guard lock(mu_);
    ++registrations_[channel];
    return 0;
  }
  // The write is logged before result_ is looked at, so writes() and ItemsOf() include writes that
  // were answered with a failure.
  ArchiveWriteResult WriteValues(ArchiveWriteRequest& r) override {
    std::lock_guard lock(mu_);
    writes_.push_back(Write{r.channel, {r.items.begin(), r.items.end()}, r.window_start,
                            r.window_end, r.forced, r.archive_marker});
    // A failed or empty write leaves the request's marker, written list and last archived time as
    // the caller set them.
    if (result_ == ArchiveWriteResult::kWritten && !r.items.empty()) {
      if (r.collect_written) r.written.assign(r.items.begin(), r.items.end());
      r.archive_marker = false;
      r.last_archived_time = r.items.back().time;
    }
    return result_;
  }
  std::vector<ValueRecord> ReadLatest(ChannelID channel, EDataTypes, int max_count) override {
    std::lock_guard lock(mu_);
    std::vector<ValueRecord> all = latest_[channel];
    // Drops from the front, so the newest records stay: with 5 stored and max_count 2, the first 3
    // go.
    if (static_cast<int>(all.size()) > max_count) all.erase(all.begin(), all.end() - max_count);
    return all;
  }
  // The values are not kept, so tests must look for them elsewhere; created has to point to a
  // bool.
  bool InjectValues(ChannelID, std::span<const ValueRecord>, bool* created) override {
    *created = true;
    return true;
  }
  bool FinishInjection(ChannelID) override { return true; }
  bool WriteDescription(ChannelID channel, const ChannelDefinition& d) override {
    std::lock_guard lock(mu_);
    descriptions_.emplace_back(channel, d);
    return description_result_;
  }

  void set_result(ArchiveWriteResult r) {
    std::lock_guard lock(mu_);
    result_ = r;
  }
  void set_description_result(bool ok) {
    std::lock_guard lock(mu_);
    description_result_ = ok;
  }
  std::vector<std::pair<ChannelID, ChannelDefinition>> descriptions() const {
    std::lock_guard lock(mu_);
    return descriptions_;
  }
  void set_latest(ChannelID id, std::vector<ValueRecord> records) {
    std::lock_guard lock(mu_);
    latest_[id] = std::move(records);
  }
  std::vector<Write> writes() const {
    std::lock_guard lock(mu_);
    return writes_;
  }
  // Every item handed over for `id`, in order.
  std::vector<ValueRecord> ItemsOf(ChannelID id) const {
    std::lock_guard lock(mu_);
    std::vector<ValueRecord> out;
    for (const Write& w : writes_) {
      if (w.channel == id) out.insert(out.end(), w.items.begin(), w.items.end());
    }
    return out;
  }
  int registrations(ChannelID id) const {
    std::lock_guard lock(mu_);
    // Uses find because operator[] would insert an entry, which a const method cannot do.
    auto it = registrations_.find(id);
    return it == registrations_.end() ? 0 : it->second;
  }

 private:
  mutable std::mutex mu_;
  ArchiveWriteResult result_ = ArchiveWriteResult::kWritten;
  std::vector<Write> writes_;
  std::map<ChannelID, std::vector<ValueRecord>> latest_;
  std::map<ChannelID, int> registrations_;
  bool description_result_ = true;
  std::vector<std::pair<ChannelID, ChannelDefinition>> descriptions_;
};

}  // namespace mv::testing_support

#endif  // MV_TESTS_SERVER_CORE_RECORDING_ARCHIVE_H_
