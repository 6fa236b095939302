#ifndef MV_SERVER_CORE_ARCHIVE_INDEXED_ARCHIVE_FS_H_
#define MV_SERVER_CORE_ARCHIVE_INDEXED_ARCHIVE_FS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/core/archive/archive_fs.h"

namespace mv {

// The archive's file system with the names of its directory kept in memory,
// grouped by their first `kIndexedPrefixLength` characters (a channel's file
// prefix, compared without regard to case). A channel then finds its files
// without listing the whole directory, so registering n channels reads the
// directory once rather than n times.
//
// The index is built by one listing at the first lookup in a directory (a
// lookup in another directory builds that one's instead) and kept current
// by the calls made through this object: a file opened for writing is
// added, a rename moves the name, a removal takes it out. Files that another
// program adds or removes behind the archive's back are seen after Refresh.
// Every call is forwarded to `inner`, which must outlive this object.
// Thread-compatible, like every ArchiveFs: the archive manager's lock
// serialises the calls.
class IndexedArchiveFs : public ArchiveFs {
 public:
  static constexpr size_t kIndexedPrefixLength = 8;

  explicit IndexedArchiveFs(ArchiveFs& inner) : inner_(inner) {}

  std::unique_ptr<ArchiveFsFile> OpenRead(const std::string& path) override {
    return inner_.OpenRead(path);
  }
  std::unique_ptr<ArchiveFsFile> OpenWrite(const std::string& path) override;
  std::unique_ptr<ArchiveFsFile> CreateNew(const std::string& path) override;
  bool Replace(const std::string& path, const std::string& content, bool synced) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  std::vector<std::string> List(const std::string& directory) override {
    return inner_.List(directory);
  }
  [[nodiscard]] std::optional<uint64_t> FreeBytes(const std::string& directory) override {
    return inner_.FreeBytes(directory);
  }
  bool MakeDirectories(const std::string& directory) override {
    return inner_.MakeDirectories(directory);
  }

  // The names (without directory) of the files in `directory` whose first
  // characters are `prefix`, compared without regard to case, in no
  // particular order. A prefix of another length than kIndexedPrefixLength
  // is looked for among every indexed name.
  std::vector<std::string> NamesWithPrefix(const std::string& directory,
                                           const std::string& prefix);
  // Forgets the index; the next lookup lists the directory again.
  void Refresh();

 private:
  void Build(const std::string& directory);
  // The names of `path`'s group when `path` lies in the indexed directory;
  // null otherwise (or when the name is too short to be grouped).
  std::vector<std::string>* GroupOf(const std::string& path, std::string* name);
  void Add(const std::string& path);
  void Erase(const std::string& path);

  ArchiveFs& inner_;
  bool built_ = false;
  std::string directory_;
  // Upper-cased first kIndexedPrefixLength characters -> names.
  std::unordered_map<std::string, std::vector<std::string>> groups_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_INDEXED_ARCHIVE_FS_H_
