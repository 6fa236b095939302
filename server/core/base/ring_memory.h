#ifndef MV_SERVER_CORE_BASE_RING_MEMORY_H_
#define MV_SERVER_CORE_BASE_RING_MEMORY_H_

#include <cstddef>

namespace mv {

// Memory for the channels' value rings. The intake stores each batch into
// the rings of a thousand or more channels one after the other; in blocks of
// the ordinary heap every ring lies on pages of its own, and each store then
// waits for the processor to look up a page it has not used since the last
// batch. The blocks here are carved from regions of 2 MiB that the kernel is
// asked to back with huge pages, so the rings of a few hundred channels
// share one page. A freed block is kept for the next block of its size; the
// regions stay for the life of the process. Blocks larger than a full ring's
// come from the ordinary heap. Thread-safe.
class RingMemory {
 public:
  static constexpr size_t kRegionBytes = size_t{2} << 20;
  static constexpr size_t kBlockAlign = 64;
  static constexpr size_t kLargestPooledBytes = 8192;

  // A block of at least `bytes` bytes (> 0), aligned to kBlockAlign.
  static void* Allocate(size_t bytes);
  // Gives back a block from Allocate with the same `bytes`.
  static void Free(void* block, size_t bytes);
};

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_RING_MEMORY_H_
