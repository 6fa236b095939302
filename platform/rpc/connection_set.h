#ifndef MV_PLATFORM_RPC_CONNECTION_SET_H_
#define MV_PLATFORM_RPC_CONNECTION_SET_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/mutex.h"

namespace mv {

class ServerConnection;

// The connections one listener serves, at most `capacity` at once.
// Finished connections are joined and dropped whenever room is asked for or
// the set is counted, so a listener never holds a client that has gone.
// Thread-safe; the listener's acceptor is its only writer.
class ConnectionSet {
 public:
  explicit ConnectionSet(size_t capacity) : capacity_(capacity) {}

  // Drops finished connections; whether one more fits.
  bool HasRoom();
  // Keeps `connection` and starts its reader. Call after HasRoom.
  void Add(std::shared_ptr<ServerConnection> connection);
  // Connections being served now (finished ones dropped first).
  size_t size();
  // Shuts every connection down, waits for their readers and forgets them.
  // Idempotent.
  void CloseAll();

 private:
  void ReapLocked() REQUIRES(mutex_);

  const size_t capacity_;
  Mutex mutex_;
  std::vector<std::shared_ptr<ServerConnection>> connections_ GUARDED_BY(mutex_);
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_CONNECTION_SET_H_
