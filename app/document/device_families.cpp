/*
 * Holds the document's fixed set of device families and finds them by kind, record section or
 * device number. The families are set once at construction; later only the plugs change. A plug
 * belongs to the family at the same position, so the order of families_ must not change after
 * construction. Make goes from the kind to its plug and calls the maker there.
 */
#include "app/document/device_families.h"

#include <algorithm>

#include "app/document/document_families.h"

namespace mv {

DeviceFamilies::DeviceFamilies()
    : families_{&LoggerFamilyOfDocument(),         &BusNetworkFamilyOfDocument(),
                &MeasuringSystemFamilyOfDocument(), &GantnerFamilyOfDocument(),
                &EGateFamilyOfDocument(),           &VirtualGroupFamilyOfDocument()},
      lookup_order_(families_),
      plugs_(families_.size()) {
  // Stable, so both groups keep the document's order among themselves.
  std::stable_partition(lookup_order_.begin(), lookup_order_.end(),
                        [](const DeviceFamily* family) { return family->knows_own_identifiers(); });
}

void DeviceFamilies::Plug(int32_t kind, FamilyPlug plug) {
  for (size_t i = 0; i < families_.size(); ++i) {
    if (families_[i]->kind() == kind) plugs_[i] = std::move(plug);
  }
}

const DeviceFamily* DeviceFamilies::Find(int32_t kind) const {
  for (const DeviceFamily* family : families_) {
    if (family->kind() == kind) return family;
  }
  return nullptr;
}

const DeviceFamily* DeviceFamilies::FindByRecord(std::string_view section) const {
  if (section.empty()) return nullptr;
  for (const DeviceFamily* family : families_) {
    if (family->record_section() == section) return family;
  }
  return nullptr;
}

const DeviceFamily* DeviceFamilies::FindByDeviceNumber(int16_t device_number) const {
  for (const DeviceFamily* family : families_) {
    // The range is half open: first number 10 with a table of 5 covers 10 to 14.
    const int first = family->first_device_number();
    if (device_number >= first && device_number < first + family->table_size()) return family;
  }
  return nullptr;
}

const FamilyPlug& DeviceFamilies::PlugOf(int32_t kind) const {
  // Static, because the function returns a reference that has to outlive the call.
  static const FamilyPlug kNothing;
  for (size_t i = 0; i < families_.size(); ++i) {
    if (families_[i]->kind() == kind) return plugs_[i];
  }
  return kNothing;
}

std::shared_ptr<DocumentDevice> DeviceFamilies::Make(int32_t kind) const {
  const FamilyPlug& plug = PlugOf(kind);
  return plug.make ? plug.make() : nullptr;
}

}  // namespace mv
