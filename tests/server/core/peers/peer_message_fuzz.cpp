// Feeds arbitrary bytes to the peer-message checks, as a hostile or broken
// peer could send them: no input may read outside the message or crash.
// The first byte picks the kind and the second whether the header is shaped
// (small entry count, offsets inside the message) so every kind's array
// checks are reached, not only its length check.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "server/core/peers/peer_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mv;
  std::vector<uint8_t> m(data, data + size);
  if (size >= 2) {
    const bool shape = (data[1] & 1) != 0;
    m[0] = static_cast<uint8_t>(data[0] % 10 + 1);
    m[1] = 0;
    if (shape && size >= 8) {
      m[4] = static_cast<uint8_t>(data[4] % 8);
      m[5] = m[6] = m[7] = 0;
      for (size_t word = 2; 4 * word + 4 <= size && word < 12; ++word) {
        const uint32_t offset = static_cast<uint32_t>(data[4 * word] % size);
        for (int i = 0; i < 4; ++i) m[4 * word + i] = static_cast<uint8_t>(offset >> (8 * i));
      }
    }
  }
  PeerMessage decoded;
  if (DecodePeerMessage(m, &decoded)) {
    SpeaksOnlyFor(decoded, 3);
    for (const Payload& part : SplitForWire(m, 64)) {
      PeerMessage again;
      if (!DecodePeerMessage(part, &again)) __builtin_trap();  // a split part must be valid
    }
  }
  return 0;
}
