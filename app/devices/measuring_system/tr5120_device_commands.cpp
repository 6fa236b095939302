// The measuring system's commands: parameter batches, balancing, outputs,
// channels in use, module and system removal, and the channel lookups.
#include "app/devices/measuring_system/tr5120_channel.h"
#include "app/devices/measuring_system/tr5120_device.h"
#include "app/document/channel_commands.h"
#include "app/document/settings.h"

namespace mv {

using namespace tr5120;

// The first call opens the batch and any further one before SendAllParam does nothing. Batches are
// not counted by depth, so the first SendAllParam closes the batch for all nested callers.
void clsTR5120Device::SetLocalParam() {
  if (batch_open_) return;
  batch_open_ = true;
  (void)calls_.Call(kSetLocalParam);
}

void clsTR5120Device::SendAllParam() {
  if (!batch_open_) return;
  batch_open_ = false;
  (void)calls_.Call(kSendAllParam);
}

// Sends the same call as SetLocalParam but leaves batch_open_ alone. A SendAllParam after this one
// alone would return early, so the pair to use is SendAllParameters.
void clsTR5120Device::BeginLocalChanges() { (void)calls_.Call(kSetLocalParam); }

void clsTR5120Device::SendAllParameters() { (void)calls_.Call(kSendAllParam); }

// Mode 0 balances and mode 1 tares; any other mode returns 0 without a call.
int16_t clsTR5120Device::BalanceChannels(const std::vector<int16_t>& ports,
                                         const std::vector<int16_t>& addresses,
                                         const std::vector<int16_t>& codes, int16_t mode) {
  if (mode != 0 && mode != 1) return 0;
  // The vectors are read in parallel up to the shortest: sizes 3, 3 and 2 give two channels.
  const size_t count = std::min({ports.size(), addresses.size(), codes.size()});
  std::string list;
  for (size_t i = 0; i < count; ++i) {
    int16_t channel = 0, mux = 0;
    SplitChannel(codes[i], &channel, &mux);
    // Each channel adds four numbers, with nothing but commas between channels. Channels 2 and 3
    // of port 0, address 1, both with mux 0, give "0,1,2,0,0,1,3,0".
    if (i > 0) list += ",";
    list += std::to_string(ports[i]) + "," + std::to_string(addresses[i]) + "," +
            std::to_string(channel) + "," + std::to_string(mux);
  }
  int16_t result = 0;
  (void)calls_.Call(mode == 0 ? kBalanceChannels : kTareChannels, {Variant(list)})
      .value.ToInt16(&result);
  return result;
}

int16_t clsTR5120Device::CentralBalance(int16_t mode) {
  if (mode != 0) return 0;
  int16_t result = 0;
  (void)calls_.Call(kCentralBalance).value.ToInt16(&result);
  return result;
}

bool clsTR5120Device::FindChannel(int32_t id, ChannelLocation* where) {
  ChannelAt at;
  if (!calls_.has_control() || !calls_.FindChannel(id, &at)) return false;
  *where = ChannelLocation{at.port, at.address, at.channel, at.mux};
  return true;
}

bool clsTR5120Device::IsChannelWritable(int32_t id) {
  ChannelAt at;
  if (!calls_.has_control() || !calls_.FindChannel(id, &at)) return false;
  // The type lookup takes channel and mux packed in one code, so the two parts found by id are
  // joined again first.
  return MeasurementTypeEx(at.port, at.address, MakeChannel(at.channel, at.mux)) ==
         kMeasDigitalOut;
}

void clsTR5120Device::SetChannelOutput(int32_t id, double value) {
  ChannelAt at;
  if (!calls_.has_control() || !calls_.FindChannel(id, &at)) return;
  (void)calls_.Call(kSetOutput, {Variant(at.port), Variant(at.address), Variant(at.channel),
                                 Variant(at.mux), Variant(static_cast<float>(value))});
}

void clsTR5120Device::ChannelInUseEx(int16_t port, int16_t address, int16_t code, bool in_use) {
  int16_t channel = 0, mux = 0;
  SplitChannel(code, &channel, &mux);
  (void)calls_.Put(kChannelInUse, {port, address, channel, mux}, Variant(in_use));
}

// Builds a new object on each call, so two calls with one id give two objects. The channel gets a
// weak pointer to the device, which is empty unless a shared_ptr owns the device.
ChannelPtr clsTR5120Device::GetChannelByID(int32_t id) {
  ChannelAt at;
  if (!calls_.has_control() || !calls_.FindChannel(id, &at)) return nullptr;
  auto channel = std::make_shared<clsTR5120Channel>();
  channel->SetSource(weak_from_this(), at);
  channel->SetId(id);
  return channel;
}

// Searches by port, address, channel and mux in rising order; the first exact match wins and
// duplicates after it are not seen.
int32_t clsTR5120Device::GetChannelByName(const std::string& name) {
  if (!calls_.has_control()) return -1;
  const int16_t ports = MaxPort(), addresses = MaxDevices();
  const int16_t channels = calls_.I2(kMaxChannels);
  for (int16_t p = 0; p < ports; ++p) {
    for (int16_t a = 0; a < addresses; ++a) {
      if (!calls_.ModuleBool(kModulePresent, p, a)) continue;
      for (int16_t c = 0; c < channels; ++c) {
        const int16_t muxes = calls_.I2(kMaxMux);
        for (int16_t m = 0; m < muxes; ++m) {
          const ChannelAt at{p, a, c, m};
          // The name is fetched only for a channel in use, which saves a call and keeps names of
          // unused channels from matching.
          if (calls_.Bool(kChannelInUse, at) && calls_.Text(kChannelName, at) == name) {
            return calls_.I4(kDatashareAddress, at);
          }
        }
      }
    }
  }
  return -1;
}

int32_t clsTR5120Device::TotalChannelCount() {
  return static_cast<int32_t>(calls_.ChannelAddressList().size());
}

// Appends to `ids` without clearing it.
void clsTR5120Device::GetAllChannelIDs(std::vector<int32_t>* ids) {
  for (const ChannelAt& at : calls_.ChannelAddressList()) {
    ids->push_back(calls_.I4(kDatashareAddress, at));
  }
}

std::vector<int32_t> clsTR5120Device::IdsOfModule(int16_t port, int16_t address) {
  std::vector<int32_t> ids;
  for (const ChannelAt& at : calls_.ChannelAddressList()) {
    if (at.port == port && at.address == address) ids.push_back(calls_.I4(kDatashareAddress, at));
  }
  return ids;
}

void clsTR5120Device::DeleteChannels(const std::vector<int32_t>& ids) {
  if (document_ != nullptr && !ids.empty()) ChannelCommands(*document_).ChannelsDelete(ids);
}

// The location holds the port above the low eight bits and the address in them: 513 is port 2,
// address 1. The ids are collected and the channels deleted while the module is still present.
void clsTR5120Device::RemoveCard(int16_t location) {
  const auto port = static_cast<int16_t>(location / 256);
  const auto address = static_cast<int16_t>(location & 255);
  DeleteChannels(IdsOfModule(port, address));
  (void)calls_.Call(kModulePresent, {Variant(port), Variant(address), Variant(false)});
}

// The order matters: the ids come from the control, so the channels go first, then the event
// connection, and the control is released last.
void clsTR5120Device::KillMe() {
  if (document_ != nullptr && TotalChannelCount() > 0) {
    std::vector<int32_t> ids;
    GetAllChannelIDs(&ids);
    DeleteChannels(ids);
  }
  if (calls_.has_control() && cookie_ != 0) (void)calls_.control()->Unadvise(cookie_);
  cookie_ = 0;
  calls_.Release();
}

}  // namespace mv
