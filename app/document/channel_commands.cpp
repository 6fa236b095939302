/*
 * Carries out commands on channels and devices without knowing the device kinds. An identifier is
 * turned into an address by the document, the address's kind selects a family, and the family does
 * the work and reports success or a count. From that result the command decides whether to mark
 * the document changed, refresh the window or show the refusal message. Commands that must treat
 * each device once first break the selection into groups with SplitSelectionByDevice and loop
 * until none is left.
 */
#include "app/document/channel_commands.h"

#include "app/document/adapter_family.h"
#include "app/document/document_context.h"

namespace mv {
namespace {

constexpr int32_t kNotPossibleTextID = 1210;

}  // namespace

void ChannelCommands::Refuse() const {
  // A document without a host has nowhere to show the message, so the refusal is silent then.
  if (DocumentHost* host = document_.host()) {
    host->ShowMessage(DocumentText(kNotPossibleTextID),
                      DocumentText(Program().edition.product_name_id), MessageKind::kInformation);
  }
}

void ChannelCommands::Refresh() const {
  if (DocumentHost* host = document_.host()) host->RefreshContents();
}

const DeviceFamily* ChannelCommands::FamilyOf(int32_t kind) const {
  return document_.families().Find(kind);
}

ChannelPtr ChannelCommands::OwnedChannel(const ChannelAddress& at) const {
  const DeviceFamily* family = FamilyOf(at.kind);
  // Null covers both an unknown kind and a family that has no channel object for the address;
  // callers skip either case.
  return family != nullptr ? family->OwnedChannel(document_, at) : nullptr;
}

// Collects the channels of one device per call. Take {7, 9, 8} with 7 and 8 on one device and 9 on
// another: the first call yields {7, 8} and leaves {-1, 9, -1}, the second yields {9}, and the
// third returns false.
bool ChannelCommands::SplitSelectionByDevice(std::span<int32_t> selection,
                                             DeviceGroup* group) const {
  group->kind = 0;
  group->device = 0;
  group->ids.clear();
  for (int32_t& id : selection) {
    // -1 marks an identifier that an earlier call already handed out.
    if (id == -1) continue;
    const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
    // Kind 0 means that no device owns the identifier. It stays in the array, but since it never
    // enters a group it cannot keep a caller's loop running.
    if (at.kind == 0) continue;
    // The first owned identifier decides which device this call is about; those of other devices
    // wait for a later call.
    if (group->ids.empty()) {
      group->kind = at.kind;
      group->device = at.device;
    }
    if (at.kind != group->kind || at.device != group->device) continue;
    group->ids.push_back(id);
    // Marking the entry is what ends the callers' while loops: each successful call uses up at
    // least one identifier.
    id = -1;
  }
  return !group->ids.empty();
}

// Runs one action on each selected channel that has a channel object of its own and skips the
// others. The refusal appears only if no channel was reached, so a mixed selection succeeds for
// the part that can do it.
void ChannelCommands::LoggerChannelCommand(std::span<const int32_t> selection,
                                           LoggerChannelAction action) {
  int done = 0;
  for (const int32_t id : selection) {
    const ChannelPtr channel = OwnedChannel(document_.GetDeviceSlotChannelNrByID(id));
    if (!channel) continue;
    switch (action) {
      case LoggerChannelAction::kSaveFlash:
        channel->StoreSettingsInFlash();
        break;
      case LoggerChannelAction::kLoadDefault:
        channel->LoadDefaultSettings();
        break;
      case LoggerChannelAction::kLoadFlash:
        channel->LoadSettingsFromFlash();
        break;
      case LoggerChannelAction::kMeasureSensor:
        channel->MeasureSensor();
        break;
    }
    // Counts channels reached; the actions return nothing, so their outcome does not enter here.
    ++done;
  }
  if (done == 0) {
    Refuse();
  } else if (action != LoggerChannelAction::kSaveFlash) {
    Refresh();
  }
}

void ChannelCommands::ChannelsSaveFlash(std::span<const int32_t> selection) {
  LoggerChannelCommand(selection, LoggerChannelAction::kSaveFlash);
}
void ChannelCommands::ChannelsLoadDefault(std::span<const int32_t> selection) {
  LoggerChannelCommand(selection, LoggerChannelAction::kLoadDefault);
}
void ChannelCommands::ChannelsLoadFromFlash(std::span<const int32_t> selection) {
  LoggerChannelCommand(selection, LoggerChannelAction::kLoadFlash);
}
void ChannelCommands::ChannelsMeasureSensor(std::span<const int32_t> selection) {
  LoggerChannelCommand(selection, LoggerChannelAction::kMeasureSensor);
}

void ChannelCommands::ChannelCopySettingsToClipboard(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  const DeviceFamily* family = FamilyOf(at.kind);
  if (family == nullptr || !family->CopyChannelSettings(document_, at)) Refuse();
}

void ChannelCommands::ChannelsPasteSettingsFromClipboard(std::span<const int32_t> selection) {
  int done = 0;
  for (const int32_t id : selection) {
    const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
    const DeviceFamily* family = FamilyOf(at.kind);
    // One successful paste is enough for a refresh; channels that refuse are passed over without a
    // message.
    if (family != nullptr && family->PasteChannelSettings(document_, at)) ++done;
  }
  if (done == 0) {
    Refuse();
  } else {
    Refresh();
  }
}

void ChannelCommands::ConfigureDevice(int32_t kind, int16_t device, int16_t sub_address) {
  const DeviceFamily* family = FamilyOf(kind);
  // A false result ends the command quietly, with neither a message nor a change mark.
  if (family == nullptr || !family->ConfigureDevice(document_, device, sub_address)) return;
  document_.bDocumentChanged = true;
  Refresh();
}

void ChannelCommands::ConfigureChannel(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  const DeviceFamily* family = FamilyOf(at.kind);
  if (family == nullptr || !family->ConfigureChannel(document_, at)) return;
  document_.bDocumentChanged = true;
  Refresh();
}

// Calls each device's family once with all of that device's selected channels. The refresh follows
// in any case, even if no family reported a change.
void ChannelCommands::ConfigureChannels(std::span<int32_t> selection) {
  DeviceGroup group;
  while (SplitSelectionByDevice(selection, &group)) {
    const DeviceFamily* family = FamilyOf(group.kind);
    if (family != nullptr && family->ConfigureChannels(document_, group)) {
      document_.bDocumentChanged = true;
    }
  }
  Refresh();
}

// Deletes channel by channel, except for families that answer kWithTheOthers. Their identifiers
// are gathered per family and deleted in one call after the loop, so the remaining addresses are
// still looked up before that deletion.
void ChannelCommands::ChannelsDelete(std::span<const int32_t> selection) {
  int done = 0;
  // Kinds that delete their channels together, with those channels.
  std::vector<std::pair<const DeviceFamily*, std::vector<int32_t>>> together;
  for (const int32_t id : selection) {
    const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
    const DeviceFamily* family = FamilyOf(at.kind);
    // Channels of loggers, Gantner modules and e.gates belong to hardware.
    const auto deletion =
        family != nullptr ? family->DeleteChannel(document_, at) : DeviceFamily::Deletion::kKept;
    if (deletion == DeviceFamily::Deletion::kKept) continue;
    if (deletion == DeviceFamily::Deletion::kWithTheOthers) {
      // A linear search keeps the families in the order in which they first appear in the
      // selection.
      auto entry = std::find_if(together.begin(), together.end(),
                                [family](const auto& e) { return e.first == family; });
      if (entry == together.end()) entry = together.insert(together.end(), {family, {}});
      entry->second.push_back(id);
    }
    // Reached for both kinds of deletion, so gathered channels are forgotten here before their
    // family deletes them; the family works from the copied identifiers.
    document_.ForgetChannel(id);
    ++done;
  }
  for (const auto& [family, ids] : together) family->DeleteChannelsTogether(document_, ids);
  if (done > 0) {
    Refresh();
  } else {
    Refuse();
  }
}


void ChannelCommands::ChannelsBalance(std::span<int32_t> selection, int16_t mode) {
  int32_t done = 0;
  DeviceGroup group;
  while (SplitSelectionByDevice(selection, &group)) {
    if (const DeviceFamily* family = FamilyOf(group.kind)) {
      // Each family returns how many channels it balanced. Two groups with 3 and 0 give 3, which
      // counts as success; only a total of 0 is refused.
      done += family->Balance(document_, group, mode);
    }
  }
  if (done != 0) {
    Refresh();
  } else {
    Refuse();
  }
}

void ChannelCommands::ChannelsCalibrate(std::span<int32_t> selection) {
  int32_t done = 0;
  DeviceGroup group;
  while (SplitSelectionByDevice(selection, &group)) {
    if (const DeviceFamily* family = FamilyOf(group.kind)) {
      done += family->Calibrate(document_, group);
    }
  }
  if (done != 0) {
    Refresh();
  } else {
    Refuse();
  }
}

void ChannelCommands::ChannelLoadSettings(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  const DeviceFamily* family = FamilyOf(at.kind);
  // The null test must come first, since an unknown kind has no family to ask.
  if (family == nullptr || !family->LoadChannelSettings(document_, at)) {
    Refuse();
    return;
  }
  document_.bDocumentChanged = true;
  Refresh();
}

void ChannelCommands::ChannelSaveSettings(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  const DeviceFamily* family = FamilyOf(at.kind);
  if (family == nullptr || !family->SaveChannelSettings(document_, at)) {
    Refuse();
    return;
  }
  document_.bDocumentChanged = true;
  Refresh();
}

void ChannelCommands::ChannelChangeName(int32_t id, std::string* name) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  // An unknown kind leaves *name untouched; the refresh below comes either way.
  if (const DeviceFamily* family = FamilyOf(at.kind)) family->RenameChannel(document_, at, name);
  Refresh();
}

void ChannelCommands::DeviceChangeName(int32_t kind, int16_t device, std::string* name) {
  const DeviceFamily* family = FamilyOf(kind);
  // The conditional gives a null device for an unknown kind, so one test covers a missing family
  // and a missing device.
  if (DocumentDevice* target = family ? family->Device(document_, device) : nullptr) {
    target->SetName(*name);
    *name = target->Name();
  }
  Refresh();
}

void ChannelCommands::ResetPeakValues(int32_t kind, int16_t device) {
  const DeviceFamily* family = FamilyOf(kind);
  if (family != nullptr && family->ResetPeakValues(document_, device)) Refresh();
}

bool ChannelCommands::IsChannelWritable(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  const DeviceFamily* family = FamilyOf(at.kind);
  // An identifier without a family is reported as not writable. The identifier goes along with the
  // address because the family takes both.
  return family != nullptr && family->IsChannelWritable(document_, at, id);
}

bool ChannelCommands::SetChannelOutput(int32_t id, double value) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  const DeviceFamily* family = FamilyOf(at.kind);
  // False stands for an unknown kind as well as for a family that did not set the value; no
  // message is shown here.
  return family != nullptr && family->SetChannelOutput(document_, at, id, value);
}

bool ChannelCommands::HasPropertyWindowsOpen() {
  const auto& all = document_.families().All();
  // Stops at the first family with an open window.
  return std::any_of(all.begin(), all.end(), [this](const DeviceFamily* family) {
    return family->HasPropertyWindowOpen(document_);
  });
}

void ChannelCommands::AddVirtualChannel() {
  document_.VChn().AddFormulaChannel();
  // Refreshes once after the channel is added and again after the configuration call, which may
  // have altered it.
  Refresh();
  document_.VChn().ShowConfiguration();
  Refresh();
}

void ChannelCommands::AddRosetteChannel() {
  document_.VChn().AddRosetteChannel();
  Refresh();
  document_.VChn().ShowConfiguration();
  Refresh();
}

void ChannelCommands::SetLocalParam() {
  for (const DeviceFamily* family : document_.families().All()) {
    family->BeginLocalChanges(document_);
  }
}

void ChannelCommands::SendAllParam() {
  for (const DeviceFamily* family : document_.families().All()) {
    family->SendAllParameters(document_);
  }
}

bool ChannelCommands::HasTR5120MeasBufferRequestWaiting() {
  // Places in the list can be empty, hence the null test before each use.
  for (int16_t i = 0; i < document_.nTR5120Count(); ++i) {
    const auto system = document_.TR5120s(i);
    if (system && system->MeasBufferRequestWaiting()) return true;
  }
  return false;
}

void ChannelCommands::AcknowledgeTR5120MeasBuffer(bool accept) {
  for (int16_t i = 0; i < document_.nTR5120Count(); ++i) {
    const auto system = document_.TR5120s(i);
    // Systems without a waiting request are left alone, so an answer is never given to one that
    // did not ask.
    if (!system || !system->MeasBufferRequestWaiting()) continue;
    system->RetrieveBufferedData(accept);
    // The flag is cleared whether the data was accepted or declined; otherwise the same request
    // would be reported as waiting again.
    system->SetMeasBufferRequestWaiting(false);
  }
}

// `leave_out` is an index in the list, not a driver number. With drivers 2, 0 and 5, leaving out
// index 0 gives "5", and an index outside the list, such as -1, gives "2,5".
std::string ChannelCommands::GetUsedTR5120DriverNumbers(int16_t leave_out) {
  std::vector<int> numbers;
  for (int16_t i = 0; i < document_.nTR5120Count(); ++i) {
    if (i == leave_out) continue;
    const auto system = document_.TR5120s(i);
    if (!system) continue;
    const int16_t driver = system->DriverNumber();
    if (driver > 0) numbers.push_back(driver);
  }
  return JoinNumbers(numbers);
}

AllowedCommands ChannelCommands::ChannelsAllowedCommands(std::span<int32_t> selection) {
  AllowedCommands allowed;
  // Everything starts allowed and each group can take commands away, so the result is what all
  // devices in the selection have in common. An empty selection keeps every entry true.
  allowed.fill(true);
  // These three commands work on a single channel. The size counts every entry, including any
  // already set to -1.
  if (selection.size() > 1) {
    for (const int e : {kCmdCopySettings, kCmdSaveSettings, kCmdLoadSettings}) {
      allowed[static_cast<size_t>(e)] = false;
    }
  }
  const int32_t clipboard = Program().settings_clipboard_kind;
  DeviceGroup group;
  while (SplitSelectionByDevice(selection, &group)) {
    if (const DeviceFamily* family = FamilyOf(group.kind)) {
      family->RestrictCommands(document_, group, clipboard, &allowed);
    } else {
      // A kind without a family supports no command, so one such device blocks them all.
      allowed.fill(false);
    }
  }
  return allowed;
}

}  // namespace mv
