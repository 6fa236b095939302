#ifndef MV_APP_DOCUMENT_DOCUMENT_SERVER_H_
#define MV_APP_DOCUMENT_DOCUMENT_SERVER_H_

#include <cstdint>
#include <string>

#include "platform/hresult.h"

namespace mv {

// The data-sharing server calls the document makes (gDataShare), behind an
// interface tests can fake; DataShareClient makes them over the transport.
class DocumentServer {
 public:
  virtual ~DocumentServer() = default;
  // IDataShare.SetArchiveDirectory(directory, channel id, mask).
  [[nodiscard]] virtual HRESULT SetArchiveDirectory(const std::string& directory,
                                                    int32_t channel_id, int32_t mask) = 0;
  // IDataShare.RemoveAllLogGroupsAndRules.
  [[nodiscard]] virtual HRESULT RemoveAllLogGroupsAndRules() = 0;
  // IDataShare.SetChannelDescription: replaces the description of a known
  // channel (an unknown one changes nothing and succeeds).
  [[nodiscard]] virtual HRESULT SetChannelDescription(int32_t /*channel_id*/,
                                                      const std::string& /*text*/) {
    return S_OK;
  }
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DOCUMENT_SERVER_H_
