#include "platform/heap.h"

#include <stdlib.h>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mv {

namespace {
constexpr int kLargeBlockBytes = 256 << 10;
}  // namespace

void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
  // A fixed threshold also stops the library from raising it after the
  // first large block is freed. Failure leaves the defaults, which work.
  (void)mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
  (void)mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  (void)malloc_trim(0);  // returns whether anything was given back; either is fine
#endif
}

}  // namespace mv
