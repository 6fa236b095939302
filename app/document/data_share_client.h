#ifndef MV_APP_DOCUMENT_DATA_SHARE_CLIENT_H_
#define MV_APP_DOCUMENT_DATA_SHARE_CLIENT_H_

#include <functional>
#include <memory>
#include <string>

#include "app/document/document_server.h"
#include "app/document/logging_server.h"
#include "controls/logging/archive_cleaner.h"
#include "controls/logging/log_rule_server.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// The document's and the log rules' calls to the data-sharing server,
// made on one DataShare object of the transport (gDataShare). Thread-safe
// as the object is; the main program calls it from its one thread.
class DataShareClient final : public DocumentServer,
                              public LogRuleServer,
                              public LoggingServer,
                              public ArchiveCleaner {
 public:
  // One call of a DataShare method by DISPID.
  using Invoker = std::function<InvokeResult(DispId dispid, ArgumentList& args)>;

  // Uses `object`, a DataShare object the caller created (CreateObject of
  // "Valdock.DataShare.1"); shares its ownership.
  explicit DataShareClient(std::shared_ptr<RemoteObject> object);
  // Calls through `invoke` (an object in this process, in tests).
  explicit DataShareClient(Invoker invoke) : invoke_(std::move(invoke)) {}

  // Creates a DataShare object (starting the server when none runs).
  // Null with *error when it could not be created.
  static std::unique_ptr<DataShareClient> Connect(std::string* error);

  [[nodiscard]] HRESULT SetArchiveDirectory(const std::string& directory, int32_t channel_id,
                                            int32_t mask) override;
  [[nodiscard]] HRESULT RemoveAllLogGroupsAndRules() override;
  [[nodiscard]] HRESULT SetChannelDescription(int32_t channel_id,
                                              const std::string& text) override;
  HRESULT AddLogRule(const LogRuleDefinition& rule, int32_t* number) override;
  [[nodiscard]] HRESULT AddLogGroup(const std::string& name, const std::vector<int32_t>& channels,
                                    const std::vector<int16_t>& rule_numbers,
                                    int32_t* number) override;
  [[nodiscard]] HRESULT GetChannelIDs(int32_t max, std::vector<int32_t>* ids) override;
  HRESULT GetLogGroup(int16_t group, std::string* name, bool* found) override;
  [[nodiscard]] HRESULT GetManualLogChannelIDs(int32_t rule, std::vector<int32_t>* ids) override;
  HRESULT ActivateManualLogRule(int32_t rule, bool on, int16_t* switched) override;
  [[nodiscard]] HRESULT DisableArchiving(bool disable) override;
  HRESULT LogGroupCount(int16_t* count) override;
  [[nodiscard]] HRESULT RemoveLogGroup(int16_t group) override;
  [[nodiscard]] HRESULT CleanArchives(const std::vector<int32_t>& channels, int64_t start,
                                      int64_t stop) override;

 private:
  Invoker invoke_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DATA_SHARE_CLIENT_H_
