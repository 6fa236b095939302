#ifndef MV_PLATFORM_FILE_UTIL_H_
#define MV_PLATFORM_FILE_UTIL_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace mv {

// Small file helpers shared by the stores of this folder. Each reports
// failure with false and a one-line reason naming the path and errno text.

// Creates `path` and its missing parents with `mode` (existing folders are
// left as they are). `error` may be null.
[[nodiscard]] bool MakeDirectories(const std::string& path, unsigned mode, std::string* error);

// Opens `path` with `flags` (O_RDWR, O_WRONLY, O_APPEND, O_CREAT, O_EXCL; a
// new file gets `mode`) for a writer whose folder others may write to, such
// as a shared archive folder: never through a symbolic link, never waiting on
// a FIFO, and kept only when it is a regular file of this user with no second
// name (a planted hard link would carry the writes elsewhere just as a
// symbolic one). Otherwise an invalid descriptor, with `error` (may be null)
// naming the path and the reason.
UniqueFd OpenOwnFile(const std::string& path, int flags, unsigned mode, std::string* error);

// Appends `text` to `path` (created with `mode` when missing); false, with
// `error` (may be null) naming the path and the reason, when the file cannot
// be opened (also when it is no regular file of this user: see OpenOwnFile),
// any byte could not be written or closing reports an error. Opened and
// closed per call so that no descriptor outlives a rotation of the file.
[[nodiscard]] bool AppendToFile(const std::string& path, std::string_view text,
                                std::string* error = nullptr, unsigned mode = 0600);

// The size of `path` in bytes, or 0 when it does not exist.
long long FileSizeOf(const std::string& path);

// Whether `path` (links followed) is a regular file this process may execute.
bool IsExecutableFile(const std::string& path);

enum class ReadResult { kOk, kMissing, kTooLarge, kError };
// Reads the whole of `path` into `contents`, refusing files above `max_bytes`
// and anything that is not a regular file (a FIFO, a device, a folder: kError,
// without waiting on it).
ReadResult ReadWholeFile(const std::string& path, size_t max_bytes, std::string* contents,
                         std::string* error);

// Replaces `path` by `contents` so that a reader sees either the old or the
// new file, never a part: writes a temporary beside it, syncs it, renames it
// over `path` and syncs the folder. The temporary is created exclusively and
// never through a link. A replaced file keeps its permissions (a new one gets
// `new_mode`); when `path` is a symbolic link of this user, its target is replaced
// and the link stays, while a link of another user (planted in a shared
// folder) is refused. The temporary has an unpredictable name. It is removed
// on failure and `path` is then unchanged.
// With `synced` false the temporary is not synced before the rename (a file
// whose loss in a power cut costs nothing older, such as a new one).
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view contents,
                                       std::string* error, unsigned new_mode = 0600,
                                       bool synced = true);

// Removes the temporaries that WriteFileAtomically left beside `path` when
// its writer died mid-write ("<path>.tmp.<pid>.<n>" of a process that no
// longer runs). Temporaries of running processes are left alone. Returns how
// many were removed; failures are not reported (the next call tries again).
int RemoveStaleTemporaries(const std::string& path);

}  // namespace mv

#endif  // MV_PLATFORM_FILE_UTIL_H_
