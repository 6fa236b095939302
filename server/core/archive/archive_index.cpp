/*
 * Keeps the block times of a data file in memory, converts them to and from the index file's
 * bytes, and finds the block for a given time. The bytes are 8 per time, then the data size, a
 * marker and a check word of 4 bytes each. The XOR of all times is kept up to date with every
 * change, so the check word can be written without going through the entries again.
 */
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

// What one entry contributes to the check word.
uint32_t Halves(FileTime t) { return static_cast<uint32_t>(t) ^ static_cast<uint32_t>(t >> 32); }

}  // namespace

void ArchiveIndex::Reset(FileTime start_time) {
  entries_.assign(1, start_time);
  entries_xor_ = Halves(start_time);
  data_size_ = 0;
  first_dirty_ = 0;
}

// XORing the old time a second time cancels it, which leaves the new one in its place. Slot k must
// already exist.
void ArchiveIndex::Store(size_t k, FileTime time) {
  entries_xor_ ^= Halves(entries_[k]) ^ Halves(time);
  entries_[k] = time;
}

void ArchiveIndex::SetEntry(size_t k, FileTime time) {
  if (entries_.empty()) {
    entries_.assign(1, 0);
    entries_xor_ = 0;
  }
  while (k >= entries_.size()) {
    // New slots repeat the last time until they are set.
    entries_.push_back(entries_.back());
    // The repeated time must be counted here, because Store will cancel it for slot k. Setting
    // slot 2 of {10} to 50 gives {10, 10, 50}.
    entries_xor_ ^= Halves(entries_.back());
  }
  Store(k, time);
  MarkDirtyFrom(8 * k);
}

std::vector<uint8_t> ArchiveIndex::Serialize() const {
  std::vector<uint8_t> out(SerializedSize());
  SerializeTail(0, out.data());
  return out;
}

// Writes the image from byte `from` to its end, with that byte landing at out[0]. `from` may fall
// inside an entry: 12 skips the first 4 bytes of entry 1.
void ArchiveIndex::SerializeTail(size_t from, uint8_t* out) const {
  const size_t trailer_at = entries_.size() * 8;
  for (size_t k = from / 8; k < entries_.size(); ++k) {
    uint8_t bytes[8];
    PutU64(bytes, entries_[k]);
    const size_t at = 8 * k;
    const size_t skip = from > at ? from - at : 0;
    std::memcpy(out + at + skip - from, bytes + skip, 8 - skip);
  }
  uint8_t trailer[12];
  PutU32(trailer, data_size_);
  std::memcpy(trailer + 4, kMarker, 4);
  PutU32(trailer + 8, entries_xor_ ^ data_size_ ^ GetU32(kMarker));
  const size_t skip = from > trailer_at ? from - trailer_at : 0;
  std::memcpy(out + trailer_at + skip - from, trailer + skip, 12 - skip);
}

bool ArchiveIndex::Parse(const uint8_t* data, size_t size) {
  size_t blocks = 0;
  // Everything is checked before the first member changes, so a rejected image leaves the index as
  // it was.
  if (!CheckIndexBytes(data, size, &blocks) || size != kTrailerSize + 8 * blocks) return false;
  entries_.resize(blocks + 1);
  entries_xor_ = 0;
  for (size_t k = 0; k <= blocks; ++k) {
    entries_[k] = GetU64(data + 8 * k);
    entries_xor_ ^= Halves(entries_[k]);
  }
  data_size_ = GetU32(data + 8 * blocks + 8);
  MarkAllOnDisk();
  return true;
}

size_t ArchiveIndex::FindBlock(FileTime t) const {
  const size_t b = blocks();
  if (b <= 1 || t <= entries_[0]) return 0;
  // A time after the final entry gives b, one past the last block.
  if (t >= entries_[b - 1]) return t <= entries_[b] ? b - 1 : b;
  // Greatest k in [0, b-1) with entries_[k] < t.
  size_t lo = 0, hi = b - 1;
  // Keeps entries_[lo] < t <= entries_[hi]. With {10, 20, 30, 40} and b = 3, t = 20 gives block 0:
  // a time on this inner boundary belongs to the earlier block.
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (entries_[mid] < t) lo = mid; else hi = mid;
  }
  return lo;
}

bool CheckIndexBytes(const uint8_t* data, size_t size, size_t* blocks) {
  if (size < ArchiveIndex::kTrailerSize || size % 8 != 4) return false;
  // b blocks take 8 * (b + 1) + 12 bytes, so 28 bytes give b = 1 and the marker at 20.
  const size_t b = (size - 13) / 8;
  const size_t marker_at = 8 * b + 12;
  if (marker_at + 8 > size) return false;
  if (std::memcmp(data + marker_at, kMarker, 4) != 0) return false;
  if (GetU32(data + marker_at + 4) != CheckWord(data, 2 * b + 4)) return false;
  for (size_t k = 1; k <= b; ++k) {
    const uint64_t prev = GetU64(data + 8 * (k - 1));
    const uint64_t cur = GetU64(data + 8 * k);
    // The order is tested first, since the unsigned difference would wrap for a falling time.
    if (cur < prev || cur - prev > ArchiveIndex::kMaxTimeStep) return false;
  }
  if (blocks) *blocks = b;
  return true;
}

}  // namespace mv
