#ifndef MV_APP_DEVICES_BUSNET_BUSNET_STATUS_H_
#define MV_APP_DEVICES_BUSNET_BUSNET_STATUS_H_

#include <string>

namespace mv {

// String ids the bus-network and Gantner devices show.
inline constexpr int kTextNetworkName = 1198;       // "Tenrix Network"
inline constexpr int kTextChannel = 1199;           // "Channel"
inline constexpr int kTextIsmModule = 1218;         // "|1 Module"
inline constexpr int kTextDisconnect = 1219;        // "DISCONNECT"
inline constexpr int kTextUnknown = 1220;           // "Unknown"
inline constexpr int kTextOk = 1221;                // "OK"
inline constexpr int kTextStatusLine = 1222;        // "Status '|1' on '|2'"
inline constexpr int kTextMissingValues = 1223;     // "Missing values"
inline constexpr int kTextIsmNetwork = 1269;        // "|1 Network"
inline constexpr int kTextInputTypes = 1310;        // "-|S/G 1/4 br. 350 Ohms|…"
inline constexpr int kTextNoSuitableData = 1084;    // "No suitable data available in the file!"

// The status-log line of a connection change: string 1222 with the status
// text and the device's name put in.
std::string StatusLogLine(const std::string& status_text, const std::string& name);

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_BUSNET_STATUS_H_
