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
  // IDataShare.SetChannelDescription(channel id, text): the server tells its
  // sinks and peers of the changed channel.
  [[nodiscard]] virtual HRESULT SetChannelDescription(int32_t /*channel_id*/,
                                                      const std::string& /*text*/) {
    return E_NOTIMPL;
  }
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DOCUMENT_SERVER_H_
