#ifndef MV_SERVER_CORE_BASE_ITEM_BYTES_H_
#define MV_SERVER_CORE_BASE_ITEM_BYTES_H_

#include "platform/byte_io.h"

namespace mv {

// Queue-item and peer-message payloads are little-endian; a header of fixed
// words holds the offsets of the arrays that follow, so they are written
// front to back and read at absolute, bounds-checked offsets.
using ItemWriter = ByteWriter;
using ItemReader = OffsetReader;

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_ITEM_BYTES_H_
