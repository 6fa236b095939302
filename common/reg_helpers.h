#ifndef MV_COMMON_REG_HELPERS_H_
#define MV_COMMON_REG_HELPERS_H_

#include <cstdint>
#include <string>
#include <variant>

#include "platform/registry.h"

namespace mv {

// Registry value kinds the helpers write; any other kind is refused.
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegDword = 4;

// A registry value as the program holds it: a text or a 32-bit number
// (kept in 64 bits so that both signed and unsigned readings fit).
using RegData = std::variant<std::string, int64_t>;

// The key under which the suite keeps its per-user and machine values.
inline constexpr char kCompanyKeyPath[] = "Software\\Marvelt Virerovaraz";

// Creates `key_path` and its missing parents; an existing key is left as it
// is. False on an empty path or an I/O failure (the registry is unchanged).
[[nodiscard]] bool RegCreateKeyPath(Registry& registry, Hive hive, const std::string& key_path);

// Writes `value` under `name` of the existing key `key_path` as `kind`:
// kRegSz stores the value's text (a number as its decimal digits); kRegDword
// stores the value as a 32-bit number (a text must hold a whole number; a
// fraction rounds halves to even; a negative number is stored in two's
// complement). Writes nothing and returns false when the key does not exist,
// the kind is another one, the value does not convert or fit 32 bits, or the
// write fails. Never shows anything.
[[nodiscard]] bool RegSetKeyValue(Registry& registry, Hive hive, const std::string& key_path,
                                  const std::string& name, const RegData& value, uint32_t kind);

// The value `name` of `key_path`: a text value as its text, a 32-bit value
// as a signed number (0xFFFFFFFF reads as -1). Gives `default_value` when
// the key or value is missing or the value is of another kind (binary).
RegData RegGetKeyValue(const Registry& registry, Hive hive, const std::string& key_path,
                       const std::string& name, const RegData& default_value);

}  // namespace mv

#endif  // MV_COMMON_REG_HELPERS_H_
