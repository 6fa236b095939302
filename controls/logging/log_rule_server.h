#ifndef MV_CONTROLS_LOGGING_LOG_RULE_SERVER_H_
#define MV_CONTROLS_LOGGING_LOG_RULE_SERVER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"

namespace mv {

// One log rule as IDataShare.AddLogRule takes it. Times are CURRENCY raw
// values (milliseconds × 10000; start and stop are FILETIME bits).
struct LogRuleDefinition {
  std::string name{};
  int32_t type = 0;  // ERuleType, plus 128 for the one-value flag
  std::vector<int32_t> trip_channels{};
  std::vector<int16_t> trip_numbers{};
  int64_t activation_interval = 0;
  int64_t activation_duration = 0;
  int64_t activation_start = 0;
  int64_t activation_stop = 0;
  int64_t max_duration = 0;
  int64_t min_pause = 0;
};

// One log group: its channels and the rules (indexes into the component's
// rule list) that switch it.
struct LogGroupDefinition {
  std::string name;
  std::vector<int32_t> channels;
  std::vector<int16_t> rules;
};

// The server calls of the log-rules component.
class LogRuleServer {
 public:
  virtual ~LogRuleServer() = default;
  // IDataShare.AddLogRule; *number receives the server's rule number.
  [[nodiscard]] virtual HRESULT AddLogRule(const LogRuleDefinition& rule, int32_t* number) = 0;
  // IDataShare.AddLogGroup with the server's rule numbers.
  [[nodiscard]] virtual HRESULT AddLogGroup(const std::string& name,
                                            const std::vector<int32_t>& channels,
                                            const std::vector<int16_t>& rule_numbers,
                                            int32_t* number) = 0;
  [[nodiscard]] virtual HRESULT RemoveAllLogGroupsAndRules() = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_LOG_RULE_SERVER_H_
