/*
 * Tracks a listener's connections under one mutex: Add starts each one, and asking for room or the
 * count first reaps those that have finished.
 */
#include "platform/rpc/connection_set.h"

#include "platform/mutex.h"
#include "platform/rpc/rpc_server_connection.h"

namespace mv {

bool ConnectionSet::HasRoom() {
  MutexLock lock(mutex_);
  ReapLocked();
  return connections_.size() < capacity_;
}

void ConnectionSet::Add(std::shared_ptr<ServerConnection> connection) {
  MutexLock lock(mutex_);
  connections_.push_back(connection);
  connection->Start();
}

size_t ConnectionSet::size() {
  MutexLock lock(mutex_);
  ReapLocked();
  return connections_.size();
}

void ConnectionSet::CloseAll() {
  std::vector<std::shared_ptr<ServerConnection>> connections;
  {
    // Taking the list out under the lock lets the joins below run without it; a second call finds
    // an empty list.
    MutexLock lock(mutex_);
    connections.swap(connections_);
  }
  // Shutting all down before the first join lets the readers end side by side.
  for (auto& c : connections) c->Shutdown();
  for (auto& c : connections) c->Join();
}

void ConnectionSet::ReapLocked() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->finished()) {
      (*it)->Join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace mv
