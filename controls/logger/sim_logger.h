#ifndef MV_CONTROLS_LOGGER_SIM_LOGGER_H_
#define MV_CONTROLS_LOGGER_SIM_LOGGER_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/filetime.h"
#include "controls/logger/bus_client.h"
#include "controls/logger/card_settings.h"
#include "controls/logger/logger_ids.h"
#include "controls/logger/sim_signal.h"

namespace mv {

// One channel of a simulated card: the settings the card keeps, their copy
// in the logger's flash, the sensor it measures and its peak values.
struct SimChannel {
  SettingValues values;
  SettingValues flash;
  std::string name;        // "" stands for the card's default name
  std::string flash_name;
  SimSignal signal;
  bool peak_valid = false;
  bool peak_changed = false;
  float peak_low = 0, peak_high = 0;
  FileTime next_live = 0;      // time of the next live value; 0 before the first
  int32_t registered_id = -1;  // identifier registered with the publisher
};

// A card in a slot; an empty slot has code 255 and no channels.
struct SimCard {
  int16_t code = kCardNone;
  std::vector<SimChannel> channels;
};

// One value of the datalog buffer, by channel position (slot − 1) × 4 +
// (channel − 1), stamped with the logger's own clock.
struct LoggedValue {
  int position = 0;
  double value = 0;
  FileTime time = 0;
};

// A simulated logger on the bus.
struct SimLogger {
  int32_t model = kModelVantrel;
  int32_t serial = 0;
  std::string firmware = "V2.10";
  int16_t processor_card = 1;
  bool plugged = true;
  int64_t clock_offset = 0;  // logger clock minus PC clock, in FILETIME units
  std::array<SimCard, kMaxSlots> cards{};  // by slot, slot 1 first
  std::string configured_slots;  // the last card list the program sent
  int16_t cf_master = 0, rs232 = 19200, rs485 = 19200, value_unit = 0, display_time = 5;
  int16_t peak_mode = 0, datalog_filter = 0;
  std::array<AnalogOutput, 4> outputs{};
  // Datalog.
  bool logging = false;
  bool unknown_start = false;  // test hook: the logger lost its start time
  int refuse_position = -1;    // test hook: refuse this interval position
  std::array<double, kMaxSlots * kChannelsPerSlot> intervals{};  // ms, 0 = not logged
  std::array<FileTime, kMaxSlots * kChannelsPerSlot> next_log{};
  std::vector<LoggedValue> buffer;
  bool retrieval_allowed = false;
  bool retrieval_pending = false;
  FileTime retrieve_start = 0;
  FileTime retrieved_first = 0, retrieved_last = 0;

  int SlotCount() const { return model == kModelKorvin ? kKorvinSlots : kVantrelSlots; }
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_SIM_LOGGER_H_
