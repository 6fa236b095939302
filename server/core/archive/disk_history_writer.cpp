/*
 * Translates the ArchiveWriter calls of the channel rings into CDiskHistory calls and its status
 * codes back into ArchiveWriteResult. It holds no state of its own: what must last between writes,
 * the archive handle and the last archived time, travels in the request.
 */
#include "server/core/archive/disk_history_writer.h"

#include <vector>

namespace mv {

FileTime DiskHistoryWriter::RegisterChannel(ChannelID channel, EDataTypes data_type,
                                            const ArchiveChannelParams& params, bool* changed) {
  return history_.RegisterChannel(channel, data_type, changed, params.directory,
                                  params.file_size_limit, params.file_time_span);
}

ArchiveWriteResult DiskHistoryWriter::WriteValues(ArchiveWriteRequest& request) {
  // Seeded from the request because the history leaves it alone when archiving is disabled; the
  // known time is then stored back unchanged.
  FileTime last = request.last_archived_time;
  auto* found = static_cast<CChannelArchive*>(request.writer_handle);
  const int status = history_.WriteValues(
      request.channel, request.data_type, request.items.data(), request.items.size(),
      request.window_start, request.window_end, request.forced, request.archiving_disabled,
      &last, &request.archive_marker, request.collect_written ? &request.written : nullptr,
      &found);
  // Kept for the next write of this request, which can then skip the archive lookup.
  request.writer_handle = found;
  request.last_archived_time = last;
  if (status == kArchiveAllOlder) return ArchiveWriteResult::kNothingWritten;
  if (status > 0) return ArchiveWriteResult::kWritten;
  // Zero and negative codes pass through by number, so the enumerators of ArchiveWriteResult must
  // match the kArchive codes.
  return static_cast<ArchiveWriteResult>(status);
}

std::vector<ValueRecord> DiskHistoryWriter::ReadLatest(ChannelID channel, EDataTypes data_type,
                                                       int max_count) {
  return history_.ReadLatest(channel, data_type, max_count);
}

bool DiskHistoryWriter::InjectValues(ChannelID channel, std::span<const ValueRecord> records,
                                     bool* created) {
  // An empty span must stop here: a count of 0 would tell the history to merge the open injection.
  if (records.empty()) return false;
  // The history takes three parallel arrays, so the records are split up; index i stays the same
  // record in each.
  std::vector<float> values(records.size());
  std::vector<FileTime> times(records.size());
  std::vector<Quality> qualities(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    values[i] = records[i].value;
    times[i] = records[i].time;
    qualities[i] = records[i].quality;
  }
  return history_.InjectValues(records.size(), channel, values.data(), times.data(),
                               qualities.data(), created);
}

bool DiskHistoryWriter::FinishInjection(ChannelID channel) {
  // Count 0 is the signal to merge, and no arrays are read for it.
  return history_.InjectValues(0, channel, nullptr, nullptr, nullptr, nullptr);
}

bool DiskHistoryWriter::WriteDescription(ChannelID channel,
                                         const ChannelDefinition& description) {
  return history_.WriteDescription(channel, description);
}

void DiskHistoryWriter::SetChannelReduction(ChannelID channel, FileTime from, int32_t kind,
                                            float parameter) {
  history_.SetChannelReduction(channel, from, kind, parameter);
}

}  // namespace mv
