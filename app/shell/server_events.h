#ifndef MV_APP_SHELL_SERVER_EVENTS_H_
#define MV_APP_SHELL_SERVER_EVENTS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// Replaces the first `placeholder` in `text` by `value`; text without it is
// returned unchanged.
std::string ReplaceFirst(std::string text, std::string_view placeholder, std::string_view value);

// One entry of a trips event.
struct TripEntry {
  int32_t channel_id = 0;
  int32_t trip_number = 0;
  bool active = false;
};

// The main window's handlers of the server's status and trips events: each
// writes its line into the day's status log. User-interface thread only;
// the server's events are handed over to that thread before they get here.
class ServerEventLog {
 public:
  struct Hooks {
    // The text of a string id in the program's current language.
    std::function<std::string(int id)> text;
    // The name of a channel the server knows; nothing when it does not.
    std::function<std::optional<std::string>(int32_t channel_id)> channel_name;
    // Writes one line into the status log.
    std::function<void(const std::string& line)> store_in_log;
    // The log-group status pass, after every log status event.
    std::function<void()> update_log_group_status;
  };

  explicit ServerEventLog(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Only file-I/O alarms (type 1) are written.
  void OnAlarmStatus(int32_t alarm_type, bool active, int32_t channel_id);
  // Types without a text (3 and unknown ones) write nothing; the log-group
  // pass runs for every type.
  void OnLogStatus(int32_t message_type, int32_t group, int32_t rule);
  // Bit 0x02 of `pc_info`: connected. Only the part of `pc_name` after its
  // first "|" is shown.
  void OnNetworkStatus(const std::string& pc_name, int32_t pc_info);
  // One line per entry, in order.
  void OnTrips(const std::vector<TripEntry>& trips);

  // The name shown for a channel: its server name, else "#" and the
  // identifier in upper-case hexadecimal.
  std::string ChannelName(int32_t channel_id) const;

 private:
  void Store(const std::string& line) const;
  Hooks hooks_;
};

// The string id of a log status message type and rule; 0 when the type has
// no text.
int LogStatusTextId(int32_t message_type, int32_t rule);

}  // namespace mv

#endif  // MV_APP_SHELL_SERVER_EVENTS_H_
