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

  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    size_t done = 0;
    const auto* in = static_cast<const char*>(data);
    while (done < n) {
      const ssize_t w = ::pwrite(fd_.get(), in + done, n - done, static_cast<off_t>(offset + done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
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

}  // namespace

std::unique_ptr<ArchiveFsFile> PosixArchiveFs::OpenRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<ArchiveFsFile> PosixArchiveFs::OpenWrite(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

bool PosixArchiveFs::Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixArchiveFs::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool PosixArchiveFs::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> PosixArchiveFs::List(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_DIR) continue;
    names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

std::optional<uint64_t> PosixArchiveFs::FreeBytes(const std::string& directory) {
  struct statvfs st;
  if (::statvfs(directory.empty() ? "." : directory.c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

bool PosixArchiveFs::MakeDirectories(const std::string& directory) {
  return !directory.empty() && mv::MakeDirectories(directory, 0755, nullptr);
}

PosixArchiveFs& PosixArchiveFs::Instance() {
  static PosixArchiveFs fs;
  return fs;
}

bool WriteFileAtomically(ArchiveFs& fs, const std::string& path, const std::string& content) {
  const std::string temp = path + ".tmp";
  auto file = fs.OpenWrite(temp);
  if (!file) return false;
  const bool ok = file->Truncate(0) && file->WriteAt(0, content.data(), content.size()) && file->Sync();
  file.reset();
  if (!ok || !fs.Rename(temp, path)) {
    fs.Remove(temp);
    return false;
  }
  return true;
}

}  // namespace mv
