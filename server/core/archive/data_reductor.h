#ifndef MV_SERVER_CORE_ARCHIVE_DATA_REDUCTOR_H_
#define MV_SERVER_CORE_ARCHIVE_DATA_REDUCTOR_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/filetime.h"
#include "common/server_types.h"
#include "server/core/archive/archive_record_codec.h"

namespace mv {

// Thins or averages one channel's values on their way into its data files.
// The setting in force changes over time: settings are kept in a list
// ordered by their from-time and each value is reduced by the setting valid
// at its own time, so values that arrive late still get the old setting.
// Owned by a CChannelArchive; not thread-safe (the archive manager's lock
// guards it).
class CDataReductor {
 public:
  // Starts with no reduction (kind 0, parameter 1.0, from-time 0).
  CDataReductor();

  // With `from` 0 replaces the setting in force at once (a pending average
  // is kept, not finished). Otherwise drops settings that lie more than
  // 60 s before `from` (keeping the one in force) and inserts or updates
  // the entry for `from`. Kinds outside EDataReduction pass every value.
  void SetReduction(FileTime from, int32_t kind, float parameter);

  // Reduces a time-ordered run and appends the records to keep to `out`
  // (at most two per input record). Values of quality 0x05, 0x06 or 0xC4
  // (with or without bit 0x20) are never kept. Output qualities have bit
  // 0x20 cleared: these values are being archived.
  void Reduce(const ValueRecord* in, size_t count, std::vector<ValueRecord>* out);

  // Outputs a pending average (kinds 2 and 4) and empties the accumulator.
  void Flush(std::vector<ValueRecord>* out);

  // The setting in force (for tests and diagnostics).
  int32_t kind() const { return settings_.front().kind; }
  float parameter() const { return settings_.front().parameter; }
  size_t setting_count() const { return settings_.size(); }

 private:
  struct Setting {
    int32_t kind;
    float parameter;
    FileTime from;
  };

  void SelectSetting(FileTime t, std::vector<ValueRecord>* out);
  void Apply(const ValueRecord& r, std::vector<ValueRecord>* out);
  void EmitAverage(std::vector<ValueRecord>* out);
  static void Emit(ValueRecord r, std::vector<ValueRecord>* out);

  std::vector<Setting> settings_;  // front() is the setting in force
  ValueRecord acc_{0.0f, 0, 0};    // time 0: empty
  uint32_t n_ = 0;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_DATA_REDUCTOR_H_
