#ifndef MV_SERVER_REQUESTER_DIRECTORY_H_
#define MV_SERVER_REQUESTER_DIRECTORY_H_

#include <cstdint>
#include <unordered_map>

#include "server/core/delivery/sink.h"

namespace mv {

// The requester numbers of the DataShare objects: an archive request for
// another PC's channel carries the asking object's number there, and the
// answer carries it back, so the values reach the sink that asked. A number
// is never 0 and is not reused while its object exists.
//
// Requires the server's global lock for every call: objects come and go
// under it, and answers are delivered under it.
class RequesterDirectory {
 public:
  // A number for `sink` (which must stay valid until Remove).
  uint32_t Add(CSink* sink);
  void Remove(uint32_t requester);
  // The sink of `requester`; null when that object is gone.
  CSink* Find(uint32_t requester) const;

 private:
  uint32_t next_ = 1;
  std::unordered_map<uint32_t, CSink*> sinks_;
};

}  // namespace mv

#endif  // MV_SERVER_REQUESTER_DIRECTORY_H_
