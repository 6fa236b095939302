#ifndef MV_CONTROLS_LOGGER_VALUE_PUBLISHER_H_
#define MV_CONTROLS_LOGGER_VALUE_PUBLISHER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/filetime.h"
#include "platform/hresult.h"

namespace mv {

// One measured value on its way to the data-sharing server.
struct PublishedValue {
  int32_t channel_id = 0;
  double value = 0;
  FileTime time = 0;
  uint8_t quality = 0xC0;
};

// Where the simulated instrument delivers its channels and values: the
// data-sharing server in the program, a recording fake in tests. Calls come
// from the thread that drives the instrument, never with its lock held.
class ValuePublisher {
 public:
  virtual ~ValuePublisher() = default;
  // The source identifier under which the channels are added (the top 8
  // bits of every channel identifier); 0 when none.
  virtual uint32_t source_id() const = 0;
  [[nodiscard]] virtual HRESULT AddChannel(int32_t id, const std::string& name,
                                           const std::string& units) = 0;
  [[nodiscard]] virtual HRESULT RemoveChannel(int32_t id) = 0;
  [[nodiscard]] virtual HRESULT AddValues(const std::vector<PublishedValue>& values) = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_VALUE_PUBLISHER_H_
