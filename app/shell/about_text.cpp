/*
 * Builds the texts of the about window from the version constants, an optional registry build
 * number and an edition text. A missing build number just shortens the title.
 */
#include "app/shell/about_text.h"

#include <variant>

#include "platform/registry.h"

namespace mv {

std::optional<std::string> GetKeyValue(const Registry& registry, const std::string& key,
                                       const std::string& name) {
  const std::optional<RegistryValue> value = registry.GetValue(Hive::kLocalMachine, key, name);
  if (!value) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&*value)) {
    // Registry strings can carry a terminating NUL, so the text is cut at the first one. Without
    // one, find gives npos and substr keeps everything.
    return text->substr(0, text->find('\0'));
  }
  if (const auto* number = std::get_if<uint32_t>(&*value)) return std::to_string(*number);
  return std::nullopt;
}

std::string AboutTitle(const std::string& product, const Registry& registry) {
  std::string title = product + " Version " + std::to_string(kVersionMajor) + "." +
                      std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision);
  if (const auto build =
          GetKeyValue(registry, "Software\\Marvelt Virerovaraz\\Tessavo7400", "BuildNumber")) {
    title += " (build " + *build + ")";
  }
  return title;
}

std::string EditionDisclaimer(const std::string& text, const std::string& address) {
  const size_t at = text.find('<');
  if (at == std::string::npos) return text;
  // Whatever followed the "<" is dropped: "Mail <x> now" with address "y" gives "Mail <y>".
  return text.substr(0, at + 1) + address + ">";
}

}  // namespace mv
