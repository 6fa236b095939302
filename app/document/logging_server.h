#ifndef MV_APP_DOCUMENT_LOGGING_SERVER_H_
#define MV_APP_DOCUMENT_LOGGING_SERVER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "controls/logging/log_rule_server.h"
#include "platform/hresult.h"

namespace mv {

// The data-sharing server calls of logging control and manual logging
// (gDataShare), behind an interface tests can fake. DataShareClient makes
// them over the transport. A failed HRESULT leaves the outputs untouched.
class LoggingServer {
 public:
  virtual ~LoggingServer() = default;
  // IDataShare.GetChannelIDs: at most `max` identifiers the server knows.
  [[nodiscard]] virtual HRESULT GetChannelIDs(int32_t max, std::vector<int32_t>* ids) = 0;
  // IDataShare.AddLogRule; *number receives the server's rule number.
  [[nodiscard]] virtual HRESULT AddLogRule(const LogRuleDefinition& rule, int32_t* number) = 0;
  // IDataShare.AddLogGroup; *number receives the group number.
  [[nodiscard]] virtual HRESULT AddLogGroup(const std::string& name,
                                            const std::vector<int32_t>& channels,
                                            const std::vector<int16_t>& rule_numbers,
                                            int32_t* number) = 0;
  // IDataShare.GetLogGroup (0-based): *found false when there is no such
  // group; *name its name otherwise.
  [[nodiscard]] virtual HRESULT GetLogGroup(int16_t group, std::string* name, bool* found) = 0;
  // IDataShare.GetManualLogChannelIDs: the channels the manual rules log
  // (rule -1: every manual rule).
  [[nodiscard]] virtual HRESULT GetManualLogChannelIDs(int32_t rule,
                                                       std::vector<int32_t>* ids) = 0;
  // IDataShare.ActivateManualLogRule: *switched the number of manual rule
  // entries switched.
  [[nodiscard]] virtual HRESULT ActivateManualLogRule(int32_t rule, bool on,
                                                      int16_t* switched) = 0;
  [[nodiscard]] virtual HRESULT DisableArchiving(bool disable) = 0;
  [[nodiscard]] virtual HRESULT LogGroupCount(int16_t* count) = 0;
  [[nodiscard]] virtual HRESULT RemoveLogGroup(int16_t group) = 0;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_LOGGING_SERVER_H_
