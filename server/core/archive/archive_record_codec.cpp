#include "server/core/archive/archive_record_codec.h"

#include <cmath>

#include "common/server_types.h"

namespace mv {
namespace {

// Rounds and clamps to [lo, hi]; NaN becomes 0 so a broken value cannot
// turn into undefined behaviour in the conversion.
long ToWhole(float value, long lo, long hi) {
  if (std::isnan(value)) return 0;
  const double r = std::nearbyint(static_cast<double>(value));
  if (r < static_cast<double>(lo)) return lo;
  if (r > static_cast<double>(hi)) return hi;
  return static_cast<long>(r);
}

}  // namespace

float StoredValue(float value, int32_t data_type) {
  switch (data_type) {
    case dstyInteger16: return static_cast<float>(ToWhole(value, -32768, 32767));
    case dstyBoolean: return value != 0.0f ? 1.0f : 0.0f;
    case dstyUInteger8: return static_cast<float>(ToWhole(value, 0, 255));
    default: return value;
  }
}

size_t EncodeRecord(const ValueRecord& record, const ValueRecord& previous,
                    uint64_t previous_difference, int32_t data_type, uint8_t* out) {
  const bool has_previous = previous.time != 0;
  uint8_t flags = 0;
  size_t n = 1;
  if (record.quality == kQualityGood) {
    flags |= kQualityIsGood;
  } else if (has_previous && previous.quality == record.quality) {
    flags |= kQualityAsPrevious;
  } else {
    flags |= kQualityFollows;
    out[n++] = record.quality;
  }
  if (!has_previous || FloatBits(previous.value) != FloatBits(record.value)) {
    flags |= kValueFollows;
    switch (data_type) {
      case dstyInteger16: {
        const uint16_t v = static_cast<uint16_t>(static_cast<int16_t>(ToWhole(record.value, -32768, 32767)));
        PutU16(out + n, v);
        n += 2;
        break;
      }
      case dstyBoolean: out[n++] = record.value != 0.0f ? 1 : 0; break;
      case dstyUInteger8: out[n++] = static_cast<uint8_t>(ToWhole(record.value, 0, 255)); break;
      default:
        PutU32(out + n, FloatBits(record.value));
        n += 4;
        break;
    }
  }
  const uint64_t difference = record.time - previous.time;
  if (has_previous && previous_difference != 0 && difference == previous_difference) {
    flags |= kTimeRepeatsDifference;
  } else if (has_previous && difference % 10000 == 0 && difference / 10000 <= 0xFFFF) {
    flags |= kTimeMillis16;
    PutU16(out + n, static_cast<uint16_t>(difference / 10000));
    n += 2;
  } else if (has_previous && difference <= 0xFFFFFFFFull) {
    flags |= kTimeDifference32;
    PutU32(out + n, static_cast<uint32_t>(difference));
    n += 4;
  } else {
    flags |= kTimeAbsolute;
    PutU64(out + n, record.time);
    n += 8;
  }
  out[0] = flags;
  return n;
}

namespace {

// How a value field is stored: the float32 pattern, a signed 16-bit
// integer, or an unsigned byte.
enum class ValueField { kFloat32, kInt16, kByte };

// Decodes records from the block's start until the data ends, a filler
// byte begins, or a record is invalid or truncated. `whole_length` is the
// offset just behind the last good record (0 when there is none); the scan
// is clean only when it reached the end of the data or a filler that runs
// to the end of the data. With kOut the records go to `out`, with kStarts
// their offsets to `starts` (each with room for kMaxRecordsPerBlock).
template <ValueField kField, bool kOut, bool kStarts>
BlockExtent ScanBlockAs(const uint8_t* block, size_t size, ValueRecord* out, uint16_t* starts,
                        size_t* count) {
  constexpr size_t value_size = kField == ValueField::kFloat32 ? 4 : kField == ValueField::kInt16 ? 2 : 1;
  BlockExtent extent;
  size_t n = 0;
  if (size < kBlockHeaderSize) {
    extent.clean = size == 0;
    return extent;
  }
  if (size > kArchiveBlockSize) size = kArchiveBlockSize;
  // The pseudo-record before the first one carries the header's time.
  ValueRecord previous{0.0f, GetU64(block), kQualityGood};
  FileTime before_previous = 0;
  bool first = true;
  size_t pos = kBlockHeaderSize;
  auto damaged = [&extent] {
    extent.clean = false;
    return extent;
  };
  while (pos < size && block[pos] != kBlockFiller) {
    const size_t start = pos;
    const uint8_t flags = block[pos++];
    if ((flags & 0xC0) != 0) return damaged();
    ValueRecord r;
    switch (flags & kQualityBitsMask) {
      case kQualityIsGood: r.quality = kQualityGood; break;
      case kQualityAsPrevious:
        if (first) return damaged();
        r.quality = previous.quality;
        break;
      case kQualityFollows:
        if (pos + 1 > size) return damaged();
        r.quality = block[pos++];
        break;
      default: return damaged();
    }
    if (flags & kValueFollows) {
      if (pos + value_size > size) return damaged();
      if constexpr (kField == ValueField::kInt16) {
        r.value = static_cast<float>(static_cast<int16_t>(GetU16(block + pos)));
      } else if constexpr (kField == ValueField::kByte) {
        r.value = static_cast<float>(block[pos]);
      } else {
        r.value = BitsToFloat(GetU32(block + pos));
      }
      pos += value_size;
    } else {
      if (first) return damaged();
      r.value = previous.value;
    }
    switch (flags & kTimeBitsMask) {
      case kTimeRepeatsDifference:
        if (first) return damaged();
        r.time = previous.time + (previous.time - before_previous);
        break;
      case kTimeAbsolute:
        if (pos + 8 > size) return damaged();
        r.time = GetU64(block + pos);
        pos += 8;
        break;
      case kTimeDifference32:
        if (pos + 4 > size) return damaged();
        r.time = previous.time + GetU32(block + pos);
        pos += 4;
        break;
      case kTimeMillis16:
        if (pos + 2 > size) return damaged();
        r.time = previous.time + static_cast<uint64_t>(GetU16(block + pos)) * 10000;
        pos += 2;
        break;
      default: return damaged();
    }
    before_previous = previous.time;
    previous = r;
    first = false;
    extent.whole_length = pos;
    if constexpr (kOut) out[n] = r;
    if constexpr (kStarts) starts[n] = static_cast<uint16_t>(start);
    ++n;
  }
  // Filler runs to the end of the block; anything else after it is a torn
  // or overwritten record, not a place where records end.
  for (size_t k = pos; k < size; ++k) {
    if (block[k] != kBlockFiller) return damaged();
  }
  extent.clean = true;
  if (count) *count = n;
  return extent;
}

template <bool kOut, bool kStarts>
BlockExtent ScanBlockOf(const uint8_t* block, size_t size, int32_t data_type, ValueRecord* out,
                        uint16_t* starts, size_t* count) {
  switch (data_type) {
    case dstyInteger16:
      return ScanBlockAs<ValueField::kInt16, kOut, kStarts>(block, size, out, starts, count);
    case dstyBoolean:
    case dstyUInteger8:
      return ScanBlockAs<ValueField::kByte, kOut, kStarts>(block, size, out, starts, count);
    default:
      return ScanBlockAs<ValueField::kFloat32, kOut, kStarts>(block, size, out, starts, count);
  }
}

BlockExtent ScanBlock(const uint8_t* block, size_t size, int32_t data_type, ValueRecord* out,
                      uint16_t* starts, size_t* count) {
  if (out == nullptr) return ScanBlockOf<false, false>(block, size, data_type, out, starts, count);
  if (starts == nullptr) return ScanBlockOf<true, false>(block, size, data_type, out, starts, count);
  return ScanBlockOf<true, true>(block, size, data_type, out, starts, count);
}

}  // namespace

BlockExtent MeasureBlock(const uint8_t* block, size_t size, int32_t data_type) {
  return ScanBlock(block, size, data_type, nullptr, nullptr, nullptr);
}

int DecodeBlockInto(const uint8_t* block, size_t size, int32_t data_type, ValueRecord* out) {
  size_t count = 0;
  if (!ScanBlock(block, size, data_type, out, nullptr, &count).clean) return -1;
  return static_cast<int>(count);
}

bool DecodeBlockBytes(const uint8_t* block, size_t size, int32_t data_type,
                      std::vector<ValueRecord>* records, std::vector<uint16_t>* offsets) {
  std::vector<ValueRecord> out(kMaxRecordsPerBlock);
  std::vector<uint16_t> starts(offsets ? kMaxRecordsPerBlock : 0);
  size_t count = 0;
  if (!ScanBlock(block, size, data_type, out.data(), offsets ? starts.data() : nullptr, &count)
           .clean) {
    return false;
  }
  records->insert(records->end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count));
  if (offsets) {
    offsets->insert(offsets->end(), starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(count));
  }
  return true;
}

}  // namespace mv
