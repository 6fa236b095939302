#ifndef MV_TESTS_TESTING_SEALED_BAG_H_
#define MV_TESTS_TESTING_SEALED_BAG_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/crc32.h"

namespace mv {

// `body` framed as a property bag with a valid header and checksum, so that a
// fuzz target's bytes reach the value decoder instead of stopping at the
// checksum.
inline std::vector<uint8_t> SealedPropertyBag(const uint8_t* body, size_t size) {
  std::vector<uint8_t> sealed = {'M', 'V', 'P', 'B', 1, 0, 0, 0};
  const uint32_t length = static_cast<uint32_t>(size);
  const uint32_t crc = Crc32(body, size);
  for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<uint8_t>(length >> (8 * i)));
  for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  sealed.insert(sealed.end(), body, body + size);
  return sealed;
}

}  // namespace mv

#endif  // MV_TESTS_TESTING_SEALED_BAG_H_
