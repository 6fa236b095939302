#ifndef MV_APP_PROGRAM_PROGRAM_FAMILIES_H_
#define MV_APP_PROGRAM_PROGRAM_FAMILIES_H_

#include "app/document/device_families.h"

namespace mv {

// Plugs every device family library the program is built with into
// `families` (each library's Plug...Family function, once). The document of
// the program is made with them; see doc/architecture.md.
void PlugDeviceFamilies(DeviceFamilies* families);

}  // namespace mv

#endif  // MV_APP_PROGRAM_PROGRAM_FAMILIES_H_
