#ifndef MV_CONTROLS_MEASURING_SYSTEM_TR5120_IDS_H_
#define MV_CONTROLS_MEASURING_SYSTEM_TR5120_IDS_H_

#include <cstdint>

#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// Identity of the measuring-system control. Hosts create it by ProgID or
// class id; they never change.
inline constexpr char kTr5120ProgId[] = "TR5120.TR5120Ctrl.1";
inline constexpr char kTr5120Clsid[] = "{5A0D7C31-2E64-4B8A-9F1C-3B7E52C0A120}";

// Sizes of a system: ports (A, B), module addresses per port, channels per
// module and multiplexer sub-channels per channel.
inline constexpr int16_t kTr5120Ports = 2;
inline constexpr int16_t kTr5120Addresses = 16;
inline constexpr int16_t kTr5120Channels = 8;
inline constexpr int16_t kTr5120Mux = 8;

// Module kind codes (ModuleCode).
inline constexpr int16_t kModuleAnalog = 64;       // typed further by ModuleType
inline constexpr int16_t kModuleMuxStrain = 65;    // multiplexed strain-gauge inputs
inline constexpr int16_t kModuleDigital = 80;      // digital inputs and outputs
inline constexpr int16_t kModuleAnalogPlain = 96;  // analog inputs without sub-channels

// Input type codes (MeasType) the simulation gives its channels.
inline constexpr int16_t kMeasNone = 0;
inline constexpr int16_t kMeasDc = 1;
inline constexpr int16_t kMeasStrainFull = 5;
inline constexpr int16_t kMeasLvdtFull = 20;
inline constexpr int16_t kMeasDigitalIn = 22;
inline constexpr int16_t kMeasDigitalOut = 23;

// Bits of CommStatusChanges: the low three bits 1 OK, 5 missing values, any
// other disconnected; 8 synchronisation lost.
inline constexpr int32_t kCommOk = 1;
inline constexpr int32_t kCommMissingValues = 5;
inline constexpr int32_t kCommDisconnected = 0;
inline constexpr int32_t kCommSyncLost = 8;

// Members of TR5120Ctrl. Channel-indexed properties take (port, address,
// channel, mux) as 16-bit integers first; module-indexed ones (port,
// address).
namespace tr5120 {
inline constexpr DispId kDevicePort = 2;
inline constexpr DispId kBusSpeed = 5;
inline constexpr DispId kMaxDevices = 7;
inline constexpr DispId kDeviceAddress = 10;
inline constexpr DispId kDeviceChannel = 11;
inline constexpr DispId kChannelCount = 12;
inline constexpr DispId kDriverNumber = 15;
inline constexpr DispId kLanguageId = 30;
inline constexpr DispId kMaxPort = 33;
inline constexpr DispId kCentralBalance = 42;
inline constexpr DispId kBalanceChannels = 43;
inline constexpr DispId kSetLocalParam = 44;
inline constexpr DispId kSendAllParam = 45;
inline constexpr DispId kGetChannelAddress = 49;
inline constexpr DispId kSelectDefaultInterface = 50;
inline constexpr DispId kShowPropertyPage = 51;
inline constexpr DispId kChannelInUse = 52;
inline constexpr DispId kMeasType = 54;
inline constexpr DispId kRange = 55;
inline constexpr DispId kValue = 57;
inline constexpr DispId kUnits = 58;
inline constexpr DispId kChannelName = 60;
inline constexpr DispId kBridgeFactor = 61;
inline constexpr DispId kKFactor = 62;
inline constexpr DispId kDatashareAddress = 63;
inline constexpr DispId kUseBalance = 65;
inline constexpr DispId kBalanceValue = 1002;
inline constexpr DispId kActivated = 1003;
inline constexpr DispId kUnitsText = 1012;
inline constexpr DispId kLinFactor = 1014;
inline constexpr DispId kBalanceUnits = 1016;
inline constexpr DispId kSetControlData = 1017;
inline constexpr DispId kGetControlData = 1018;
inline constexpr DispId kGetTrip = 1020;
inline constexpr DispId kSettingsText = 1021;
inline constexpr DispId kDialogCancelled = 1022;
inline constexpr DispId kMeasInterval = 1024;
inline constexpr DispId kCycleBuf = 1033;
inline constexpr DispId kMeasMethod = 1035;
inline constexpr DispId kExcitation = 1036;
inline constexpr DispId kSensorId = 1038;
inline constexpr DispId kChannelAddressList = 1040;
inline constexpr DispId kModuleText = 1045;
inline constexpr DispId kModuleSerial = 1046;
inline constexpr DispId kModulePresent = 1047;
inline constexpr DispId kTareChannels = 1053;
inline constexpr DispId kUseTare = 1055;
inline constexpr DispId kTareValue = 1056;
inline constexpr DispId kShunt = 1058;
inline constexpr DispId kCheckCardLocations = 1066;
inline constexpr DispId kConfirmCardLocations = 1067;
inline constexpr DispId kMaxChannels = 1068;
inline constexpr DispId kMaxMux = 1069;
inline constexpr DispId kPeakValueHigh = 1074;
inline constexpr DispId kPeakValueLow = 1075;
inline constexpr DispId kDeadBand = 1077;
inline constexpr DispId kBridgeLoad = 1081;
inline constexpr DispId kCardSlotNumber = 1082;
inline constexpr DispId kGetScaling = 1084;
inline constexpr DispId kSetScaling = 1085;
inline constexpr DispId kModuleType = 1098;
inline constexpr DispId kPhaseAngle = 1101;
inline constexpr DispId kBurnOut = 1104;
inline constexpr DispId kModuleCode = 1108;
inline constexpr DispId kSetOutput = 1111;
inline constexpr DispId kModuleState = 1118;
inline constexpr DispId kAutoSend = 1119;
// Reached by name ("RetrieveBufferedData") through GetIdOfName.
inline constexpr DispId kRetrieveBufferedData = 1120;

// Events.
inline constexpr DispId kEventBusOverload = 1;
inline constexpr DispId kEventBusScanComplete = 2;
inline constexpr DispId kEventCheckCardLocationsComplete = 3;
inline constexpr DispId kEventNewBufferedDataAvailable = 4;
inline constexpr DispId kEventNewPeakValues = 5;
inline constexpr DispId kEventTareChanged = 6;
inline constexpr DispId kEventBalanceChanged = 7;
inline constexpr DispId kEventCommStatusChanges = 8;
inline constexpr DispId kEventNewDatashareAddressRange = 9;
inline constexpr DispId kEventNewMeasValues = 10;
}  // namespace tr5120

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_TR5120_IDS_H_
