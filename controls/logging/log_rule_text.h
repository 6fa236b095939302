#ifndef MV_CONTROLS_LOGGING_LOG_RULE_TEXT_H_
#define MV_CONTROLS_LOGGING_LOG_RULE_TEXT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/logging/log_rule_server.h"

namespace mv {

// The rule types a user chooses from (ERuleType 1..6) with their names.
struct LogRuleTypeName {
  int32_t type;
  const char* name;
};
std::span<const LogRuleTypeName> LogRuleTypeNames();

// Rule flag that opens a group's channels for one value only.
inline constexpr int32_t kOneValueRule = 0x80;

// A span of 100 ns units as seconds ("1.5"), and back: "" reads as 0; a
// negative, non-numeric or longer than 100 years text is refused.
std::string DurationText(int64_t units);
bool ParseDuration(std::string_view text, int64_t* units);

// A list of channel identifiers ("167772161, 0x0A000002"), and back:
// decimal or 0x-hexadecimal numbers separated by commas or blanks.
std::string IdListText(const std::vector<int32_t>& ids);
bool ParseIdList(std::string_view text, std::vector<int32_t>* ids);

// One rule of the log-rules dialog in the form its cells edit.
struct LogRuleRow {
  std::string name;
  int32_t type = 2;  // ERuleType without the one-value flag
  bool one_value = false;
  std::string trips;  // "channel/trip, ..." with trip numbers 0..3
  std::string interval;
  std::string duration;
  std::string max_duration;
  std::string min_pause;
  int64_t start = 0;  // kept as they were: FILETIME bits
  int64_t stop = 0;
};

// One log group: its channel identifiers and its rules by number (1 = the
// first rule of the list).
struct LogGroupRow {
  std::string name;
  std::string channels;
  std::string rules;
};

std::vector<LogRuleRow> RuleRows(const std::vector<LogRuleDefinition>& rules);
std::vector<LogGroupRow> GroupRows(const std::vector<LogGroupDefinition>& groups);

// Reads the rows back into definitions. False with *error naming the row
// and the cell that is wrong; the outputs are then left alone.
bool ReadRows(const std::vector<LogRuleRow>& rule_rows, const std::vector<LogGroupRow>& group_rows,
              std::vector<LogRuleDefinition>* rules, std::vector<LogGroupDefinition>* groups,
              std::string* error);

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_LOG_RULE_TEXT_H_
