/*
 * Checks key paths and converts between RegData and the stored registry kinds. On writing, ToDword
 * accepts the signed and the unsigned 32-bit range alike; on reading, a dword comes back as
 * signed. A number above 2147483647 therefore returns as a negative one.
 */
#include "common/reg_helpers.h"

#include <limits>

#include "common/number_text.h"
#include "platform/rounding.h"

namespace mv {

namespace {

// The 32-bit form of `value`; false when it is no whole number within the
// range of a signed or unsigned 32-bit number.
bool ToDword(const RegData& value, uint32_t* dword) {
  int64_t number = 0;
  if (const auto* text = std::get_if<std::string>(&value)) {
    double parsed = 0;
    if (!ParseLocaleNumber(*text, ".", &parsed)) return false;
    // Rounding comes before the range check, so "4294967295.4" still fits, as 4294967295.
    const double rounded = RoundHalfEven(parsed);
    if (rounded < std::numeric_limits<int32_t>::min() ||
        rounded > std::numeric_limits<uint32_t>::max()) {
      return false;
    }
    number = static_cast<int64_t>(rounded);
  } else {
    number = std::get<int64_t>(value);
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<uint32_t>::max()) {
      return false;
    }
  }
  *dword = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

bool RegCreateKeyPath(Registry& registry, Hive hive, const std::string& key_path) {
  if (key_path.empty()) return false;
  return registry.CreateKey(hive, key_path);
}

bool RegSetKeyValue(Registry& registry, Hive hive, const std::string& key_path,
                    const std::string& name, const RegData& value, uint32_t kind) {
  // A missing key is refused here, not created; RegCreateKeyPath is the call that makes one.
  if (key_path.empty() || !registry.KeyExists(hive, key_path)) return false;
  if (kind == kRegSz) {
    const std::string text = std::holds_alternative<std::string>(value)
                                 ? std::get<std::string>(value)
                                 : std::to_string(std::get<int64_t>(value));
    return registry.SetString(hive, key_path, name, text);
  }
  if (kind == kRegDword) {
    uint32_t dword = 0;
    // The conversion is finished before the registry is touched, so a value that does not convert
    // leaves the stored one as it was.
    if (!ToDword(value, &dword)) return false;
    return registry.SetDword(hive, key_path, name, dword);
  }
  return false;
}

RegData RegGetKeyValue(const Registry& registry, Hive hive, const std::string& key_path,
                       const std::string& name, const RegData& default_value) {
  if (key_path.empty()) return default_value;
  const std::optional<RegistryValue> stored = registry.GetValue(hive, key_path, name);
  if (!stored) return default_value;
  if (const auto* text = std::get_if<std::string>(&*stored)) return *text;
  if (const auto* dword = std::get_if<uint32_t>(&*stored)) {
    // The step through int32_t makes the top bit a sign: 0xFFFFFFFE becomes -2, where a direct
    // cast to int64_t would give 4294967294.
    return static_cast<int64_t>(static_cast<int32_t>(*dword));
  }
  return default_value;
}

}  // namespace mv
