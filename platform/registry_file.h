#ifndef MV_PLATFORM_REGISTRY_FILE_H_
#define MV_PLATFORM_REGISTRY_FILE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/registry.h"

namespace mv {

// One key of a hive: its full path below the hive ("Software\Marvelt
// Virerovaraz", components joined by "\", no empty components; "" is the hive
// root) and its values in stored order.
struct RegistryKeyData {
  std::string path;
  std::vector<std::pair<std::string, RegistryValue>> values;
};

// A whole hive as held between reading and writing its file. Keys are kept in
// the order they were created; every parent of a key is present before it.
struct RegistryHiveData {
  std::vector<RegistryKeyData> keys;

  // The key at `path` (already normalised), compared case-insensitively;
  // nullptr when absent.
  RegistryKeyData* Find(std::string_view path);
  const RegistryKeyData* Find(std::string_view path) const;
  // The key at `path`, created with every missing parent.
  RegistryKeyData& FindOrCreate(std::string_view path);
};

// "a\\b\" → "a\b": drops empty components so that leading, trailing and
// doubled separators name the same key.
std::string NormalizeKeyPath(std::string_view path);

// The hive in its text form (see doc/registry_files.md).
std::string SerializeHive(const RegistryHiveData& hive);

// Reads a hive's text form. False with a one-line reason in `error` when the
// text is damaged in any way (bad header, unknown line, bad escape, value
// before any key, number out of range); `out` is then unspecified.
[[nodiscard]] bool ParseHiveText(std::string_view text, RegistryHiveData* out, std::string* error);

}  // namespace mv

#endif  // MV_PLATFORM_REGISTRY_FILE_H_
