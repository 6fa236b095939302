/*
 * Holds the numbers by which hosts, the controls, the bus and the property pages name the same
 * things. Member ids are grouped in one namespace per control because the same number means
 * different members: 1002 is the channel id of the logger and bridge-amplifier controls but the
 * address of the analog-input control. Events are numbered apart from members, so 1 is both a
 * member and an event of the logger control. The slot and channel constants fix how a channel's
 * position is calculated.
 */
#ifndef MV_CONTROLS_LOGGER_LOGGER_IDS_H_
#define MV_CONTROLS_LOGGER_LOGGER_IDS_H_

#include <cstdint>

#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// Identities of the logger control and the two card-channel controls. Hosts
// create them by these ProgIDs or class ids; they never change.
inline constexpr char kKd7400ProgId[] = "KD7400.kd7400Ctrl.1";
inline constexpr char kKd7400Clsid[] = "{81BD3FE5-597B-11D4-8AF7-00A024338ABC}";
inline constexpr char kTx2bProgId[] = "TX2B.tx2bCtrl.1";
inline constexpr char kTx2bClsid[] = "{B4F0D4EB-50E2-11D4-8AF7-00A024338ABC}";
// An interface id, not a class id. It differs from kTx2bClsid in a single digit, 4E9 against 4EB,
// so the two are easily confused.
inline constexpr char kTx2bDefaultIid[] = "{B4F0D4E9-50E2-11D4-8AF7-00A024338ABC}";
inline constexpr char kRvcProgId[] = "TX4V.rvcCtrl.1";
inline constexpr char kRvcClsid[] = "{1E098E5D-A08A-405E-A877-43F35FD38CB3}";

// Card codes of a slot.
inline constexpr int16_t kCardTx2b = 0;   // bridge amplifier, 2 channels
inline constexpr int16_t kCardTx4b = 1;   // bridge amplifier, 4 channels
inline constexpr int16_t kCardTx4v = 2;   // analog input, 4 channels
// An empty slot needs a code of its own because 0 already means a two-channel bridge amplifier.
inline constexpr int16_t kCardNone = 255;

// Logger models and their slot counts.
inline constexpr int32_t kModelKorvin = 0;
inline constexpr int32_t kModelVantrel = 1;
inline constexpr int kKorvinSlots = 2;
inline constexpr int kVantrelSlots = 13;
// Must not be smaller than the slot count of any model. It bounds the count SendCards accepts and
// stands in for the real count when no logger answers.
inline constexpr int kMaxSlots = 13;
// Every slot takes four positions whatever its card holds, so a two-channel card leaves two
// unused. Slot 3, channel 1 is position 3 * 4 + 1 = 13, and 13 / 4 and 13 % 4 lead back to 3 and
// 1. Changing this value renumbers all positions behind the first slot.
inline constexpr int kChannelsPerSlot = 4;

// Channels a card code holds (0 for an empty slot or an unknown code).
int ChannelsOfCard(int code);

// Members of the logger control.
namespace kd7400 {
inline constexpr DispId kFirmware = 1;
inline constexpr DispId kSerialNumber = 2;
inline constexpr DispId kAddress = 3;
inline constexpr DispId kCfMaster = 4;
inline constexpr DispId kRs232Speed = 5;
inline constexpr DispId kRs485Speed = 6;
inline constexpr DispId kMaxChannel = 7;
inline constexpr DispId kValueUnit = 8;
inline constexpr DispId kDisplayTime = 9;
inline constexpr DispId kLanguage = 10;
inline constexpr DispId kPeakMode = 11;
// The two central commands work on all positions and need no channel list, unlike kCalibrate and
// kBalance.
inline constexpr DispId kCentralCalibrate = 12;
inline constexpr DispId kCentralBalance = 13;
inline constexpr DispId kStoreFlash = 14;
inline constexpr DispId kLoadFlash = 15;
inline constexpr DispId kCalibrate = 16;
inline constexpr DispId kBalance = 17;
inline constexpr DispId kSlotConfiguration = 18;
inline constexpr DispId kSendCards = 19;
inline constexpr DispId kStartDatalog = 22;
inline constexpr DispId kStopDatalog = 23;
inline constexpr DispId kSetIntervals = 24;
inline constexpr DispId kRequestConfiguration = 25;
inline constexpr DispId kAllowRetrieval = 27;
inline constexpr DispId kResetPeaks = 28;
inline constexpr DispId kCreated = 1000;
inline constexpr DispId kLogicalNumber = 1001;
// Built from the logical number, so it reads -1 until kLogicalNumber has been set to 0 or more.
inline constexpr DispId kChannelId = 1002;
inline constexpr DispId kChannelMask = 1003;
inline constexpr DispId kRetrieveStart = 1004;
// Text with one leading field and then groups of type, number and name; the connection page splits
// it by position.
inline constexpr DispId kPortList = 1005;
inline constexpr DispId kCommType = 1006;
inline constexpr DispId kCommNumber = 1007;
inline constexpr DispId kSelect = 1008;
inline constexpr DispId kProcessorCard = 1009;
inline constexpr DispId kSetClock = 1010;
inline constexpr DispId kIntervalsInUse = 1011;
// Takes type and number in this order and selects the logger anew, so it also leads to a
// kEventCommStatusChanges event.
inline constexpr DispId kChangePort = 1012;
inline constexpr DispId kRetrievedRange = 1013;
inline constexpr DispId kDatalogFilter = 1020;
inline constexpr DispId kSetAnalogOutput = 1029;
inline constexpr DispId kGetAnalogOutput = 1030;
inline constexpr DispId kDynamicBalance = 1033;

// Events.
inline constexpr DispId kEventCardInSlotsChanged = 1;
// Carries 2 when a logger answers at the selected key and 0 when none does.
inline constexpr DispId kEventCommStatusChanges = 2;
inline constexpr DispId kEventNewDatalogInfo = 3;
inline constexpr DispId kEventNewDatalogSettings = 4;
}  // namespace kd7400

// Members of the bridge-amplifier channel control besides its settings
// (the settings table is in card_settings.h).
namespace tx2b {
inline constexpr DispId kAddress = 20;
inline constexpr DispId kSlot = 21;
inline constexpr DispId kChannel = 22;
inline constexpr DispId kUnitOfValue = 26;
inline constexpr DispId kLanguage = 28;
inline constexpr DispId kExportHysteresis = 34;
inline constexpr DispId kRBalance = 35;
inline constexpr DispId kCBalance = 36;
inline constexpr DispId kMeasureSensor = 39;
inline constexpr DispId kStoreFlash = 40;
inline constexpr DispId kLoadFlash = 41;
inline constexpr DispId kLoadDefaults = 42;
inline constexpr DispId kReadInfo = 44;
inline constexpr DispId kBeginBatch = 45;
inline constexpr DispId kEndBatch = 46;
inline constexpr DispId kName = 1001;
inline constexpr DispId kChannelId = 1002;
inline constexpr DispId kCommType = 1003;
inline constexpr DispId kCommNumber = 1004;

// These numbers apply to this control only; event 1 of the analog-input control means something
// else. Code that queues an event therefore passes the card kind together with the id.
inline constexpr DispId kEventCBalanceChanged = 1;
inline constexpr DispId kEventMaximumValueChanged = 2;
inline constexpr DispId kEventNewChannelName = 3;
inline constexpr DispId kEventNewPeakValue = 4;
inline constexpr DispId kEventRBalanceChanged = 5;
inline constexpr DispId kEventUnitOfValueChanged = 6;
}  // namespace tx2b

// Members of the analog-input channel control besides its settings.
namespace rvc {
// Address, slot and channel have other numbers here than in tx2b, so code serving both controls
// cannot share the ids.
inline constexpr DispId kAddress = 1002;
inline constexpr DispId kSlot = 1003;
inline constexpr DispId kChannel = 1004;
inline constexpr DispId kLanguage = 1006;
inline constexpr DispId kName = 1007;
inline constexpr DispId kChannelId = 1008;
inline constexpr DispId kCommType = 1009;
inline constexpr DispId kCommNumber = 1010;
inline constexpr DispId kExportHysteresis = 1017;
inline constexpr DispId kStateBlock = 1020;
inline constexpr DispId kSettingsText = 1021;
inline constexpr DispId kBalanceUnit = 1024;
inline constexpr DispId kUnitOfValue = 1032;
inline constexpr DispId kDisplayValue = 1033;
inline constexpr DispId kStoreFlash = 2001;
inline constexpr DispId kLoadFlash = 2002;
inline constexpr DispId kLoadDefaults = 2003;
inline constexpr DispId kMeasureSensor = 2004;  // also reached by the name "MeasureSensor"
inline constexpr DispId kReadInfo = 2005;
inline constexpr DispId kBeginBatch = 2006;
inline constexpr DispId kEndBatch = 2007;

inline constexpr DispId kEventMaximumValueChanged = 1;
inline constexpr DispId kEventNewChannelName = 2;
inline constexpr DispId kEventNewPeakValue = 3;
inline constexpr DispId kEventRangeUnitChanged = 4;
// Carries the new tare as its argument, while the balance events of the bridge amplifier are
// queued without any.
inline constexpr DispId kEventTareChanged = 5;
inline constexpr DispId kEventUnitOfValueChanged = 6;
}  // namespace rvc

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_LOGGER_IDS_H_
