/*
 * Derives the program's edition from its file name and supplies the fixed values that go with it.
 */
#include "common/edition.h"

#include <cctype>

namespace mv {

Edition EditionValues(int32_t app_type) {
  if (app_type == kQlmEdition) {
    return Edition{kQlmEdition, 1294, 1295, 1299, "AAA", "QLM-DAQ", "QLM"};
  }
  // Any other app_type ends here and is replaced: EditionValues(1) returns an app_type of 0.
  return Edition{kMainEdition, 1077, 1104, 1298, "BBB", "Tessavo", "ISM/e.bloxx"};
}

Edition EditionFromExecutable(std::string_view executable_path) {
  std::string_view name = executable_path;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // The folder must be gone by now, or a dot in a folder name could cut the text too early.
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return EditionValues(upper.find("QLM") != std::string::npos ? kQlmEdition : kMainEdition);
}

}  // namespace mv
