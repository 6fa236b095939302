#include "server/core/archive/archive_index.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_io.h"

namespace mv {
namespace {

constexpr uint8_t kMarker[4] = {'D', 'I', 'D', 'X'};

uint32_t CheckWord(const uint8_t* data, size_t words) {
  uint32_t x = 0;
  for (size_t i = 0; i < words; ++i) x ^= GetU32(data + 4 * i);
  return x;
}

}  // namespace

void ArchiveIndex::Reset(FileTime start_time) {
  entries_.assign(1, start_time);
  data_size_ = 0;
  first_dirty_ = 0;
}

void ArchiveIndex::SetEntry(size_t k, FileTime time) {
  if (entries_.empty()) entries_.assign(1, 0);
  if (k >= entries_.size()) entries_.resize(k + 1, entries_.back());
  entries_[k] = time;
  MarkDirtyFrom(8 * k);
}

std::vector<uint8_t> ArchiveIndex::Serialize() const {
  std::vector<uint8_t> out(SerializedSize());
  size_t pos = 0;
  for (FileTime t : entries_) {
    PutU64(out.data() + pos, t);
    pos += 8;
  }
  PutU32(out.data() + pos, data_size_);
  std::memcpy(out.data() + pos + 4, kMarker, 4);
  PutU32(out.data() + pos + 8, CheckWord(out.data(), (pos + 8) / 4));
  return out;
}

bool ArchiveIndex::Parse(const uint8_t* data, size_t size) {
  size_t blocks = 0;
  if (!CheckIndexBytes(data, size, &blocks) || size != kTrailerSize + 8 * blocks) return false;
  entries_.resize(blocks + 1);
  for (size_t k = 0; k <= blocks; ++k) entries_[k] = GetU64(data + 8 * k);
  data_size_ = GetU32(data + 8 * blocks + 8);
  MarkAllOnDisk();
  return true;
}

size_t ArchiveIndex::FindBlock(FileTime t) const {
  const size_t b = blocks();
  if (b <= 1 || t <= entries_[0]) return 0;
  if (t >= entries_[b - 1]) return t <= entries_[b] ? b - 1 : b;
  // Greatest k in [0, b-1) with entries_[k] < t.
  size_t lo = 0, hi = b - 1;
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (entries_[mid] < t) lo = mid; else hi = mid;
  }
  return lo;
}

bool CheckIndexBytes(const uint8_t* data, size_t size, size_t* blocks) {
  if (size < ArchiveIndex::kTrailerSize || size % 8 != 4) return false;
  const size_t b = (size - 13) / 8;
  const size_t marker_at = 8 * b + 12;
  if (marker_at + 8 > size) return false;
  if (std::memcmp(data + marker_at, kMarker, 4) != 0) return false;
  if (GetU32(data + marker_at + 4) != CheckWord(data, 2 * b + 4)) return false;
  for (size_t k = 1; k <= b; ++k) {
    const uint64_t prev = GetU64(data + 8 * (k - 1));
    const uint64_t cur = GetU64(data + 8 * k);
    if (cur < prev || cur - prev > ArchiveIndex::kMaxTimeStep) return false;
  }
  if (blocks) *blocks = b;
  return true;
}

}  // namespace mv
