#ifndef MV_SERVER_CORE_ARCHIVE_DISK_HISTORY_WRITER_H_
#define MV_SERVER_CORE_ARCHIVE_DISK_HISTORY_WRITER_H_

#include "server/core/archive/archive_writer.h"
#include "server/core/archive/disk_history.h"

namespace mv {

// The channel rings' way to the disk: adapts the ArchiveWriter seam to the
// archive manager CDiskHistory, which the rest of the server (directory
// changes, reads, cleaning, reductions) also uses directly. A write refused
// only because every item was older than the archive is reported as
// "nothing written": it is a skip, not a disk failure, so it must not raise
// the file alarm nor close the channel's archive window.
class DiskHistoryWriter : public ArchiveWriter {
 public:
  // `history` must outlive the writer.
  explicit DiskHistoryWriter(CDiskHistory& history) : history_(history) {}

  FileTime RegisterChannel(ChannelID channel, EDataTypes data_type,
                           const ArchiveChannelParams& params, bool* changed) override;
  ArchiveWriteResult WriteValues(ArchiveWriteRequest& request) override;
  std::vector<ValueRecord> ReadLatest(ChannelID channel, EDataTypes data_type,
                                      int max_count) override;
  bool InjectValues(ChannelID channel, std::span<const ValueRecord> records,
                    bool* created) override;
  bool FinishInjection(ChannelID channel) override;
  bool WriteDescription(ChannelID channel, const ChannelDefinition& description) override;
  void SetChannelReduction(ChannelID channel, FileTime from, int32_t kind,
                           float parameter) override;

  CDiskHistory& history() { return history_; }

 private:
  CDiskHistory& history_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_DISK_HISTORY_WRITER_H_
