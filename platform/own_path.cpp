/*
 * Decides whether a path is fit for the suite to use, judging by its type, owner and write bits.
 * CheckStat holds the rule, and the public functions differ in how they obtain the stat data and
 * in what a missing path means to them. Paths inside the home go through lstat, which examines a
 * link itself.
 */
#include "platform/own_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_util.h"

namespace mv {

namespace {

// Returns false in every case, so a caller can record the reason and fail in one return statement.
bool Refuse(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

bool CheckStat(const std::string& path, const struct stat& st, std::string* error) {
  if (S_ISLNK(st.st_mode)) return Refuse(error, path + " is a symbolic link; the suite does not follow it");
  if (st.st_uid != ::geteuid()) return Refuse(error, path + " belongs to another user");
  // One shared write bit is enough to refuse: mode 0755 passes, while 0775 leaves the group bit
  // 0020 set and fails.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Refuse(error, path + " can be changed by other users; make it writable by its owner only");
  }
  return true;
}

}  // namespace

bool IsOwnPath(const std::string& path, std::string* error) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    return Refuse(error, "cannot examine " + path + ": " + std::strerror(errno));
  }
  return CheckStat(path, st, error);
}

bool IsOwnPathOrMissing(const std::string& path, std::string* error) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    // Only ENOENT counts as missing; other failures, such as a parent folder that may not be
    // searched, are refused.
    if (errno == ENOENT) return true;
    return Refuse(error, "cannot examine " + path + ": " + std::strerror(errno));
  }
  return CheckStat(path, st, error);
}

bool EnsureOwnFolder(const std::string& home, const std::string& name, std::string* folder,
                     std::string* error) {
  if (home.empty()) return Refuse(error, "no home folder for the suite");
  std::string why;
  if (!MakeDirectories(home, 0700, &why)) return Refuse(error, why);
  // The home may be reached through a link the user made (a home on
  // another disk), so it is examined where the link leads; what lies inside
  // it may not be a link.
  struct stat st;
  if (::stat(home.c_str(), &st) != 0) {
    return Refuse(error, "cannot examine " + home + ": " + std::strerror(errno));
  }
  if (!CheckStat(home, st, error)) return false;
  const std::string path = name.empty() ? home : home + "/" + name;
  if (!name.empty()) {
    // EEXIST is accepted because another process may have made the folder first. Whatever is there
    // still has to pass the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      return Refuse(error, "cannot create folder " + path + ": " + std::strerror(errno));
    }
    if (!IsOwnPath(path, error)) return false;
    // IsOwnPath accepts plain files too, so the type needs a check of its own.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return Refuse(error, path + " is not a folder");
    }
  }
  if (folder != nullptr) *folder = path;
  return true;
}

}  // namespace mv
