#ifndef MV_PLATFORM_RPC_RPC_START_REFUSAL_H_
#define MV_PLATFORM_RPC_RPC_START_REFUSAL_H_

#include <string>

#include "platform/hresult.h"

namespace mv {

// Why a server program started for a client ended without serving, handed
// to that client. The program's standard streams go nowhere once it is
// started for a client, so before it ends it leaves its reason in
// "<run>/<app_id>.refused"; the activation removes that file before it
// starts the program and reads it when the program ended without serving.

// The refusal file of server `app_id` in `run_dir`.
std::string StartRefusalPath(const std::string& run_dir, const std::string& app_id);

// Records, for the client that started this server, that it does not serve
// because of `reason` (`hr` is what the client's creation fails with). The
// reason is kept to one line of at most kMaxRefusalText bytes. False when
// the run directory or the file cannot be written.
[[nodiscard]] bool RecordStartRefusal(const std::string& home, const std::string& app_id,
                                      HRESULT hr, const std::string& reason);

// Reads the refusal at `path`: true with `hr` (a failure) and `reason` when
// a server left one there.
[[nodiscard]] bool ReadStartRefusal(const std::string& path, HRESULT* hr, std::string* reason);

// The longest reason kept.
inline constexpr size_t kMaxRefusalText = 4096;

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_START_REFUSAL_H_
