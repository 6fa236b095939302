#ifndef MV_APP_SHELL_NETWORK_STATUS_H_
#define MV_APP_SHELL_NETWORK_STATUS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mv {

// The server's answer about the PCs it shares channels with: one entry per
// PC slot. `info` flags: 1 a server is configured for the PC, 2 connected,
// 4 this PC. `last_change` is the FILETIME of the last connect or
// disconnect, 0 when none.
struct NetworkPc {
  int32_t info = 0;
  std::string name;  // "computer|display name" or a plain name
  int64_t last_change = 0;
};

// One line of the network-status list.
struct NetworkListItem {
  std::string key;   // "PC" + the slot index
  std::string text;  // the display name
  bool up = false;   // image "UP" when connected, else "DOWN"
  std::string status;  // the tool tip
};

// Builds the list of the network-status dialog from the server's answer:
// slots whose info is below 1 are left out. `text(id, fallback)` gives the
// localised texts 1251-1255; `time_text` writes a FILETIME for the user.
std::vector<NetworkListItem> BuildNetworkList(
    const std::vector<NetworkPc>& pcs,
    const std::function<std::string(int id, const std::string& fallback)>& text,
    const std::function<std::string(int64_t time)>& time_text);

class DataHub;
class RemoteObject;

// Asks the server object `server` (a DataShare) for the network status:
// first for the number of PC slots, then for the slots themselves. False
// when a call failed; `pcs` is then empty.
[[nodiscard]] bool ReadNetworkStatus(RemoteObject& server, std::vector<NetworkPc>* pcs);

// The network status through the program's own connection: nothing while
// no configuration is open (no connection) or when the server refused.
std::optional<std::vector<NetworkPc>> ReadNetworkStatus(DataHub& hub);

}  // namespace mv

#endif  // MV_APP_SHELL_NETWORK_STATUS_H_
