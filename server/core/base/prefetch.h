#ifndef MV_SERVER_CORE_BASE_PREFETCH_H_
#define MV_SERVER_CORE_BASE_PREFETCH_H_

namespace mv {

// Asks the processor to load the cache line holding `p` ahead of its use
// (for reading, or for writing): a hint that changes nothing, for loops
// that visit many objects scattered in memory one after the other. The
// empty volatile asm hands the address over as if it were used: GCC drops a
// prefetch whose address it computed from loads otherwise.
inline void PrefetchLine(const void* p) {
  __asm__ volatile("" : "+r"(p));
  __builtin_prefetch(p, 0);
}
inline void PrefetchLineForWrite(const void* p) {
  __asm__ volatile("" : "+r"(p));
  __builtin_prefetch(p, 1);
}

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_PREFETCH_H_
