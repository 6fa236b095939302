#ifndef MV_APP_DEVICES_LOGGER_PORT_LIST_H_
#define MV_APP_DEVICES_LOGGER_PORT_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// One communication port a logger control offers.
struct LoggerPort {
  int32_t type = 0;
  int32_t number = 0;
  std::string name;
};

// A logger control's port list (DISPID 1005): "<preselected>," then
// "<type>,<number>,<name>," per port. `preselected` is the zero-based
// position among `ports` of the port to choose first; -1 when the text
// names none that exists.
struct LoggerPortList {
  std::vector<LoggerPort> ports;
  int preselected = -1;
};

// Reads a port list. The number of ports is the index of the last field
// divided by 3, less 1, rounded, plus 1 (a trailing comma leaves an empty
// last field, so this is the number of complete groups); a group cut short
// reads its missing fields as 0 and "".
LoggerPortList ParsePortList(std::string_view text);

// The hardware address a text gives: its leading number when that is a
// whole address 1..255, else 1 (also for a text that is no number).
int16_t AddressFromText(std::string_view text);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_PORT_LIST_H_
