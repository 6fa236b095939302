/*
 * Implements the archive's file access with POSIX calls. PosixArchiveFs opens files and hands each
 * descriptor to a PosixFile, which reads and writes at explicit offsets and keeps no position of
 * its own. Both opens for writing go through OpenOwn, while OpenRead makes its own checks on the
 * opened descriptor. Failures come back as null, false, -1 or an empty result, and only refused
 * writing opens and failed replacements are logged.
 */
#include "server/core/archive/archive_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_util.h"
#include "platform/unique_fd.h"
#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {
namespace {

class PosixFile : public ArchiveFsFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}

  int64_t Size() override {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
  }

  // Loops because pread may deliver fewer bytes than asked. Reading 64 bytes at offset 80 of a
  // 100-byte file gets 20, then 0 at the end, and returns 20. An error after a partial read
  // returns -1, not the partial count.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t n) override {
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < n) {
      const ssize_t r = ::pread(fd_.get(), out + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
  }

  // After a failure some leading bytes may already be in the file, so false does not mean that the
  // file is unchanged.
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    size_t done = 0;
    const auto* in = static_cast<const char*>(data);
    while (done < n) {
      const ssize_t w = ::pwrite(fd_.get(), in + done, n - done, static_cast<off_t>(offset + done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // Without this, a write that makes no progress would loop forever.
      if (w == 0) return false;
      done += static_cast<size_t>(w);
    }
    return true;
  }

  bool Truncate(uint64_t size) override {
    return ::ftruncate(fd_.get(), static_cast<off_t>(size)) == 0;
  }
  bool Sync() override { return ::fdatasync(fd_.get()) == 0; }

 private:
  const UniqueFd fd_;
};

// Archive files are readable by others, as the folder's readers expect.
constexpr unsigned kFileMode = 0644;

// Opens for writing through OpenOwnFile; a refusal (a planted link, a file
// of another user) goes to the diagnostic log, a missing folder does not.
std::unique_ptr<ArchiveFsFile> OpenOwn(const std::string& path, int flags) {
  std::string error;
  UniqueFd fd = OpenOwnFile(path, flags, kFileMode, &error);
  if (!fd.valid()) {
    // Reads the errno left by OpenOwnFile, so no call that could change it may come between.
    if (errno != ENOENT) LogLine("Archive: %s", error.c_str());
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd.release());
}

}  // namespace

std::unique_ptr<ArchiveFsFile> PosixArchiveFs::OpenRead(const std::string& path) {
  // Only regular files, and never through a link someone planted.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // The check uses the open descriptor, so the file examined is the one that will be read.
  // O_NONBLOCK keeps the open from hanging on a FIFO before S_ISREG can reject it.
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return std::make_unique<PosixFile>(fd.release());
}

std::unique_ptr<ArchiveFsFile> PosixArchiveFs::OpenWrite(const std::string& path) {
  return OpenOwn(path, O_RDWR | O_CREAT);
}

std::unique_ptr<ArchiveFsFile> PosixArchiveFs::CreateNew(const std::string& path) {
  // O_EXCL makes the check for an existing name and the creation one atomic step.
  return OpenOwn(path, O_RDWR | O_CREAT | O_EXCL);
}

bool PosixArchiveFs::Replace(const std::string& path, const std::string& content, bool synced) {
  std::string error;
  if (WriteFileAtomically(path, content, &error, kFileMode, synced)) return true;
  LogLine("Archive: %s", error.c_str());
  return false;
}

bool PosixArchiveFs::Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixArchiveFs::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// stat follows links, so a link to an existing target counts as existing although OpenRead refuses
// it. A path that cannot be examined counts as missing.
bool PosixArchiveFs::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> PosixArchiveFs::List(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  // A directory that cannot be opened looks the same to the caller as an empty one.
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool regular = entry->d_type == DT_REG;
    // Some file systems do not report the entry type; lstat then finds it without following a
    // link.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st;
      const std::string path = (directory.empty() ? std::string(".") : directory) + "/" + name;
      regular = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

std::optional<uint64_t> PosixArchiveFs::FreeBytes(const std::string& directory) {
  struct statvfs st;
  if (::statvfs(directory.empty() ? "." : directory.c_str(), &st) != 0) return std::nullopt;
  // f_bavail counts blocks of f_frsize bytes and leaves out those reserved for root: 1000 blocks
  // of 4096 bytes give 4096000.
  return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

bool PosixArchiveFs::MakeDirectories(const std::string& directory) {
  // The mv:: qualifier is needed because this method's name hides the free function.
  return !directory.empty() && mv::MakeDirectories(directory, 0755, nullptr);
}

PosixArchiveFs& PosixArchiveFs::Instance() {
  static PosixArchiveFs fs;
  return fs;
}

}  // namespace mv
