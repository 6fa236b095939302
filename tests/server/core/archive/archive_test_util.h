#ifndef MV_TESTS_SERVER_CORE_ARCHIVE_ARCHIVE_TEST_UTIL_H_
#define MV_TESTS_SERVER_CORE_ARCHIVE_ARCHIVE_TEST_UTIL_H_

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/filetime.h"
#include "server/core/archive/archive_fs.h"
#include "tests/testing/temp_dir.h"

namespace mv::testing_archive {

// A fresh directory under the system's temporary directory, removed again
// when the test ends. path() ends in "/".
class TempDir {
 public:
  const std::string& path() const { return path_; }

 private:
  ScopedTempDir dir_{"mv_archive"};
  std::string path_ = dir_.path().empty() ? std::string() : dir_.path() + "/";
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PushLe(std::vector<uint8_t>* out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline uint64_t GetLe(const std::vector<uint8_t>& bytes, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<size_t>(i)];
  return v;
}

// FILETIME of a UTC second given as Unix seconds.
constexpr FileTime AtUnix(int64_t seconds) {
  return kUnixEpochFileTime + static_cast<FileTime>(seconds) * kTicksPerSecond;
}

// The real file system with knobs: every mutating call (write, truncate,
// rename, remove) is counted and may be failed or observed, and the free
// space may be overridden.
class FaultyFs : public ArchiveFs {
 public:
  // Called before mutating call number n (1-based); return false to fail it.
  std::function<bool(uint64_t n)> before_mutation;
  std::optional<uint64_t> free_bytes;
  uint64_t mutations = 0;
  uint64_t lists = 0;  // directory listings
  // Every sync, rename, remove and whole replacement in order, as "sync
  // NAME", "rename FROM TO", "remove NAME" and "replace NAME" ("replace NAME
  // synced" when synced before its rename; file names without their
  // directory).
  std::vector<std::string> journal;

  std::unique_ptr<ArchiveFsFile> OpenRead(const std::string& path) override {
    return real_.OpenRead(path);
  }
  std::unique_ptr<ArchiveFsFile> OpenWrite(const std::string& path) override {
    auto file = real_.OpenWrite(path);
    if (!file) return nullptr;
    return std::make_unique<File>(this, std::move(file), path);
  }
  std::unique_ptr<ArchiveFsFile> CreateNew(const std::string& path) override {
    auto file = real_.CreateNew(path);
    if (!file) return nullptr;
    return std::make_unique<File>(this, std::move(file), path);
  }
  bool Replace(const std::string& path, const std::string& content, bool synced) override {
    journal.push_back("replace " + NameOf(path) + (synced ? " synced" : ""));
    return Allow() && real_.Replace(path, content, synced);
  }
  bool Rename(const std::string& from, const std::string& to) override {
    journal.push_back("rename " + NameOf(from) + " " + NameOf(to));
    return Allow() && real_.Rename(from, to);
  }
  bool Remove(const std::string& path) override {
    journal.push_back("remove " + NameOf(path));
    return Allow() && real_.Remove(path);
  }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  std::vector<std::string> List(const std::string& directory) override {
    ++lists;
    return real_.List(directory);
  }
  std::optional<uint64_t> FreeBytes(const std::string& directory) override {
    return free_bytes ? free_bytes : real_.FreeBytes(directory);
  }
  bool MakeDirectories(const std::string& directory) override {
    return real_.MakeDirectories(directory);
  }

  bool Allow() {
    ++mutations;
    return !before_mutation || before_mutation(mutations);
  }
  static std::string NameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
  }

 private:
  class File : public ArchiveFsFile {
   public:
    File(FaultyFs* fs, std::unique_ptr<ArchiveFsFile> real, const std::string& path)
        : fs_(fs), real_(std::move(real)), name_(NameOf(path)) {}
    int64_t Size() override { return real_->Size(); }
    int64_t ReadAt(uint64_t offset, void* buffer, size_t n) override {
      return real_->ReadAt(offset, buffer, n);
    }
    bool WriteAt(uint64_t offset, const void* data, size_t n) override {
      return fs_->Allow() && real_->WriteAt(offset, data, n);
    }
    bool Truncate(uint64_t size) override { return fs_->Allow() && real_->Truncate(size); }
    bool Sync() override {
      fs_->journal.push_back("sync " + name_);
      return real_->Sync();
    }

   private:
    FaultyFs* fs_;
    std::unique_ptr<ArchiveFsFile> real_;
    std::string name_;
  };

  PosixArchiveFs real_;
};

}  // namespace mv::testing_archive

#endif  // MV_TESTS_SERVER_CORE_ARCHIVE_ARCHIVE_TEST_UTIL_H_
