/*
 * Runs registry operations as self-contained steps on a hive file. A method opens a HiveSession,
 * which checks the folder, takes the lock and parses the hive into memory; the method then works
 * on that copy, and a writer must call Commit or its changes are lost with the session. Failures
 * inside a session leave their reason in a per-thread string that RegistryLastError returns. Key
 * paths pass through NormalizeKeyPath before a lookup, because parsed hives hold them in that
 * form.
 */
#include "platform/registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/file_lock.h"
#include "platform/file_util.h"
#include "platform/own_path.h"
#include "platform/registry_file.h"

namespace mv {

namespace {

// A hive is small; anything larger is not one of ours and is set aside.
constexpr size_t kMaxHiveBytes = 64u << 20;

// Kept per thread so that a failure on one thread cannot replace the reason another thread is
// about to read.
thread_local std::string t_last_error;

const char* HiveFileStem(Hive hive) {
  switch (hive) {
    case Hive::kLocalMachine: return "HKLM";
    case Hive::kCurrentUser: return "HKCU";
    case Hive::kClassesRoot: return "HKCR";
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer.
  return "HKLM";
}

// One call's view of a hive: the hive's lock held for the whole call, the
// hive read and parsed under it, and written back by Commit. A damaged file
// is renamed aside (to "<file>.damaged-<n>") and the hive reads as empty, so
// one bad edit cannot stop every program of the suite.
class HiveSession {
 public:
  // Each early return leaves ok_ false and a reason in t_last_error, so callers need only test
  // ok() before they touch data().
  HiveSession(const std::string& root, Hive hive, bool exclusive) {
    std::string folder;
    std::string error;
    if (!EnsureOwnFolder(root, "registry", &folder, &error)) {
      t_last_error = error;
      return;
    }
    path_ = folder + "/" + HiveFileStem(hive) + ".reg";
    // The lock sits on a file of its own because the hive file is replaced by renaming. A lock on
    // the hive itself would stay with the old file, and a process that opened the new one would
    // not see it.
    const std::string lock_path = folder + "/" + HiveFileStem(hive) + ".lock";
    if (!lock_.Lock(lock_path, exclusive)) {
      t_last_error = "cannot lock " + lock_path;
      return;
    }
    bool damaged = false;
    if (!Load(&damaged)) return;
    if (damaged && !exclusive) {
      // Only a writer may move the file: take the lock exclusively and look
      // again, since another process may have mended it meanwhile.
      lock_.Unlock();
      if (!lock_.Lock(lock_path, true)) {
        t_last_error = "cannot lock " + lock_path;
        return;
      }
      if (!Load(&damaged)) return;
    }
    // Load has left the keys empty for a damaged hive, so once the file is out of the way the
    // session goes on as if the hive were new.
    if (damaged && !SetAside()) return;
    ok_ = true;
  }

  bool ok() const { return ok_; }
  RegistryHiveData& data() { return data_; }

  // Writes the hive back atomically. Requires an exclusive session.
  bool Commit() {
    // Under the exclusive lock no writer of this hive is mid-write: any
    // temporary of a dead process is a leftover of a writer killed there.
    RemoveStaleTemporaries(path_);
    std::string error;
    // The whole hive is written, not just the changed key, so data_ must still hold everything
    // that Load read.
    if (!WriteFileAtomically(path_, SerializeHive(data_), &error)) {
      t_last_error = error;
      return false;
    }
    return true;
  }

 private:
  // Reports two different outcomes: false means the session cannot go on, while true with *damaged
  // set means the content is unusable and may be set aside. A missing file is neither and gives an
  // empty hive. May be called twice in one session, so it resets both the keys and the flag.
  bool Load(bool* damaged) {
    std::string text;
    std::string error;
    data_.keys.clear();
    *damaged = false;
    // A hive names the programs the suite starts: one that another user
    // could have written is not read.
    if (!IsOwnPathOrMissing(path_, &error)) {
      t_last_error = error;
      return false;
    }
    switch (ReadWholeFile(path_, kMaxHiveBytes, &text, &error)) {
      case ReadResult::kMissing:
        return true;
      case ReadResult::kTooLarge:
        *damaged = true;
        return true;
      // A read error says nothing about the content, so the file is not treated as damaged and
      // stays where it is.
      case ReadResult::kError:
        t_last_error = error;
        return false;
      case ReadResult::kOk:
        break;
    }
    if (!ParseHiveText(text, &data_, &error)) {
      // The parser may have stored keys before it met the bad line; a partly read hive must not be
      // used.
      data_.keys.clear();
      *damaged = true;
    }
    return true;
  }

  bool SetAside() {
    for (int n = 1; n < 10000; ++n) {
      const std::string aside = path_ + ".damaged-" + std::to_string(n);
      struct stat st;
      // rename would silently replace an existing copy, hence the test. lstat also counts a
      // dangling link as taken, where stat would report it missing.
      if (::lstat(aside.c_str(), &st) == 0) continue;
      if (::rename(path_.c_str(), aside.c_str()) != 0) {
        t_last_error = "cannot set aside damaged " + path_;
        return false;
      }
      return true;
    }
    t_last_error = "too many damaged copies of " + path_;
    return false;
  }

  FileLock lock_;
  std::string path_;
  RegistryHiveData data_;
  bool ok_ = false;
};

// The values of `key` with `name`, compared case-insensitively.
template <typename Values>
auto FindValue(Values& values, const std::string& name) -> decltype(&values[0]) {
  // A linear scan that works on const and non-const containers alike; the returned pointer has the
  // matching constness and is null when no name matches.
  for (auto& entry : values) {
    if (EqualsNoCase(entry.first, name)) return &entry;
  }
  return nullptr;
}

// For the parent "Software", the path "Software\Acme" matches: a separator at index 8 and none
// from index 9 on. "Software\Acme\Run" has a second one and "SoftwareX" lacks the first. The empty
// parent is the root, whose children are paths without a separator; the root's own entry is left
// out.
bool IsDirectChild(const std::string& parent, const std::string& path) {
  if (parent.empty()) return !path.empty() && path.find('\\') == std::string::npos;
  return path.size() > parent.size() + 1 && path[parent.size()] == '\\' &&
         EqualsNoCase(std::string_view(path).substr(0, parent.size()), parent) &&
         path.find('\\', parent.size() + 1) == std::string::npos;
}

// The separator test keeps siblings apart: with the key "A\B", the path "A\B\C" is below it, but
// "A\BC" is not, since it has a "C" at index 3.
bool IsSelfOrBelow(const std::string& key, const std::string& path) {
  return EqualsNoCase(path, key) ||
         (path.size() > key.size() && path[key.size()] == '\\' &&
          EqualsNoCase(std::string_view(path).substr(0, key.size()), key));
}

}  // namespace

bool ParseHive(const std::string& text, Hive* hive) {
  struct Name {
    const char* short_name;
    const char* long_name;
    Hive hive;
  };
  static constexpr Name kNames[] = {
      {"HKLM", "HKEY_LOCAL_MACHINE", Hive::kLocalMachine},
      {"HKCU", "HKEY_CURRENT_USER", Hive::kCurrentUser},
      {"HKCR", "HKEY_CLASSES_ROOT", Hive::kClassesRoot},
  };
  for (const Name& name : kNames) {
    if (EqualsNoCase(text, name.short_name) || EqualsNoCase(text, name.long_name)) {
      if (hive != nullptr) *hive = name.hive;
      return true;
    }
  }
  return false;
}

std::string RegistryLastError() { return t_last_error; }

// The home is worked out once, here; later changes to the environment do not move an existing
// Registry.
Registry::Registry() : directory_(SuiteHome()) {}

Registry::Registry(std::string directory) : directory_(std::move(directory)) {}

// Looks at ownership and permissions only: it takes no hive lock and parses nothing. The reason
// goes to `error`, not to RegistryLastError, and the first refusal ends the check.
bool Registry::IsTrusted(std::string* error) const {
  std::string folder;
  if (!EnsureOwnFolder(directory_, "registry", &folder, error)) return false;
  for (const Hive hive : {Hive::kLocalMachine, Hive::kCurrentUser, Hive::kClassesRoot}) {
    if (!IsOwnPathOrMissing(folder + "/" + HiveFileStem(hive) + ".reg", error)) return false;
  }
  return true;
}

bool Registry::CreateKey(Hive hive, const std::string& key) {
  HiveSession session(directory_, hive, true);
  if (!session.ok()) return false;
  const std::string path = NormalizeKeyPath(key);
  // The root and an existing key need no change, so the file is not rewritten.
  if (path.empty() || session.data().Find(path) != nullptr) return true;
  session.data().FindOrCreate(path);
  return session.Commit();
}

bool Registry::KeyExists(Hive hive, const std::string& key) const {
  HiveSession session(directory_, hive, false);
  const std::string path = NormalizeKeyPath(key);
  // The root exists in any hive that can be opened. False can also mean that the session failed.
  return session.ok() && (path.empty() || session.data().Find(path) != nullptr);
}

bool Registry::DeleteKey(Hive hive, const std::string& key) {
  const std::string path = NormalizeKeyPath(key);
  if (path.empty()) {
    t_last_error = "the root of a hive cannot be deleted";
    return false;
  }
  HiveSession session(directory_, hive, true);
  if (!session.ok()) return false;
  auto& keys = session.data().keys;
  // The counts before and after tell whether anything matched; if nothing did, the hive is not
  // rewritten.
  const size_t before = keys.size();
  std::erase_if(keys, [&](const RegistryKeyData& k) { return IsSelfOrBelow(path, k.path); });
  if (keys.size() == before) {
    t_last_error = "no such key";
    return false;
  }
  return session.Commit();
}

bool Registry::SetValue(Hive hive, const std::string& key, const std::string& name,
                        const RegistryValue& value) {
  // The exclusive lock spans reading, changing and writing. If it were taken only for the write,
  // two processes adding different values could both start from the same hive, and the later write
  // would drop the other's value.
  HiveSession session(directory_, hive, true);
  if (!session.ok()) return false;
  // An empty path gives an entry for the root itself, which then holds the value.
  auto& values = session.data().FindOrCreate(NormalizeKeyPath(key)).values;
  if (auto* entry = FindValue(values, name)) {
    entry->second = value;
  } else {
    values.emplace_back(name, value);
  }
  return session.Commit();
}

std::optional<RegistryValue> Registry::GetValue(Hive hive, const std::string& key,
                                                const std::string& name) const {
  HiveSession session(directory_, hive, false);
  if (!session.ok()) return std::nullopt;
  RegistryKeyData* data = session.data().Find(NormalizeKeyPath(key));
  if (data == nullptr) return std::nullopt;
  // The value is copied into the result, because the entry belongs to the session and ends with
  // it.
  if (auto* entry = FindValue(data->values, name)) return entry->second;
  return std::nullopt;
}

std::optional<std::string> Registry::GetString(Hive hive, const std::string& key,
                                               const std::string& name) const {
  std::optional<RegistryValue> value = GetValue(hive, key, name);
  // No conversion takes place: a dword 5 read as a string gives nullopt, not "5".
  if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
  return std::get<std::string>(*value);
}

std::optional<uint32_t> Registry::GetDword(Hive hive, const std::string& key,
                                           const std::string& name) const {
  std::optional<RegistryValue> value = GetValue(hive, key, name);
  if (!value || !std::holds_alternative<uint32_t>(*value)) return std::nullopt;
  return std::get<uint32_t>(*value);
}

bool Registry::DeleteValue(Hive hive, const std::string& key, const std::string& name) {
  HiveSession session(directory_, hive, true);
  if (!session.ok()) return false;
  RegistryKeyData* data = session.data().Find(NormalizeKeyPath(key));
  if (data == nullptr) {
    t_last_error = "no such key";
    return false;
  }
  const size_t before = data->values.size();
  // Removes the value only; a key left without values stays in the hive.
  std::erase_if(data->values, [&](const auto& entry) { return EqualsNoCase(entry.first, name); });
  if (data->values.size() == before) {
    t_last_error = "no such value";
    return false;
  }
  return session.Commit();
}

std::vector<std::string> Registry::ListSubkeys(Hive hive, const std::string& key) const {
  std::vector<std::string> names;
  HiveSession session(directory_, hive, false);
  // A failed session gives an empty list, just like a key without subkeys.
  if (!session.ok()) return names;
  const std::string path = NormalizeKeyPath(key);
  for (const RegistryKeyData& k : session.data().keys) {
    if (IsDirectChild(path, k.path)) {
      // Skips the parent and its separator: for "Software", substr(9) turns "Software\Acme" into
      // "Acme".
      names.push_back(path.empty() ? k.path : k.path.substr(path.size() + 1));
    }
  }
  return names;
}

std::vector<std::string> Registry::ListValues(Hive hive, const std::string& key) const {
  std::vector<std::string> names;
  HiveSession session(directory_, hive, false);
  if (!session.ok()) return names;
  if (const RegistryKeyData* data = session.data().Find(NormalizeKeyPath(key))) {
    for (const auto& entry : data->values) names.push_back(entry.first);
  }
  return names;
}

// Reads the environment on each call. Only XDG_CONFIG_HOME has to be an absolute path; a relative
// one is passed over and HOME is tried next.
std::string SuiteHome() {
  std::string home;
  const char* env = std::getenv("MARVELT_HOME");
  if (env != nullptr && *env != '\0') {
    home = env;
  } else if ((env = std::getenv("XDG_CONFIG_HOME")) != nullptr && env[0] == '/') {
    home = std::string(env) + "/marvelt";
  } else {
    env = std::getenv("HOME");
    std::string user_home = env != nullptr && *env != '\0' ? env : "";
    if (user_home.empty()) {
      // The user database serves processes started without HOME.
      if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        user_home = pw->pw_dir;
      }
    }
    home = (user_home.empty() ? std::string("/tmp") : user_home) + "/.config/marvelt";
  }
  std::string error;
  (void)MakeDirectories(home, 0700, &error);  // a failure shows at the first file opened below it
  return home;
}

}  // namespace mv
