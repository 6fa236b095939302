#include "app/program_families.h"

namespace mv {

void PlugDeviceFamilies(DeviceFamilies* /*families*/) {
  // One line per family library, e.g. PlugMeasuringSystemFamily(families);
}

}  // namespace mv
