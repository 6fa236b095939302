/*
 * Converts the start time between the text the user edits and the CURRENCY bits the caller reads,
 * and keeps it later than msec_min_time, which the caller sets before CheckTime or Ok runs.
 */
#include "app/shell/log_start_time.h"

#include "common/filetime.h"
#include "common/time_format.h"

namespace mv {

LogStartTime::LogStartTime(Services services) : services_(std::move(services)) {}

std::string LogStartTime::WholeSeconds(int64_t t) const {
  std::string text = FileTimeToText(CurrencyBitsToFileTime(t), *services_.locale);
  // Relies on the text ending in three millisecond digits: an ending of "678" becomes "000".
  if (text.size() >= 3) text.replace(text.size() - 3, 3, "000");
  return text;
}

void LogStartTime::Load() {
  valid = false;
  date_time_text = WholeSeconds(FileTimeToCurrencyBits(GetUtcFileTime(*services_.clock)));
}

void LogStartTime::CheckTime() {
  msec_time = FileTimeToCurrencyBits(
      TextToFileTime(date_time_text, *services_.locale, *services_.clock));
  if (msec_time > msec_min_time) return;
  if (!services_.embedded && services_.prompter != nullptr) {
    const std::string fallback =
        "The measurement archive already contains data that is newer than the time you "
        "specified. The time will be adapted!";
    services_.prompter->Ask(Question{services_.text ? services_.text(1239, fallback) : fallback,
                                     services_.product_name, Buttons::kOk, BoxIcon::kCritical,
                                     Answer::kOk});
  }
  // With a minimum at 5.4 s this gives 6.4 s and the text shows 6.000, still later than the
  // minimum when it is read again.
  msec_time = msec_min_time + static_cast<int64_t>(kTicksPerSecond);
  date_time_text = WholeSeconds(msec_time);
  valid = false;
}

bool LogStartTime::Ok(const std::string& name) {
  // Set before the check, because CheckTime can only clear it.
  valid = true;
  CheckTime();
  log_name = name;
  return valid;
}

}  // namespace mv
