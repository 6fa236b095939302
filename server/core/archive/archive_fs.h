#ifndef MV_SERVER_CORE_ARCHIVE_ARCHIVE_FS_H_
#define MV_SERVER_CORE_ARCHIVE_ARCHIVE_FS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mv {

// One open file of the archive. Every access names its byte offset, so no
// hidden file position can drift from the archive's own bookkeeping.
class ArchiveFsFile {
 public:
  virtual ~ArchiveFsFile() = default;
  // Current size in bytes, or -1 when it cannot be read.
  virtual int64_t Size() = 0;
  // Reads up to `n` bytes at `offset`; returns the count read (short at the
  // end of the file) or -1 on failure.
  virtual int64_t ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
  // Writes all `n` bytes at `offset`; false when any byte was not written.
  [[nodiscard]] virtual bool WriteAt(uint64_t offset, const void* data, size_t n) = 0;
  // Cuts or extends the file to `size` bytes.
  virtual bool Truncate(uint64_t size) = 0;
  // Pushes written bytes to the device; used before a working file replaces
  // a real one, so a power loss cannot leave the renamed file empty.
  virtual bool Sync() = 0;
};

// The archive's only way to the file system. Production uses PosixArchiveFs;
// tests wrap it to count writes, fail chosen calls or end the process at a
// chosen write. Paths are complete (directory + name). Thread-compatible: the
// archive manager's lock serialises every call.
class ArchiveFs {
 public:
  virtual ~ArchiveFs() = default;
  // Opens an existing file for reading; null when it does not open.
  virtual std::unique_ptr<ArchiveFsFile> OpenRead(const std::string& path) = 0;
  // Opens for reading and writing, creating it when missing, never
  // truncating; null on failure. The archive folder may be shared, so only
  // a regular file of this user is opened, never through a link.
  virtual std::unique_ptr<ArchiveFsFile> OpenWrite(const std::string& path) = 0;
  // Creates a new, empty file for reading and writing, as OpenWrite does,
  // but null when anything (a file, a link) holds the name already. Working
  // files are made this way after the old one was removed.
  virtual std::unique_ptr<ArchiveFsFile> CreateNew(const std::string& path) = 0;
  // Replaces `path` by `content` through a temporary beside it and a rename,
  // so readers see the old file or the new one, never a half-written one.
  // `synced`: the temporary reaches the device before the rename.
  [[nodiscard]] virtual bool Replace(const std::string& path, const std::string& content,
                                     bool synced) = 0;
  // Renames `from` to `to`, atomically replacing an existing `to`.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Deletes a file; false when it did not exist or could not be deleted.
  // Callers delete on a best-effort basis and may ignore the result.
  virtual bool Remove(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Names (without directory) of the regular files in `directory` (links and
  // anything else that is no regular file are left out).
  virtual std::vector<std::string> List(const std::string& directory) = 0;
  // Bytes free for an unprivileged caller on the file system that holds
  // `directory` itself; nullopt when the query fails.
  [[nodiscard]] virtual std::optional<uint64_t> FreeBytes(const std::string& directory) = 0;
  // Creates `directory` and its missing parents; true when it exists after.
  virtual bool MakeDirectories(const std::string& directory) = 0;
};

// The real file system through POSIX calls.
class PosixArchiveFs : public ArchiveFs {
 public:
  std::unique_ptr<ArchiveFsFile> OpenRead(const std::string& path) override;
  std::unique_ptr<ArchiveFsFile> OpenWrite(const std::string& path) override;
  std::unique_ptr<ArchiveFsFile> CreateNew(const std::string& path) override;
  bool Replace(const std::string& path, const std::string& content, bool synced) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  bool Exists(const std::string& path) override;
  std::vector<std::string> List(const std::string& directory) override;
  std::optional<uint64_t> FreeBytes(const std::string& directory) override;
  bool MakeDirectories(const std::string& directory) override;
  // A process-wide instance.
  static PosixArchiveFs& Instance();
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_ARCHIVE_FS_H_
