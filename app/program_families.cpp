#include "app/program_families.h"

#include "app/devices/busnet/busnet_family.h"

namespace mv {

void PlugDeviceFamilies(DeviceFamilies* families) {
  // One line per family library, e.g. PlugMeasuringSystemFamily(families);
  BusnetFamily::Program().Plug(families);
}

}  // namespace mv
