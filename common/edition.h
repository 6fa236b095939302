#ifndef MV_COMMON_EDITION_H_
#define MV_COMMON_EDITION_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

// Editions of the main program (gAppType). The QLM edition is 2, not 1: that
// is the value stored in the registry value TessavoApptype.
inline constexpr int32_t kMainEdition = 0;
inline constexpr int32_t kQlmEdition = 2;

// The edition values set once at start (the program-wide gAppType,
// gProductNameID, gFileFilterID, gControllerNameID, gIconName, gHelpBaseName
// and gIsmLabel). The ids are English string ids; add gLangOffset to show
// them.
struct Edition {
  int32_t app_type = kMainEdition;
  int32_t product_name_id = 0;
  int32_t file_filter_id = 0;
  int32_t controller_name_id = 0;
  std::string icon_name;
  std::string help_base_name;
  std::string ism_label;
};

// The values of one edition.
Edition EditionValues(int32_t app_type);

// The edition of the program file `executable_path`: the QLM edition when
// its name without folder and extension contains "QLM" in any case, else the
// main edition. Folders may be separated by "/" or "\".
Edition EditionFromExecutable(std::string_view executable_path);

}  // namespace mv

#endif  // MV_COMMON_EDITION_H_
