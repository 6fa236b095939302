#ifndef MV_SERVER_CORE_PEERS_PEER_ORIGIN_H_
#define MV_SERVER_CORE_PEERS_PEER_ORIGIN_H_

#include <cstdint>
#include <string>

namespace mv {

// Who sent a message, as its transport knows it: the dotted address of the
// connection's other end, and the PC number the connection was bound to by
// its first accepted configuration message (0 until then). One per
// connection, kept by the receiving transport.
struct PeerOrigin {
  std::string address;
  uint32_t pc = 0;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_PEER_ORIGIN_H_
