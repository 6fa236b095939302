#ifndef MV_PLATFORM_FILE_UTIL_H_
#define MV_PLATFORM_FILE_UTIL_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace mv {

// Small file helpers shared by the stores of this folder. Each reports
// failure with false and a one-line reason naming the path and errno text.

// Creates `path` and its missing parents with `mode` (existing folders are
// left as they are). `error` may be null.
[[nodiscard]] bool MakeDirectories(const std::string& path, unsigned mode, std::string* error);

// Appends `text` to `path` (created with `mode` when missing); false, with
// `error` (may be null) naming the path and the reason, when the file cannot
// be opened, any byte could not be written or closing reports an error.
// Opened and closed per call so that no descriptor outlives a rotation of
// the file.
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
// 0600); when `path` is a symbolic link, its target is replaced and the link
// stays. The temporary is removed on failure and `path` is then unchanged.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view contents,
                                       std::string* error);

// Removes the temporaries that WriteFileAtomically left beside `path` when
// its writer died mid-write ("<path>.tmp.<pid>.<n>" of a process that no
// longer runs). Temporaries of running processes are left alone. Returns how
// many were removed; failures are not reported (the next call tries again).
int RemoveStaleTemporaries(const std::string& path);

}  // namespace mv

#endif  // MV_PLATFORM_FILE_UTIL_H_
