/*
 * Maps a lock name to a file in the locks folder and holds a FileLock on it. TryAcquire drops the
 * old lock, escapes the name, has the folder ensured and then tries the lock without changing the
 * file name scheme between processes, which is what makes them meet on one file.
 */
#include "platform/named_mutex.h"

#include "platform/file_util.h"
#include "platform/own_path.h"
#include "platform/registry.h"

namespace mv {

namespace {

// Counted after escaping; with ".lock" added, the file name stays below the usual limit of 255
// bytes.
constexpr size_t kMaxEscapedName = 200;

// '%' is not plain, so it is escaped too and two different names cannot share a file.
bool IsPlain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '_' || c == '-';
}

void AppendEscaped(unsigned char c, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out->push_back('%');
  // High half first: '/' is 0x2F and becomes "%2F".
  out->push_back(kHex[c >> 4]);
  out->push_back(kHex[c & 0xf]);
}

}  // namespace

NamedMutex::NamedMutex() : home_(SuiteHome()) {}

NamedMutex::NamedMutex(std::string home) : home_(std::move(home)) {}

std::string NamedMutex::EscapeName(const std::string& name) {
  std::string out;
  // "." becomes "%2E", while "..." is an ordinary file name and stays as it is.
  const bool dots_only = name == "." || name == "..";
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsPlain(c) && !dots_only) {
      out.push_back(ch);
    } else {
      AppendEscaped(c, &out);
    }
  }
  return out;
}

bool NamedMutex::TryAcquire(const std::string& name, std::string* error) {
  // Comes before any check, so even a failed attempt gives up the lock held before.
  Release();
  std::string why;
  const std::string stem = EscapeName(name);
  bool acquired = false;
  std::string folder;
  if (stem.empty() || stem.size() > kMaxEscapedName) {
    why = "no lock can be named \"" + name + "\"";
  } else if (EnsureOwnFolder(home_, "locks", &folder, &why)) {
    const std::string path = folder + "/" + stem + ".lock";
    switch (lock_.TryLock(path)) {
      case FileLock::Result::kAcquired:
        acquired = true;
        break;
      case FileLock::Result::kBusy:
        break;
      case FileLock::Result::kError:
        why = "cannot lock " + path;
        break;
    }
  }
  if (error) *error = why;
  return acquired;
}

}  // namespace mv
