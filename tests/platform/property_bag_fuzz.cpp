// Feeds arbitrary bytes to the property-bag reader, both as they come and
// wrapped in a valid header and checksum so that the value decoder itself is
// reached. Whatever is accepted must write back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/crc32.h"
#include "platform/property_bag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mv::PropertyBag bag;
  (void)bag.SetContents(std::span(data, size));

  std::vector<uint8_t> sealed = {'M', 'V', 'P', 'B', 1, 0, 0, 0};
  const uint32_t length = static_cast<uint32_t>(size);
  const uint32_t crc = mv::Crc32(data, size);
  for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<uint8_t>(length >> (8 * i)));
  for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  sealed.insert(sealed.end(), data, data + size);
  if (bag.SetContents(sealed) == mv::S_OK) {
    mv::PropertyBag again;
    if (again.SetContents(bag.Contents()) != mv::S_OK || !(again == bag)) std::abort();
  }
  return 0;
}
