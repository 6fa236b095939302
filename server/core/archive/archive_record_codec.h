#ifndef MV_SERVER_CORE_ARCHIVE_ARCHIVE_RECORD_CODEC_H_
#define MV_SERVER_CORE_ARCHIVE_ARCHIVE_RECORD_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/filetime.h"
#include "common/quality.h"
#include "platform/byte_io.h"
#include "server/core/base/value_record.h"

namespace mv {

// Data files are cut into blocks of this size; a record never spans two.
inline constexpr size_t kArchiveBlockSize = 2048;
inline constexpr size_t kBlockHeaderSize = 8;
inline constexpr size_t kMaxRecordSize = 14;
inline constexpr uint8_t kBlockFiller = 0xFF;
// A record is at least one byte: a block holds at most this many.
inline constexpr size_t kMaxRecordsPerBlock = kArchiveBlockSize - kBlockHeaderSize;

// Flag bits of a record.
inline constexpr uint8_t kQualityBitsMask = 0x03;
inline constexpr uint8_t kQualityIsGood = 0x00;
inline constexpr uint8_t kQualityAsPrevious = 0x01;
inline constexpr uint8_t kQualityFollows = 0x02;
inline constexpr uint8_t kValueFollows = 0x04;
inline constexpr uint8_t kTimeBitsMask = 0x38;
inline constexpr uint8_t kTimeRepeatsDifference = 0x00;
inline constexpr uint8_t kTimeAbsolute = 0x08;
inline constexpr uint8_t kTimeDifference32 = 0x28;
inline constexpr uint8_t kTimeMillis16 = 0x38;

// Encodes `record` after `previous` (time 0: first record of its block) with
// the previous time difference `previous_difference` (0: none), packing the
// value by `data_type` (EDataTypes). Writes at most kMaxRecordSize bytes to
// `out` and returns their count.
size_t EncodeRecord(const ValueRecord& record, const ValueRecord& previous,
                    uint64_t previous_difference, int32_t data_type, uint8_t* out);

// Decodes the records of one block held in `block` (`size` bytes, at most a
// block; shorter for the last block of a file). Appends them to `records`
// and, when `offsets` is given, the byte offset of each within the block.
// Stops at a filler byte or the end of the data. Returns false, and appends
// nothing, when any record is invalid or truncated, or when anything but
// filler follows the first filler byte: a damaged block is discarded whole.
// Never reads outside [block, block + size).
[[nodiscard]] bool DecodeBlockBytes(const uint8_t* block, size_t size, int32_t data_type,
                                    std::vector<ValueRecord>* records,
                                    std::vector<uint16_t>* offsets = nullptr);

// DecodeBlockBytes into `out`, which has room for kMaxRecordsPerBlock
// records: returns their count, or -1 for a damaged block (`out` then holds
// nothing of use).
int DecodeBlockInto(const uint8_t* block, size_t size, int32_t data_type, ValueRecord* out);

// How far a block (laid out as for DecodeBlockBytes) holds whole records.
struct BlockExtent {
  // Offset just behind the last record that decodes, counted from the
  // block's start; 0 when not even the first record does.
  size_t whole_length = 0;
  // The block decodes as it stands (see DecodeBlockBytes).
  bool clean = false;
};
BlockExtent MeasureBlock(const uint8_t* block, size_t size, int32_t data_type);

// The value as stored for `data_type` and read back: whole numbers for the
// integer kinds (rounded, clamped to the type's range), 0 or 1 for Boolean.
float StoredValue(float value, int32_t data_type);

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_ARCHIVE_RECORD_CODEC_H_
