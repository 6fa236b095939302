#include "app/program/program_families.h"

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/measuring_system/measuring_system_family.h"

namespace mv {

void PlugDeviceFamilies(DeviceFamilies* families) {
  // One line per family library, e.g. PlugMeasuringSystemFamily(families);
  BusnetFamily::Program().Plug(families);
  MeasuringSystemFamily::Program().Plug(families);
}

}  // namespace mv
