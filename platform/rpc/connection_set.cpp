#include "platform/rpc/connection_set.h"

#include "platform/rpc/rpc_server_connection.h"

namespace mv {

bool ConnectionSet::HasRoom() {
  std::lock_guard<std::mutex> lock(mutex_);
  ReapLocked();
  return connections_.size() < capacity_;
}

void ConnectionSet::Add(std::shared_ptr<ServerConnection> connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.push_back(connection);
  connection->Start();
}

size_t ConnectionSet::size() {
  std::lock_guard<std::mutex> lock(mutex_);
  ReapLocked();
  return connections_.size();
}

void ConnectionSet::CloseAll() {
  std::vector<std::shared_ptr<ServerConnection>> connections;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connections.swap(connections_);
  }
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
