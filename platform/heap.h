#ifndef MV_PLATFORM_HEAP_H_
#define MV_PLATFORM_HEAP_H_

namespace mv {

// The allocator's seam for long-running servers. The C library keeps what a
// thread freed in that thread's arena, and after a large block was freed it
// serves later large blocks from the arenas too: a burst of big calls on
// many connections would leave the server holding their memory for good.

// Gives blocks of 256 KiB and more their own mappings, returned to the
// system when freed. Call once at the start of a server process.
void KeepLargeBlocksApart();

// Hands the free memory of every arena back to the system; for the end of
// a burst, such as a connection that closed.
void ReturnFreeMemory();

}  // namespace mv

#endif  // MV_PLATFORM_HEAP_H_
