#ifndef MV_CONTROLS_LOGGER_BUS_KEY_H_
#define MV_CONTROLS_LOGGER_BUS_KEY_H_

#include <compare>
#include <cstdint>
#include <string>

namespace mv {

// Where a logger sits: communication type and number of the port, and the
// hardware address on it. An unconnected selection has type -1.
struct BusKey {
  int32_t type = -1;
  int32_t number = 0;
  int16_t address = 1;
  friend auto operator<=>(const BusKey&, const BusKey&) = default;
  // "C<type>_<number>_<address>", the form of a logger's connect string.
  std::string Text() const {
    return "C" + std::to_string(type) + "_" + std::to_string(number) + "_" +
           std::to_string(address);
  }
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_BUS_KEY_H_
