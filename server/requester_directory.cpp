/*
 * Numbers sinks and finds them again by number, holding plain pointers that it does not delete.
 */
#include "server/requester_directory.h"

namespace mv {

uint32_t RequesterDirectory::Add(CSink* sink) {
  uint32_t requester = next_;
  while (requester == 0 || sinks_.count(requester) != 0) ++requester;
  // After 4294967295 this wraps to 0, which the next Add skips.
  next_ = requester + 1;
  sinks_[requester] = sink;
  return requester;
}

void RequesterDirectory::Remove(uint32_t requester) { sinks_.erase(requester); }

CSink* RequesterDirectory::Find(uint32_t requester) const {
  auto it = sinks_.find(requester);
  return it == sinks_.end() ? nullptr : it->second;
}

}  // namespace mv
