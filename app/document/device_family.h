#ifndef MV_APP_DOCUMENT_DEVICE_FAMILY_H_
#define MV_APP_DOCUMENT_DEVICE_FAMILY_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/basic_channel.h"
#include "app/document/channel_command_codes.h"
#include "app/document/device_view.h"
#include "app/document/document_device.h"

namespace mv {

class clsSettings;
struct ChannelAddress;

// What the document knows of one device kind: the size of its table, the
// device numbers (device-tree keys) it uses, the record its devices are
// stored in, and how each channel and device command reaches its devices.
// The document never asks "which kind is this?"; it finds the kind's family
// in its DeviceFamilies and calls it. One object per kind, without state
// (the devices live in the document's tables); a member a kind does not
// support keeps its default body, which does nothing and finds nothing.
class DeviceFamily {
 public:
  struct Description {
    int32_t kind = 0;                  // kDeviceKind...
    int table_size = 0;                // places in the document's table
    int16_t first_device_number = 0;   // device number of table place 0
    std::string_view record_section;   // "Section" of its records; "" for none
    // True when the identifier alone says the channel is this kind's (its
    // source bits): asked before the kinds that must ask their devices.
    bool knows_own_identifiers = false;
    // True when the document keeps the kind's devices in a table of
    // `table_size` places (clsSettings::TableDevice).
    bool has_table = false;
  };

  explicit DeviceFamily(const Description& description) : description_(description) {}
  virtual ~DeviceFamily() = default;
  DeviceFamily(const DeviceFamily&) = delete;
  DeviceFamily& operator=(const DeviceFamily&) = delete;

  int32_t kind() const { return description_.kind; }
  int table_size() const { return description_.table_size; }
  int16_t first_device_number() const { return description_.first_device_number; }
  std::string_view record_section() const { return description_.record_section; }
  bool knows_own_identifiers() const { return description_.knows_own_identifiers; }
  bool has_table() const { return description_.has_table; }

  // --- the table ---
  // Places to look at (0 .. Count-1).
  virtual int16_t Count(const clsSettings& /*document*/) const { return 0; }
  // The device at a place, or null.
  virtual DocumentDevice* Device(const clsSettings& /*document*/, int16_t /*index*/) const {
    return nullptr;
  }
  // What owns the channels handed out for a place (the device, or the
  // control of a kind without device objects); null when nothing is there.
  virtual const void* Owner(const clsSettings& document, int16_t index) const {
    return Device(document, index);
  }
  // Puts a device made by the kind's maker at a place. False when the place
  // is outside the table or the object is not of this kind.
  [[nodiscard]] virtual bool Store(clsSettings& /*document*/, int16_t /*index*/,
                                   std::shared_ptr<DocumentDevice> /*device*/) const {
    return false;
  }
  // Removes a device (location -1) or one of its modules.
  virtual void Kill(clsSettings& /*document*/, int16_t /*index*/, int16_t /*location*/) const {}

  // --- channel lookup ---
  // True when `id` is this kind's; *where then holds its place. A kind that
  // knows its own identifiers may claim one its devices do not hold (kind
  // 0 in *where).
  virtual bool Locate(const clsSettings& /*document*/, int32_t /*id*/,
                      ChannelAddress* /*where*/) const {
    return false;
  }
  // The channel object at *where (found by Locate).
  virtual ChannelPtr Fetch(const clsSettings& /*document*/, int32_t /*id*/,
                           const ChannelAddress& /*where*/) const {
    return nullptr;
  }
  // Whether a cached channel object of an owner still present is current.
  virtual bool CachedChannelCurrent(const clsSettings& /*document*/, int32_t /*id*/,
                                    const ChannelPtr& /*cached*/) const {
    return true;
  }
  // The channel object a device of the kind owns at `at` (a logger's card
  // channel), for the commands only such channels know (flash, default
  // settings, sensor measurement); null for every other kind.
  virtual ChannelPtr OwnedChannel(const clsSettings& /*document*/,
                                  const ChannelAddress& /*at*/) const {
    return nullptr;
  }
  // True when its channel objects belong to the devices (they learn of
  // their end from the device, not from the document's cache).
  virtual bool DeviceOwnsChannels() const { return false; }
  // True when a cached channel must still be found at the same device:
  // removing a module of a device that stays takes its channels along.
  virtual bool ModulesTakeChannels() const { return false; }
  virtual int32_t ChannelByName(clsSettings& /*document*/, const std::string& /*name*/) const {
    return -1;
  }
  virtual int64_t ChannelCount(clsSettings& /*document*/) const { return 0; }
  virtual void AppendChannelIDs(clsSettings& /*document*/, std::vector<int32_t>* /*ids*/) const {}

  // --- channel commands (each true when the kind did it) ---
  virtual bool CopyChannelSettings(clsSettings& /*document*/, const ChannelAddress& /*at*/) const {
    return false;
  }
  virtual bool PasteChannelSettings(clsSettings& /*document*/,
                                    const ChannelAddress& /*at*/) const {
    return false;
  }
  virtual bool LoadChannelSettings(clsSettings& /*document*/, const ChannelAddress& /*at*/) const {
    return false;
  }
  virtual bool SaveChannelSettings(clsSettings& /*document*/, const ChannelAddress& /*at*/) const {
    return false;
  }
  // Opens the property window of a device (sub_address: a module, or a
  // negative number for the whole device). True when the configuration
  // counts as changed.
  virtual bool ConfigureDevice(clsSettings& /*document*/, int16_t /*index*/,
                               int16_t /*sub_address*/) const {
    return false;
  }
  // The same for one channel, and for a group of channels of one device.
  virtual bool ConfigureChannel(clsSettings& /*document*/, const ChannelAddress& /*at*/) const {
    return false;
  }
  virtual bool ConfigureChannels(clsSettings& /*document*/, const DeviceGroup& /*group*/) const {
    return false;
  }
  enum class Deletion { kKept, kDeleted, kWithTheOthers };
  // Deletes one channel, or answers kWithTheOthers: the channel is deleted
  // by DeleteChannelsTogether with the kind's other channels of the command.
  virtual Deletion DeleteChannel(clsSettings& /*document*/, const ChannelAddress& /*at*/) const {
    return Deletion::kKept;
  }
  virtual void DeleteChannelsTogether(clsSettings& /*document*/,
                                      const std::vector<int32_t>& /*ids*/) const {}
  // The number of channels balanced (kBalanceMode...).
  virtual int32_t Balance(clsSettings& /*document*/, const DeviceGroup& /*group*/,
                          int16_t /*mode*/) const {
    return 0;
  }
  virtual int32_t Calibrate(clsSettings& /*document*/, const DeviceGroup& /*group*/) const {
    return 0;
  }
  // Stores *name and reads back the name the owner keeps.
  virtual void RenameChannel(clsSettings& /*document*/, const ChannelAddress& /*at*/,
                             std::string* /*name*/) const {}
  // True when peak values were reset (the views then refresh).
  virtual bool ResetPeakValues(clsSettings& /*document*/, int16_t /*index*/) const {
    return false;
  }
  virtual bool IsChannelWritable(clsSettings& /*document*/, const ChannelAddress& /*at*/,
                                 int32_t /*id*/) const {
    return false;
  }
  virtual bool SetChannelOutput(clsSettings& /*document*/, const ChannelAddress& /*at*/,
                                int32_t /*id*/, double /*value*/) const {
    return false;
  }
  virtual bool HasPropertyWindowOpen(clsSettings& /*document*/) const { return false; }
  virtual void BeginLocalChanges(clsSettings& /*document*/) const {}
  virtual void SendAllParameters(clsSettings& /*document*/) const {}
  // Clears in *allowed what a group of this kind does not allow; the
  // default allows nothing. `clipboard` is the kind of settings on the
  // clipboard.
  virtual void RestrictCommands(clsSettings& /*document*/, const DeviceGroup& /*group*/,
                                int32_t /*clipboard*/, AllowedCommands* allowed) const {
    allowed->fill(false);
  }
  // Whether the channel measures (and so belongs in a temporary log group).
  virtual bool Measures(clsSettings& /*document*/, const ChannelAddress& /*at*/) const {
    return false;
  }

  // --- what the views show and start ---
  // The device at a place as the views show it: its name and image, its
  // slots or modules with their texts and images, its channels; none when
  // the place is empty.
  virtual std::optional<ViewDevice> ViewOf(clsSettings& /*document*/, int16_t /*index*/) const {
    return std::nullopt;
  }
  // The menus a selection of the kind's devices works with.
  virtual DeviceMenus Menus() const;
  // Appends the channel table's rows of the device at a place, in the
  // table's order; nothing for an empty place.
  virtual void AppendTableRows(clsSettings& /*document*/, int16_t /*index*/,
                               std::vector<TableRow>* /*rows*/) const {}
  // The central balance and calibration of a whole device; true when the
  // kind has them (the views then refresh).
  virtual bool CentralBalance(clsSettings& /*document*/, int16_t /*index*/) const {
    return false;
  }
  virtual bool CentralCalibrate(clsSettings& /*document*/, int16_t /*index*/) const {
    return false;
  }
  // Switches a device's peak-value detection on or off.
  virtual void SetPeakValueDetection(clsSettings& /*document*/, int16_t /*index*/,
                                     bool /*on*/) const {}

  // --- the Insert menu, after a new device took its place ---
  virtual void SelectDefaultInterface(clsSettings& /*document*/, int16_t /*index*/) const {}
  virtual void NameNewDevice(clsSettings& /*document*/, int16_t /*index*/,
                             const std::string& /*name*/) const {}
  // Opens the new device's property window; true when the user accepted.
  virtual bool ShowDeviceProperties(clsSettings& /*document*/, int16_t /*index*/) const {
    return false;
  }

 private:
  Description description_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DEVICE_FAMILY_H_
