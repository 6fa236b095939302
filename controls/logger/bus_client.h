#ifndef MV_CONTROLS_LOGGER_BUS_CLIENT_H_
#define MV_CONTROLS_LOGGER_BUS_CLIENT_H_

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/filetime.h"
#include "controls/logger/bus_key.h"
#include "controls/logger/card_settings.h"
#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// One analog output of a logger: which input drives it and its two-point
// scaling.
struct AnalogOutput {
  int16_t input = 0;
  float scale_in1 = 0, scale_out1 = 0, scale_in2 = 1, scale_out2 = 1;
};

// The values a logger control keeps while no device answers at its
// selection; they become the device's when written while it answers.
struct LoggerShadow {
  int32_t serial = 0;
  int16_t cf_master = 0, rs232 = 19200, rs485 = 19200, value_unit = 0, peak_mode = 0;
  int16_t datalog_filter = 0;
  int16_t processor_card = -1;
  std::string intervals;  // the last interval list taken without a device
  std::array<AnalogOutput, 4> outputs{};
};

// A control's place on the simulated bus: what it is bound to, what it keeps
// of its own, and the events waiting for the next poll. Every field is owned
// by the LoggerBus and guarded by its lock; the control only reads them
// through the bus.
class BusClient {
 public:
  enum class Kind { kLogger, kTx2b, kRvc };
  explicit BusClient(Kind kind) : kind_(kind) {}
  virtual ~BusClient() = default;
  BusClient(const BusClient&) = delete;
  BusClient& operator=(const BusClient&) = delete;

 protected:
  // Raises one event of this control to its host. Called by LoggerBus::Poll
  // on the polling thread, with no lock held.
  virtual void RaiseBusEvent(DispId dispid, const ArgumentList& args) = 0;

 private:
  friend class LoggerBus;

  const Kind kind_;
  BusKey key_;
  // Card controls: slot and channel counted from 0.
  int16_t slot_ = 0;
  int16_t channel_ = 0;
  int32_t language_ = 0;
  // Logger controls.
  bool selected_ = false;
  int16_t logical_number_ = -1;
  LoggerShadow shadow_;
  // Card controls: the settings kept while no card answers, and the writes
  // of an open batch.
  SettingValues local_;
  std::string local_name_;
  bool in_batch_ = false;
  SettingValues batch_;
  std::vector<std::pair<DispId, ArgumentList>> pending_;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_BUS_CLIENT_H_
