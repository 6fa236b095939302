#ifndef MV_APP_DOCUMENT_DOCUMENT_FAMILIES_H_
#define MV_APP_DOCUMENT_DOCUMENT_FAMILIES_H_

#include "app/document/device_family.h"

namespace mv {

// The document's family of each device kind (one file each), as
// DeviceFamilies lists them.
const DeviceFamily& LoggerFamilyOfDocument();
const DeviceFamily& BusNetworkFamilyOfDocument();
const DeviceFamily& MeasuringSystemFamilyOfDocument();
const DeviceFamily& GantnerFamilyOfDocument();
const DeviceFamily& EGateFamilyOfDocument();
const DeviceFamily& VirtualGroupFamilyOfDocument();

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DOCUMENT_FAMILIES_H_
