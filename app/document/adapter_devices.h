#ifndef MV_APP_DOCUMENT_ADAPTER_DEVICES_H_
#define MV_APP_DOCUMENT_ADAPTER_DEVICES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/document/document_device.h"

namespace mv {

// Where a channel sits in a bus network or a measuring system, as its
// control reports it.
struct ChannelLocation {
  int16_t port = 0;
  int16_t address = 0;  // bus node or module address
  int16_t channel = 0;  // measuring system: the channel before MakeChannel
  int16_t mux = 0;      // measuring system: multiplexer sub-channel
};

// Members the bus networks and the measuring systems share: channels named
// by port, address (bus node or module) and channel (a measuring system's
// channel code: channel × 32 + multiplexer sub-channel) in their control.
class PortAddressedDevice : public AdapterDevice {
 public:
  virtual void SelectDefaultInterface() = 0;
  virtual bool ShowPropertyFrame() = 0;
  // The control's identifier probe: true when `id` is one of its channels,
  // *where filled in.
  virtual bool FindChannel(int32_t id, ChannelLocation* where) = 0;
  virtual void BeginLocalChanges() = 0;
  virtual void SendAllParameters() = 0;
  virtual void CopyChannelSettingsToClipboard(int16_t port, int16_t address, int16_t channel) = 0;
  virtual bool PasteChannelSettingsFromClipboard(int16_t port, int16_t address,
                                                 int16_t channel) = 0;
  virtual void LoadChannelSettingsFromFile(int16_t port, int16_t address, int16_t channel) = 0;
  virtual void SaveChannelSettingsToFile(int16_t port, int16_t address, int16_t channel) = 0;
  // The property frame over a channel list ("port,address,channel,...").
  virtual void ShowChannelProperties(const std::string& channels) = 0;
  virtual double MeasIntervalEx(int16_t port, int16_t address, int16_t channel) = 0;
};

// A bus-node network (clsNodrexDevice) and the members of its control.
class BusNetworkDevice : public PortAddressedDevice {
 public:
  // The control's in-use property; false deletes the channel.
  virtual void SetChannelInUse(int16_t port, int16_t node, int16_t channel, bool in_use) = 0;
  virtual std::string ChannelName(int16_t port, int16_t node, int16_t channel) = 0;
  virtual void SetChannelName(int16_t port, int16_t node, int16_t channel,
                              const std::string& name) = 0;
  virtual void BalanceChannel(int16_t port, int16_t node, int16_t channel) = 0;
  // The input-type text the channel table shows for the channel at (port,
  // node, channel); "?" for an address not in use or a family without types.
  virtual std::string InputTypeName(int16_t /*port*/, int16_t /*node*/,
                                    int16_t /*channel*/) const {
    return "?";
  }
  // The central balance of the whole network (device tree); default: none.
  virtual void CentralBalance() {}
};

// A modular measuring system (clsTR5120Device) and the members of its
// control; its channels are named by channel code.
class MeasuringSystemDevice : public PortAddressedDevice {
 public:
  // channel × 32 + sub-channel.
  static int16_t MakeChannel(int16_t channel, int16_t mux) {
    return static_cast<int16_t>(channel * 32 + mux);
  }
  static void SplitChannel(int16_t code, int16_t* channel, int16_t* mux) {
    *channel = static_cast<int16_t>(code / 32);
    *mux = static_cast<int16_t>(code % 32);
  }
  virtual std::string ChannelName(int16_t port, int16_t address, int16_t channel, int16_t mux) = 0;
  virtual void SetChannelName(int16_t port, int16_t address, int16_t channel, int16_t mux,
                              const std::string& name) = 0;
  virtual void RetrieveBufferedData(bool accept) = 0;
  // Removes one module: CAN port × 256 + module address.
  virtual void RemoveCard(int16_t location) = 0;
  virtual void ChannelInUseEx(int16_t port, int16_t address, int16_t code, bool in_use) = 0;
  virtual int16_t BalanceChannels(const std::vector<int16_t>& ports,
                                  const std::vector<int16_t>& addresses,
                                  const std::vector<int16_t>& codes, int16_t mode) = 0;
  virtual bool IsChannelWritable(int32_t id) = 0;
  virtual void SetChannelOutput(int32_t id, double value) = 0;
  virtual bool MeasBufferRequestWaiting() const = 0;
  virtual void SetMeasBufferRequestWaiting(bool waiting) = 0;
  virtual int16_t DriverNumber() = 0;
  virtual int16_t MeasurementTypeEx(int16_t port, int16_t address, int16_t code) = 0;

  // --- Texts of a channel's module that the channel table shows ---
  // The module's kind text; the system's name unless the family knows more.
  virtual std::string DeviceCardName(int16_t /*port*/, int16_t /*address*/,
                                     int16_t /*channel*/, int16_t /*mux*/) {
    return Name();
  }
  // The channel's input-type text; "?" for a channel not in use or a family
  // without types.
  virtual std::string InputTypeName(int16_t /*port*/, int16_t /*address*/, int16_t /*channel*/,
                                    int16_t /*mux*/) {
    return "?";
  }
  // The channel's connection text; its channel number unless the family
  // knows more.
  virtual std::string ChannelConnection(int16_t /*port*/, int16_t /*address*/, int16_t channel,
                                        int16_t /*mux*/) {
    return std::to_string(channel);
  }
  // The slot number of the module at (port, address); its address unless
  // the family knows more.
  virtual int16_t CardSlotNumber(int16_t /*port*/, int16_t address) { return address; }
  // The module's own text at (port, address), "" for a module without one,
  // and its serial number (0 when not known): the device tree names the
  // module by them.
  virtual std::string ModuleOwnText(int16_t /*port*/, int16_t /*address*/) { return ""; }
  virtual int32_t ModuleSerial(int16_t /*port*/, int16_t /*address*/) { return 0; }
  // What the device tree asks of a measuring system; the default bodies do
  // nothing and answer 0 (a module state of 0 shows as good).
  // Mode 0 balances, 1 and 2 the other central modes; the control's answer.
  virtual int16_t CentralBalance(int16_t /*mode*/) { return 0; }
  virtual void CentralCalibrate() {}
  // The module state of port × 256 + address (bits 2 and 8: failed, 4: warning).
  virtual int16_t CardCommState(int16_t /*module_number*/) { return 0; }
  // Switches the system's peak-value detection on or off.
  virtual void SetPeakValueDetection(bool /*on*/) {}
};

// Members the Gantner module network and the e.gate share. Channels are
// named by their identifiers throughout; the wrapper finds the index itself.
class GantnerFamilyDevice : public AdapterDevice {
 public:
  // The wrapper's index of `id`, negative when it is not one of its channels.
  virtual int16_t ChannelIndex(int32_t id) = 0;
  // The identifier of the channel at a wrapper index (1-based); -1 when
  // there is none.
  virtual int32_t ChannelID(int16_t /*index*/) { return -1; }
  // The property window of the network or controller; true when accepted.
  virtual bool ShowProperties() = 0;
  // The property window of one channel; true when accepted.
  virtual bool ShowChannelProps(int32_t id) = 0;
  virtual bool HasPropertyWindowOpen() = 0;
  virtual void RequestBusscan() = 0;
  virtual bool IsGettingConfiguration() = 0;
  virtual bool IsChannelWritable(int32_t id) = 0;
  virtual bool IsChannelMeasuring(int32_t id) = 0;
  virtual bool SetChannelOutput(int32_t id, double value) = 0;

  // The module number of a channel, as the channel table shows it (an
  // e.gate's own channels, module 0, are not listed); 1 unless the family
  // knows more.
  virtual int16_t ChannelModule(int32_t /*id*/) { return 1; }
  // The text of the module of a channel, as the device tree shows it; ""
  // unless the family knows more.
  virtual std::string ModuleTextOfChannel(int32_t /*id*/) { return ""; }
};

// The Gantner module network (clsGantnerDevice).
class GantnerDevice : public GantnerFamilyDevice {
 public:
  // The property window of one module; true when accepted.
  virtual bool ShowDeviceProps(int32_t module) = 0;
  // Removes one module; -1 removes all.
  virtual void RemoveDevice(int16_t module) = 0;
  virtual bool ChannelBalance(int32_t id, int16_t mode) = 0;
  virtual bool ChannelStopBalance(int32_t id, int16_t mode) = 0;
  virtual bool CanBalanceChannel(int32_t id, int16_t mode) = 0;
  // 0 disconnected, 1 state unknown, 2 OK of one module (default 0).
  virtual int16_t DeviceConnectState(int16_t /*module*/) const { return 0; }
};

// An e.gate controller (clsEGateDevice).
class EGateDevice : public GantnerFamilyDevice {
 public:
  // The progress text of a running configuration read.
  virtual std::string ScanProgress() = 0;
  virtual int32_t BalanceChannels(const std::vector<int32_t>& ids, int16_t mode) = 0;
  virtual bool CanBalanceChannels(const std::vector<int32_t>& ids, int16_t mode) = 0;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_ADAPTER_DEVICES_H_
