#ifndef MV_PLATFORM_REGISTRY_H_
#define MV_PLATFORM_REGISTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mv {

// A small typed store in place of the Windows registry. Three hives, each a
// readable text file under the suite's home directory (see SuiteHome()),
// written atomically (temporary file + rename) under an advisory file lock so
// that several processes can read and write at once. Every call re-reads the
// hive, so a value written by one process is seen by the next call of any
// other. Key paths use "\" as the separator and compare case-insensitively,
// as on Windows; value names too. The empty value name is the key's default.
enum class Hive { kLocalMachine, kCurrentUser, kClassesRoot };

// "HKLM", "HKEY_LOCAL_MACHINE", "HKCU", … → hive; false when unknown.
[[nodiscard]] bool ParseHive(const std::string& text, Hive* hive);

using RegistryBinary = std::vector<uint8_t>;
// A value: REG_SZ (string), REG_DWORD (uint32_t) or REG_BINARY.
using RegistryValue = std::variant<std::string, uint32_t, RegistryBinary>;

class Registry {
 public:
  // The registry rooted at SuiteHome().
  Registry();
  // A registry rooted at `directory` (tests): its hives live in
  // <directory>/registry/, as those of Registry() live in SuiteHome()/registry/.
  explicit Registry(std::string directory);

  // Creates `key` and every missing parent. False on I/O failure.
  [[nodiscard]] bool CreateKey(Hive hive, const std::string& key);
  bool KeyExists(Hive hive, const std::string& key) const;
  // Removes `key` with all its subkeys and values. False when it was absent.
  [[nodiscard]] bool DeleteKey(Hive hive, const std::string& key);

  // Sets a value, creating the key. False on I/O failure.
  [[nodiscard]] bool SetValue(Hive hive, const std::string& key, const std::string& name,
                              const RegistryValue& value);
  std::optional<RegistryValue> GetValue(Hive hive, const std::string& key,
                                        const std::string& name) const;
  // Typed reads: nullopt when missing or of another type.
  [[nodiscard]] std::optional<std::string> GetString(Hive hive, const std::string& key,
                                                     const std::string& name) const;
  std::optional<uint32_t> GetDword(Hive hive, const std::string& key,
                                   const std::string& name) const;
  bool SetString(Hive hive, const std::string& key, const std::string& name,
                 const std::string& value) {
    return SetValue(hive, key, name, RegistryValue(value));
  }
  bool SetDword(Hive hive, const std::string& key, const std::string& name, uint32_t value) {
    return SetValue(hive, key, name, RegistryValue(value));
  }
  bool DeleteValue(Hive hive, const std::string& key, const std::string& name);

  // Names of the direct subkeys and of the values of `key`, in stored order.
  std::vector<std::string> ListSubkeys(Hive hive, const std::string& key) const;
  std::vector<std::string> ListValues(Hive hive, const std::string& key) const;

  // Whether the registry folder and each hive file in it pass the rule of
  // own_path.h (a missing hive is fine); false with the reason naming the
  // path otherwise. Every call already refuses such a hive; a program that
  // would otherwise run on its defaults without a word asks this first.
  [[nodiscard]] bool IsTrusted(std::string* error) const;

  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

// The reason of the last failed Registry call on this thread ("cannot write
// …: Permission denied", "no such key"); only meaningful right after a call
// returned false or nullopt.
std::string RegistryLastError();

// The suite's per-user home: $MARVELT_HOME when set, else
// $XDG_CONFIG_HOME/marvelt, else $HOME/.config/marvelt. Created (mode 0700)
// on first use. Runtime sockets, logs and state live below it too.
std::string SuiteHome();

}  // namespace mv

#endif  // MV_PLATFORM_REGISTRY_H_
