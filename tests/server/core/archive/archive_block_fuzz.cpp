// Feeds arbitrary bytes to the block decoder (as every data type) and to
// the index check and parser: they must never read outside their buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "server/core/archive/archive_index.h"
#include "server/core/archive/archive_record_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Copy into an exact-size heap buffer so a sanitizer sees any overread.
  const std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* p = bytes.empty() ? nullptr : bytes.data();
  const size_t block = size < mv::kArchiveBlockSize ? size : mv::kArchiveBlockSize;
  for (int32_t type = 0; type < 7; ++type) {
    std::vector<mv::ValueRecord> records;
    std::vector<uint16_t> offsets;
    // Any outcome is fine for a fuzzed block; only a crash counts.
    if (p != nullptr) (void)mv::DecodeBlockBytes(p, block, type, &records, &offsets);
  }
  size_t blocks = 0;
  if (p != nullptr && mv::CheckIndexBytes(p, size, &blocks)) {
    mv::ArchiveIndex index;
    (void)index.Parse(p, size);  // a refused index must still answer FindBlock
    index.FindBlock(size > 8 ? mv::GetU64(p) : 0);
  }
  return 0;
}
