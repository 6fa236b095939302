/*
 * Wraps POSIX file calls for reading with a size limit, appending, creating folders and replacing
 * files whole. Failures come back as a result plus a message built from errno. Replacing writes a
 * temporary beside the target and renames it over the target; a process that dies in between
 * leaves that temporary behind, and the cleanup function recognises it by the process id in its
 * name.
 */
#include "platform/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/unique_fd.h"

namespace mv {

namespace {

// Reads errno, so it must be called before any other call that could change it.
std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the data; the loop goes on with the rest.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Gives "a" for "a/b", "/" for "/b" and "." for "b". Both "/" and "." are their own parents.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary of `path` written by process `pid`: "<path>.tmp.<pid>.<n>".
std::string TemporaryName(const std::string& path, long pid, unsigned n) {
  return path + ".tmp." + std::to_string(pid) + "." + std::to_string(n);
}

}  // namespace

bool MakeDirectories(const std::string& path, unsigned mode, std::string* error) {
  if (path.empty()) return true;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    // stat succeeded, so errno is set by hand to give the message its reason.
    errno = ENOTDIR;
    if (error) *error = Reason("cannot create folder", path);
    return false;
  }
  const std::string parent = ParentOf(path);
  // The recursion ends at the first folder that exists; the comparison also stops it at "/" and
  // ".", which are their own parents.
  if (parent != path && !MakeDirectories(parent, mode, error)) return false;
  // Another process may have created the folder since the stat above, so EEXIST counts as success.
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
    if (error) *error = Reason("cannot create folder", path);
    return false;
  }
  return true;
}

ReadResult ReadWholeFile(const std::string& path, size_t max_bytes, std::string* contents,
                         std::string* error) {
  // Opened without blocking, so that a FIFO or a device named by mistake
  // (or on purpose) cannot stall the reader; only regular files are read.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return ReadResult::kMissing;
    *error = Reason("cannot open", path);
    return ReadResult::kError;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    *error = Reason("cannot examine", path);
    return ReadResult::kError;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "not a regular file: " + path;
    return ReadResult::kError;
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    *error = "file too large: " + path;
    return ReadResult::kTooLarge;
  }
  contents->clear();
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      *error = Reason("cannot read", path);
      return ReadResult::kError;
    }
    if (n == 0) break;
    // The file can grow after the fstat, and some files report a size of 0 yet have contents, so
    // the limit is checked again before each append.
    if (contents->size() + static_cast<size_t>(n) > max_bytes) {
      *error = "file too large: " + path;
      return ReadResult::kTooLarge;
    }
    contents->append(buffer, static_cast<size_t>(n));
  }
  return ReadResult::kOk;
}

UniqueFd OpenOwnFile(const std::string& path, int flags, unsigned mode, std::string* error) {
  UniqueFd fd(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
  if (!fd.valid()) {
    if (error) {
      *error = errno == ELOOP ? "refusing the symbolic link " + path : Reason("cannot open", path);
    }
    return UniqueFd();
  }
  // Examines the open descriptor rather than the path, so the checks below hold for the very file
  // that is returned, even if the name is changed meanwhile.
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    if (error) *error = Reason("cannot examine", path);
    return UniqueFd();
  }
  const char* refusal = nullptr;
  if (!S_ISREG(st.st_mode)) {
    refusal = "refusing what is no regular file: ";
  } else if (st.st_uid != ::geteuid()) {
    refusal = "refusing a file of another user: ";
  } else if (st.st_nlink > 1) {
    refusal = "refusing a file with more than one name: ";
  }
  if (refusal != nullptr) {
    if (error) *error = refusal + path;
    // No system call failed here, so errno is set for callers that look at it, after the message
    // is built because string work may change it.
    errno = EACCES;
    return UniqueFd();
  }
  // Regular files never block; the flag only kept a FIFO from stalling the open.
  (void)::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool AppendToFile(const std::string& path, std::string_view text, std::string* error,
                  unsigned mode) {
  UniqueFd fd = OpenOwnFile(path, O_WRONLY | O_CREAT | O_APPEND, mode, error);
  if (!fd.valid()) return false;
  if (!WriteAll(fd.get(), text)) {
    if (error) *error = Reason("cannot write", path);
    return false;
  }
  // Closed explicitly because some file systems report a failed write only at close.
  if (!fd.reset()) {
    if (error) *error = Reason("cannot close", path);
    return false;
  }
  return true;
}

// Gives 0 both for an empty file and for one that cannot be examined.
long long FileSizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  // The regular-file test is needed because folders carry execute permission too.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

int RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = ParentOf(path);
  const size_t slash = path.rfind('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // "<pid>.<n>" exactly as TemporaryName spells them.
    const char* rest = name.c_str() + prefix.size();
    char* end = nullptr;
    const long pid = std::strtol(rest, &end, 10);
    // Zero and negative numbers must not reach kill below, where they mean process groups instead
    // of one process.
    if (pid <= 0 || *end != '.') continue;
    const unsigned long n = std::strtoul(end + 1, nullptr, 10);
    // Spelling the name again from the parsed numbers rejects anything extra: "f.tmp.12.3x" parses
    // as 12 and 3, but "f.tmp.12.3" differs from it, so the file stays.
    if (name != prefix + std::to_string(pid) + "." + std::to_string(n)) continue;
    // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves it
    // gone; EPERM means it runs under another user. A process id in use again by another program
    // merely keeps the file for a later call.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its writer runs
    if (::unlink((folder + "/" + name).c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string* error,
                         unsigned new_mode, bool synced) {
  // A link is written through: its target is replaced, the link stays.
  // Only the user's own: a link someone else planted in a shared folder
  // would carry the contents to a file of the planter's choosing.
  std::string target = path;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (st.st_uid != ::geteuid()) {
      *error = "refusing the symbolic link of another user " + path;
      return false;
    }
    // realpath needs an existing target, so a dangling link fails here instead of creating the
    // file it names.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      *error = Reason("cannot follow the link", path);
      return false;
    }
    target = resolved;
    std::free(resolved);
  }
  // A file that is replaced keeps its permissions.
  mode_t mode = new_mode;
  if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

  // The temporary is created afresh, never opened through a name someone
  // planted there before.
  // Its name cannot be guessed, so nobody can take it beforehand.
  std::string temp;
  UniqueFd fd;
  std::random_device random;
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temp = TemporaryName(target, ::getpid(), random());
    fd = UniqueFd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // Only a name already taken is worth another random number; any other error would come back
    // each time.
    if (!fd.valid() && errno != EEXIST) break;
  }
  if (!fd.valid()) {
    *error = Reason("cannot create", temp);
    return false;
  }
  // The file starts out as 0600 and gets its final mode before any contents. Unlike the mode given
  // to open, fchmod is not cut down by the umask.
  bool ok = ::fchmod(fd.get(), mode) == 0;
  if (!ok) *error = Reason("cannot set the permissions of", temp);
  if (ok) {
    // Synced before the rename, so that after a power loss the target's name does not lead to
    // contents that never reached the disk.
    ok = WriteAll(fd.get(), contents) && (!synced || ::fsync(fd.get()) == 0);
    if (!ok) *error = Reason("cannot write", temp);
  }
  // The descriptor is closed on every path, but a close failure is reported only if nothing failed
  // earlier, which keeps the first message.
  if (!fd.reset() && ok) {
    ok = false;
    *error = Reason("cannot write", temp);
  }
  // The temporary lies in the target's own folder, so the rename can replace the target in one
  // step: a reader opening it finds either the old file or the complete new one.
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    *error = Reason("cannot replace", target);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here loses nothing already
  // visible, so it is not reported.
  if (synced) {
    const UniqueFd dir(::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
  }
  return true;
}

}  // namespace mv
