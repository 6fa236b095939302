#ifndef MV_APP_SHELL_ADD_DEVICE_H_
#define MV_APP_SHELL_ADD_DEVICE_H_

#include <cstdint>
#include <functional>
#include <string>

namespace mv {

// The hardware kinds the Insert menu adds, numbered as the document's
// KillDevice takes them.
enum class AddedDevice : int32_t {
  kBusNetwork = 2,
  kGantnerNetwork = 3,
  kEGate = 5,
  kMeasuringSystem = 6,
};

// Places in the document's table of each kind.
int TableSize(AddedDevice kind);

// One property set on a new e.gate's wrapper control through its dispatch
// interface: the table place (a 16-bit integer passed by reference) or a
// text.
struct EGatePreset {
  uint32_t dispid;
  bool table_place;
  const char* text;
};
// The properties a new e.gate's wrapper control gets, in this order.
inline constexpr EGatePreset kEGatePresets[] = {{0x40030012u, true, ""},
                                                {0x6803001Cu, false, "4"},
                                                {0x6803001Bu, false, "4"},
                                                {0x6803001Eu, false, "6"},
                                                {0x6803001Du, false, "6"}};

// What a logger's device-type dialog gave: nothing when cancelled.
struct LoggerDialogResult {
  bool created = false;
  std::string connect_string;
  // The datalog settings read from the new logger; "" when none were read.
  std::string datalog_settings;
};

// The document's device tables and the device objects and dialogs that
// fill them. The device kinds' own objects and property windows plug in
// behind this; a kind that is not there cannot be created. User-interface
// thread only.
class DeviceTables {
 public:
  virtual ~DeviceTables() = default;
  // Whether place `index` of the kind's table holds a device.
  virtual bool InUse(AddedDevice kind, int index) const = 0;
  // Puts a new device object of the kind at `index`. False when it could
  // not be made (nothing changed).
  [[nodiscard]] virtual bool Create(AddedDevice kind, int index) = 0;
  // Bus networks and measuring systems pick their default interface.
  virtual void SelectDefaultInterface(AddedDevice kind, int index) = 0;
  // A measuring system's name.
  virtual void SetName(AddedDevice kind, int index, const std::string& name) = 0;
  // An e.gate's wrapper control learns its table place and its defaults
  // (kEGatePresets).
  virtual void PresetEGate(int index) = 0;
  // Opens the device's property window (owned by the main window). True
  // when the user accepted it.
  virtual bool ShowProperties(AddedDevice kind, int index) = 0;
  // Removes the whole device again.
  virtual void KillDevice(AddedDevice kind, int index) = 0;

  // The logger family's device-type dialog, which creates and reads the
  // logger.
  virtual LoggerDialogResult ShowLoggerDialog() = 0;
  // Registers the logger the dialog created under its connect string.
  virtual void RegisterLogger(const std::string& connect_string) = 0;
  // Hands datalog settings read during the dialog to the registered logger.
  virtual void ProcessDatalogSettings(const std::string& connect_string,
                                      const std::string& settings) = 0;

  virtual void AddVirtualChannel() = 0;
  virtual void AddRosetteChannel() = 0;
};

// The Insert menu's add-device commands. Each hardware add takes the first
// empty place of its table, marks the document changed and refreshes before
// the property window opens, and removes the device again when that window
// is cancelled. A full table does nothing.
class AddDeviceCommands {
 public:
  // `changed` marks the document changed; `refresh` asks for a refresh of
  // every view.
  AddDeviceCommands(DeviceTables* tables, std::function<void()> changed,
                    std::function<void()> refresh)
      : tables_(tables), changed_(std::move(changed)), refresh_(std::move(refresh)) {}

  void AddLogger();
  // The index the device took; -1 when nothing was added (full table,
  // creation failed).
  int Add(AddedDevice kind);
  // A new virtual channel changes the configuration too.
  void AddVirtualChannel() {
    tables_->AddVirtualChannel();
    changed_();
  }
  void AddRosetteChannel() {
    tables_->AddRosetteChannel();
    changed_();
  }

  // The first empty place of the kind's table; -1 when it is full.
  int FirstFree(AddedDevice kind) const;

 private:
  DeviceTables* tables_;
  std::function<void()> changed_;
  std::function<void()> refresh_;
};

// The name a new measuring system gets at table place `index`.
std::string MeasuringSystemName(int index);

}  // namespace mv

#endif  // MV_APP_SHELL_ADD_DEVICE_H_
