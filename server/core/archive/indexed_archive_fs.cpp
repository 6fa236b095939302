/*
 * Forwards file operations to the inner file system and mirrors their effect in an in-memory index
 * of one directory's names. NamesWithPrefix builds the index on demand through Build; after that
 * Add and Erase keep it current, each finding its group through GroupOf. The index changes only
 * once the inner call has succeeded or the file is known to be gone, so it follows the disk.
 */
#include "server/core/archive/indexed_archive_fs.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "server/core/archive/archive_file_names.h"

namespace mv {
namespace {

std::string GroupKey(const std::string& name) {
  std::string key = name.substr(0, IndexedArchiveFs::kIndexedPrefixLength);
  // The cast to unsigned char matters: toupper is undefined for negative char values.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// Splits a complete path into its directory (with the trailing "/", or
// empty) and its name.
void SplitPath(const std::string& path, std::string* directory, std::string* name) {
  // "/a/b/X.dat" splits into "/a/b/" and "X.dat".
  const size_t slash = path.rfind('/');
  *directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::unique_ptr<ArchiveFsFile> IndexedArchiveFs::OpenWrite(const std::string& path) {
  std::unique_ptr<ArchiveFsFile> file = inner_.OpenWrite(path);
  if (file != nullptr) Add(path);  // it exists now, made or not by this call
  return file;
}

std::unique_ptr<ArchiveFsFile> IndexedArchiveFs::CreateNew(const std::string& path) {
  std::unique_ptr<ArchiveFsFile> file = inner_.CreateNew(path);
  if (file != nullptr) Add(path);
  return file;
}

bool IndexedArchiveFs::Replace(const std::string& path, const std::string& content, bool synced) {
  if (!inner_.Replace(path, content, synced)) return false;
  Add(path);
  return true;
}

bool IndexedArchiveFs::Rename(const std::string& from, const std::string& to) {
  if (!inner_.Rename(from, to)) return false;
  // Erasing first keeps the name listed when both paths are the same.
  Erase(from);
  Add(to);
  return true;
}

bool IndexedArchiveFs::Remove(const std::string& path) {
  const bool removed = inner_.Remove(path);
  // Gone or never there: either way the name no longer names a file.
  if (removed || !inner_.Exists(path)) Erase(path);
  return removed;
}

std::vector<std::string> IndexedArchiveFs::NamesWithPrefix(const std::string& directory,
                                                           const std::string& prefix) {
  // built_ is tested as well because Refresh leaves the old directory_ in place.
  if (!built_ || directory != directory_) Build(directory);
  std::vector<std::string> names;
  // A prefix of exactly the key length selects one whole group, so no names need comparing.
  if (prefix.size() == kIndexedPrefixLength) {
    auto it = groups_.find(GroupKey(prefix));
    if (it != groups_.end()) names = it->second;
    return names;
  }
  for (const auto& [key, group] : groups_) {
    for (const std::string& name : group) {
      if (name.size() >= prefix.size() && SameFileName(name.substr(0, prefix.size()), prefix)) {
        names.push_back(name);
      }
    }
  }
  return names;
}

void IndexedArchiveFs::Refresh() {
  built_ = false;
  groups_.clear();
}

void IndexedArchiveFs::Build(const std::string& directory) {
  groups_.clear();
  directory_ = directory;
  // Set even if the listing is empty, so an empty directory is not listed again at each lookup.
  built_ = true;
  for (std::string& name : inner_.List(directory)) {
    if (name.size() < kIndexedPrefixLength) continue;
    groups_[GroupKey(name)].push_back(std::move(name));
  }
}

std::vector<std::string>* IndexedArchiveFs::GroupOf(const std::string& path, std::string* name) {
  // Changes before the first build need no record, since Build will read them from the directory.
  if (!built_) return nullptr;
  std::string directory;
  SplitPath(path, &directory, name);
  if (directory != directory_ || name->size() < kIndexedPrefixLength) return nullptr;
  // Creates an empty group for a new key; lookups then simply find no names in it.
  return &groups_[GroupKey(*name)];
}

void IndexedArchiveFs::Add(const std::string& path) {
  std::string name;
  std::vector<std::string>* group = GroupOf(path, &name);
  if (group == nullptr) return;
  // OpenWrite and Replace may name a file already listed, which must not appear twice.
  if (std::find(group->begin(), group->end(), name) == group->end()) group->push_back(name);
}

void IndexedArchiveFs::Erase(const std::string& path) {
  std::string name;
  std::vector<std::string>* group = GroupOf(path, &name);
  if (group == nullptr) return;
  group->erase(std::remove(group->begin(), group->end(), name), group->end());
}

}  // namespace mv
