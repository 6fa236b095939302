/*
 * Fetches the state of the PCs a server shares channels with and turns it into display lines. The
 * hub overload of ReadNetworkStatus takes the current connection and delegates to the server
 * overload, which fills plain NetworkPc records. BuildNetworkList works on such records alone and
 * gets its texts through callbacks, so it needs no connection.
 */
#include "app/shell/network_status.h"

#include "app/shell/data_hub.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/rpc_client.h"
#include "platform/safe_array.h"
#include "platform/variant.h"

#include <algorithm>

namespace mv {
namespace {

void ReplaceFirst(std::string* text, const std::string& marker, const std::string& value) {
  const size_t at = text->find(marker);
  if (at != std::string::npos) text->replace(at, marker.size(), value);
}

}  // namespace

std::vector<NetworkListItem> BuildNetworkList(
    const std::vector<NetworkPc>& pcs,
    const std::function<std::string(int id, const std::string& fallback)>& text,
    const std::function<std::string(int64_t time)>& time_text) {
  std::vector<NetworkListItem> items;
  for (size_t i = 0; i < pcs.size(); ++i) {
    const NetworkPc& pc = pcs[i];
    if (pc.info < 1) continue;
    // "A|B" gives the text "B" and the label "B (A)"; without a bar both are the whole name.
    const size_t bar = pc.name.find('|');
    NetworkListItem item;
    // Numbered by slot, not by list position: when slot 1 is skipped, the keys run PC0, PC2.
    item.key = "PC" + std::to_string(i);
    item.text = bar == std::string::npos ? pc.name : pc.name.substr(bar + 1);
    item.up = (pc.info & 2) != 0;
    const std::string label =
        bar == std::string::npos ? pc.name : item.text + " (" + pc.name.substr(0, bar) + ")";
    std::string status;
    if ((pc.info & 4) != 0) {
      status = text(1251, "This PC named |1");
    } else if (pc.last_change > 0) {
      status = item.up ? text(1252, "Network PC named |1, connected since |2")
                       : text(1254, "Network PC named |1, disconnected since |2");
    } else {
      status = item.up ? text(1253, "Network PC named |1, connected")
                       : text(1255, "Network PC named |1, disconnected since program start");
    }
    ReplaceFirst(&status, "|1", label);
    if (status.find("|2") != std::string::npos) ReplaceFirst(&status, "|2", time_text(pc.last_change));
    item.status = std::move(status);
    items.push_back(std::move(item));
  }
  return items;
}

bool ReadNetworkStatus(RemoteObject& server, std::vector<NetworkPc>* pcs) {
  pcs->clear();
  ArgumentList ask{{Variant(int32_t{0}), true},
                   {Variant(SafeArray::Vector(VT_I4, 0)), true},
                   {Variant(SafeArray::Vector(VT_BSTR, 0)), true},
                   {Variant(SafeArray::Vector(VT_CY, 0)), true}};
  // Results come back in `ask` itself. This first call sends a count of 0 and empty arrays, and
  // only the count is read from it.
  InvokeResult result = server.Invoke(kDispGetNetworkStatus, ask);
  int32_t count = 0;
  if (FAILED(result.hr) || FAILED(ask[0].value.ToInt32(&count))) return false;
  if (count < 1) return true;
  ask[0].value = Variant(count);
  result = server.Invoke(kDispGetNetworkStatus, ask);
  if (FAILED(result.hr)) return false;
  for (int i = 1; i <= 3; ++i) {
    if (!ask[i].value.IsArray()) return false;
  }
  const auto info = ask[1].value.Array().Elements<int32_t>();
  const auto names = ask[2].value.Array().Elements<Bstr>();
  const auto times = ask[3].value.Array().Elements<int64_t>();
  // The shortest array bounds the loop: a count of 4 with only 3 names gives 3 records.
  const size_t n = std::min({info.size(), names.size(), times.size(),
                             static_cast<size_t>(count)});
  for (size_t i = 0; i < n; ++i) {
    pcs->push_back(NetworkPc{info[i], names[i].Text(), times[i]});
  }
  return true;
}

std::optional<std::vector<NetworkPc>> ReadNetworkStatus(DataHub& hub) {
  // The local shared_ptr keeps the server object alive during both calls. An empty list is still a
  // success, distinct from nullopt.
  std::shared_ptr<RemoteObject> server = hub.source();
  std::vector<NetworkPc> pcs;
  if (server == nullptr || !ReadNetworkStatus(*server, &pcs)) return std::nullopt;
  return pcs;
}

}  // namespace mv
