#ifndef MV_TRIPS_CONTROL_DEMO_DEMO_SOURCE_H_
#define MV_TRIPS_CONTROL_DEMO_DEMO_SOURCE_H_

#include <array>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// A small simulated instrument for the demo: registers as a source at the
// running valdock, publishes three channels with trips, and on every Step
// sends new values and the trip events their crossings cause, so the trips
// control has something live to show.
class DemoSource {
 public:
  // Connects and defines the channels and trips. `error` tells why it failed.
  [[nodiscard]] HRESULT Open(std::string* error);
  // Publishes the values of time `t` (seconds since the start).
  void Step(double t);
  void Close();

 private:
  struct Channel {
    int32_t id = 0;
    const char* name;
    const char* units;
    int16_t exponent;
    double mean;
    double amplitude;
    double period_s;
    double high;  // trip 0, type 1 ">"
    double low;   // trip 1, type 2 "<"
    std::array<bool, 2> active{};
  };

  [[nodiscard]] HRESULT Call(int32_t dispid, ArgumentList& args);

  std::shared_ptr<RemoteObject> object_;
  std::array<Channel, 3> channels_{{
      {0, "Force 1", "N", 3, 10000, 3000, 17, 12000, 7500, {}},
      {0, "Pressure", "bar", 0, 4, 3, 11, 6.5, 1.5, {}},
      {0, "Oil temp", "C", 0, 60, 25, 29, 80, 40, {}},
  }};
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_DEMO_DEMO_SOURCE_H_
