// Feeds arbitrary bytes to the property-bag reader, both as they come and
// wrapped in a valid header and checksum so that the value decoder itself is
// reached. Whatever is accepted must write back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/property_bag.h"
#include "tests/testing/sealed_bag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mv::PropertyBag bag;
  (void)bag.SetContents(std::span(data, size));

  const std::vector<uint8_t> sealed = mv::SealedPropertyBag(data, size);
  if (bag.SetContents(sealed) == mv::S_OK) {
    mv::PropertyBag again;
    if (again.SetContents(bag.Contents()) != mv::S_OK || !(again == bag)) std::abort();
  }
  return 0;
}
