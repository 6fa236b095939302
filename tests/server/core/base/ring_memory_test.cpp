#include "server/core/base/ring_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace mv {
namespace {

struct Block {
  uint8_t* p;
  size_t bytes;
};

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % RingMemory::kBlockAlign == 0; }

// Blocks of every size a ring asks for and beyond the pooled ones, many at a
// time: each is aligned and keeps what was written into it while the others
// are written, freed and allocated again; a freed block serves the next
// block of its size.
TEST(RingMemoryTest, BlocksAreAlignedKeepTheirBytesAndAreReused) {
  const size_t sizes[] = {1, 24, 64, 65, 240, 6000, RingMemory::kLargestPooledBytes,
                          RingMemory::kLargestPooledBytes + 1, 100'000};
  std::vector<Block> blocks;
  // More than one region's worth of blocks.
  for (int round = 0; round < 60; ++round) {
    for (size_t bytes : sizes) {
      auto* p = static_cast<uint8_t*>(RingMemory::Allocate(bytes));
      ASSERT_TRUE(Aligned(p)) << bytes;
      std::memset(p, static_cast<int>(blocks.size() % 251), bytes);
      blocks.push_back(Block{p, bytes});
    }
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    for (size_t k = 0; k < b.bytes; ++k) {
      ASSERT_EQ(b.p[k], i % 251) << "block " << i << " of " << b.bytes << " bytes, byte " << k;
    }
  }
  const Block freed = blocks[5];  // 6000 bytes
  RingMemory::Free(freed.p, freed.bytes);
  EXPECT_EQ(RingMemory::Allocate(5990), freed.p);  // the same size class
  for (const Block& b : blocks) RingMemory::Free(b.p, b.bytes);
  RingMemory::Free(nullptr, 24);
}

}  // namespace
}  // namespace mv
