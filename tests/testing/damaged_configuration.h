#ifndef MV_TESTS_TESTING_DAMAGED_CONFIGURATION_H_
#define MV_TESTS_TESTING_DAMAGED_CONFIGURATION_H_

// Damaged copies of a configuration file whose property bags still pass
// their check words, so that the damage reaches the readers of the records
// instead of being refused at the first bag.
//
// The damage is a list of edits: one op byte, then its arguments. Op % 4:
// 0 flips bits of a byte (two position bytes, the mask), 1 drops a record
// (which one), 2 repeats one (which one), 3 sets a byte (two position
// bytes, the value). A position is a share of the file (0..65535 of its
// length). The first byte may also cut the file short: when it is 0xFF, to
// the next byte's share (of 256).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/byte_io.h"
#include "platform/crc32.h"

namespace mv {

inline constexpr size_t kConfigurationFrameBytes = 12;  // a record's variant header
inline constexpr size_t kPropertyBagHeaderBytes = 16;   // magic, version, flags, length, check word

// Byte ranges [begin, end) of the records of `file`, as far as they frame.
inline std::vector<std::pair<size_t, size_t>> ConfigurationRecordRanges(
    const std::vector<uint8_t>& file) {
  std::vector<std::pair<size_t, size_t>> records;
  size_t at = 0;
  while (at + kConfigurationFrameBytes <= file.size()) {
    const uint32_t size = GetU32(&file[at + 4]);
    if (size > file.size() - at - kConfigurationFrameBytes) break;
    records.emplace_back(at, at + kConfigurationFrameBytes + size);
    at += kConfigurationFrameBytes + size;
  }
  return records;
}

// Sets the check word of every property bag in `file` that its own length
// field keeps inside the file. A nested bag lies behind the header of the
// bag that holds it, so going from the last bag to the first fixes the inner
// check words before the outer ones are computed over them.
inline void FixCheckWords(std::vector<uint8_t>* file) {
  std::vector<uint8_t>& f = *file;
  if (f.size() < kPropertyBagHeaderBytes) return;
  for (size_t at = f.size() - kPropertyBagHeaderBytes + 1; at-- > 0;) {
    if (f[at] != 'M' || f[at + 1] != 'V' || f[at + 2] != 'P' || f[at + 3] != 'B') continue;
    const uint32_t length = GetU32(&f[at + 8]);
    if (length > f.size() - at - kPropertyBagHeaderBytes) continue;
    PutU32(&f[at + 12], Crc32(&f[at + kPropertyBagHeaderBytes], length));
  }
}

// `original` with the edits of `edits` (see the top of this file) applied
// and its check words computed again.
inline std::vector<uint8_t> DamagedConfiguration(const std::vector<uint8_t>& original,
                                                 const uint8_t* edits, size_t size) {
  std::vector<uint8_t> file = original;
  const uint8_t* data = edits;
  size_t i = 0;
  if (size >= 2 && data[0] == 0xFF) {
    file.resize(file.size() * data[1] / 256);
    i = 2;
  }
  auto position = [&](size_t k) {
    return file.empty() ? 0 : ((size_t{data[k]} << 8 | data[k + 1]) * file.size()) >> 16;
  };
  while (i < size && !file.empty()) {
    const uint8_t op = data[i++] % 4;
    if ((op == 0 || op == 3) && i + 3 <= size) {
      const size_t at = position(i);
      file[at] = op == 0 ? file[at] ^ data[i + 2] : data[i + 2];
      i += 3;
    } else if ((op == 1 || op == 2) && i < size) {
      const auto records = ConfigurationRecordRanges(file);
      if (records.empty()) break;
      const auto [begin, end] = records[data[i++] % records.size()];
      const std::vector<uint8_t> record(file.begin() + begin, file.begin() + end);
      if (op == 1) {
        file.erase(file.begin() + begin, file.begin() + end);
      } else {
        file.insert(file.begin() + end, record.begin(), record.end());
      }
    } else {
      break;
    }
  }
  FixCheckWords(&file);
  return file;
}

}  // namespace mv

#endif  // MV_TESTS_TESTING_DAMAGED_CONFIGURATION_H_
