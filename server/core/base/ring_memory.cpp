#include "server/core/base/ring_memory.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <new>

#include "platform/mutex.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace mv {
namespace {

constexpr size_t kClasses = RingMemory::kLargestPooledBytes / RingMemory::kBlockAlign;

// A free block, linked into the list of its size.
struct FreeBlock {
  FreeBlock* next;
};

class Pool {
 public:
  void* Allocate(size_t block_class) {
    MutexLock lock(mutex_);
    const size_t bytes = (block_class + 1) * RingMemory::kBlockAlign;
    void* block = nullptr;
    if (FreeBlock* free_block = free_[block_class]; free_block != nullptr) {
      ASAN_UNPOISON_MEMORY_REGION(free_block, sizeof(FreeBlock));
      free_[block_class] = free_block->next;
      block = free_block;
    } else {
      if (left_ < bytes) NewRegion();
      block = next_;
      next_ += bytes;
      left_ -= bytes;
    }
    // The address checker sees a block in use as allocated and the rest of
    // the regions as out of bounds.
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    return block;
  }

  void Free(void* block, size_t block_class) {
    MutexLock lock(mutex_);
    auto* free_block = static_cast<FreeBlock*>(block);
    free_block->next = free_[block_class];
    free_[block_class] = free_block;
    ASAN_POISON_MEMORY_REGION(block, (block_class + 1) * RingMemory::kBlockAlign);
  }

 private:
  // The rest of the current region is left unused: ring blocks are small
  // beside a region.
  void NewRegion() REQUIRES(mutex_) {
    constexpr size_t kRegion = RingMemory::kRegionBytes;
    // Twice the size, so that an aligned region lies within it; the rest
    // goes back.
    void* mapped = mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                        -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kRegion - 1) & ~(uintptr_t{kRegion} - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t tail = aligned + kRegion;
    const uintptr_t end = start + 2 * kRegion;
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    // A hint: without huge pages the region works the same.
    (void)madvise(reinterpret_cast<void*>(aligned), kRegion, MADV_HUGEPAGE);
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(aligned), kRegion);
    next_ = reinterpret_cast<char*>(aligned);
    left_ = kRegion;
  }

  Mutex mutex_;
  std::array<FreeBlock*, kClasses> free_ GUARDED_BY(mutex_) = {};
  char* next_ GUARDED_BY(mutex_) = nullptr;
  size_t left_ GUARDED_BY(mutex_) = 0;
};

// Never destroyed: rings of static objects may be freed after main returns.
Pool& ThePool() {
  static Pool* pool = new Pool();
  return *pool;
}

size_t ClassOf(size_t bytes) { return (bytes - 1) / RingMemory::kBlockAlign; }

}  // namespace

void* RingMemory::Allocate(size_t bytes) {
  if (bytes > kLargestPooledBytes) return ::operator new(bytes, std::align_val_t{kBlockAlign});
  return ThePool().Allocate(ClassOf(bytes));
}

void RingMemory::Free(void* block, size_t bytes) {
  if (block == nullptr) return;
  if (bytes > kLargestPooledBytes) {
    ::operator delete(block, std::align_val_t{kBlockAlign});
    return;
  }
  ThePool().Free(block, ClassOf(bytes));
}

}  // namespace mv
