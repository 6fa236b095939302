#ifndef MV_PLATFORM_CRC32_H_
#define MV_PLATFORM_CRC32_H_

#include <cstddef>
#include <cstdint>

namespace mv {

// CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320, as zlib computes it)
// of `size` bytes at `data`; Crc32("123456789") is 0xCBF43926.
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace mv

#endif  // MV_PLATFORM_CRC32_H_
