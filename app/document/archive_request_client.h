#ifndef MV_APP_DOCUMENT_ARCHIVE_REQUEST_CLIENT_H_
#define MV_APP_DOCUMENT_ARCHIVE_REQUEST_CLIENT_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <mutex>

#include "controls/logging/archive_reader.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// Reads archives for the extraction through a DataShare object of its own:
// a sink of archive answers (RegisterSinkType with dsskArchiveRequests)
// that asks RequestArchiveTimeSpan per channel and waits for the answer
// event. The object's events must reach OnEvent (Advise). At most
// kMaxValuesPerChannel values are asked for per channel; the server spreads
// them over the range when it holds more.
class ArchiveRequestClient final : public ArchiveReader {
 public:
  using Invoker = std::function<InvokeResult(DispId dispid, ArgumentList& args)>;
  static constexpr int32_t kMaxValuesPerChannel = 100000;

  explicit ArchiveRequestClient(Invoker invoke,
                                std::chrono::milliseconds wait = std::chrono::seconds(30))
      : invoke_(std::move(invoke)), wait_(wait) {}
  ~ArchiveRequestClient() override;
  ArchiveRequestClient(const ArchiveRequestClient&) = delete;
  ArchiveRequestClient& operator=(const ArchiveRequestClient&) = delete;

  // Creates a DataShare object of its own (starting the server when none
  // runs), connects to its events and registers it. Null with *error when
  // that failed.
  static std::unique_ptr<ArchiveRequestClient> Connect(std::string* error);

  // Makes the object a sink of archive answers; call once after Advise.
  [[nodiscard]] HRESULT Register();
  // The object's events; keeps the archive answers. Any thread.
  HRESULT OnEvent(DispId dispid, const ArgumentList& args);

  // The channel's name and archived values between `start` and `stop`.
  // kUnknownArchiveChannel when the server does not know the channel;
  // E_FAIL when it refuses the request (not a sink) or its answer does not
  // come within the wait.
  [[nodiscard]] HRESULT ReadArchive(int32_t channel, int64_t start, int64_t stop,
                                    ArchivedChannel* out) override;

 private:
  Invoker invoke_;
  std::shared_ptr<RemoteObject> object_;  // made by Connect, else null
  uint32_t cookie_ = 0;
  std::chrono::milliseconds wait_;
  std::mutex mutex_;
  std::condition_variable answered_;
  std::map<int32_t, std::vector<ArchivedValue>> answers_;  // by channel, guarded by mutex_
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_ARCHIVE_REQUEST_CLIENT_H_
