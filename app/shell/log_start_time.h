#ifndef MV_APP_SHELL_LOG_START_TIME_H_
#define MV_APP_SHELL_LOG_START_TIME_H_

#include <cstdint>
#include <functional>
#include <string>

#include "app/shell/prompter.h"
#include "common/clock.h"
#include "common/locale_info.h"

namespace mv {

// The logic of the log start dialog (frmLogStartTime): the name under
// which a logger's retrieved data is archived and, when the data carries no
// start time, the start time the user enters, which must be later than the
// newest archived time of the logger's channels.
class LogStartTime {
 public:
  struct Services {
    const LocaleInfo* locale = nullptr;
    const Clock* clock = nullptr;
    Prompter* prompter = nullptr;  // null or embedded: no message
    bool embedded = false;
    std::string product_name;
    std::function<std::string(int id, const std::string& fallback)> text;
  };
  // `services` pointers must outlive the object.
  explicit LogStartTime(Services services);

  // The dialog loads: not valid; the time box shows now, in whole seconds.
  void Load();
  // The time box lost the focus (and OK): reads the shown time; one not
  // later than msec_min_time (an unreadable text counts as 0) is replaced
  // by msec_min_time + 1 s, with a message unless started for automation,
  // and the dialog is no longer valid.
  void CheckTime();
  // OK with the name box's text: true when the dialog may close.
  bool Ok(const std::string& name);

  // Public fields as the caller and the window use them. Times are FILETIME
  // values held as signed 64-bit CURRENCY bits.
  int64_t msec_time = 0;
  int64_t msec_min_time = 0;
  std::string log_name;
  bool valid = false;
  std::string date_time_text;

 private:
  // `t` as text, its milliseconds shown as "000".
  std::string WholeSeconds(int64_t t) const;

  Services services_;
};

}  // namespace mv

#endif  // MV_APP_SHELL_LOG_START_TIME_H_
