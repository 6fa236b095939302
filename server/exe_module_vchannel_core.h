#ifndef MV_SERVER_EXE_MODULE_VCHANNEL_CORE_H_
#define MV_SERVER_EXE_MODULE_VCHANNEL_CORE_H_

#include "platform/mutex.h"
#include "server/core/exe_module.h"
#include "server/vchannels/vchannel_core.h"

namespace mv {

// The server core as the virtual-channel server uses it: its channels are
// added as 32-bit float channels with unique names, its results go to the
// sinks and the peers but never back to the virtual channels, and trip
// events and definitions go to the peers too. The module is attached after
// construction (the module itself needs the virtual-channel server first)
// until it is detached (null) at shutdown; calls after that change nothing
// and find no channels, so a client object that outlives the core is harmless.
class ExeModuleVChannelCore final : public VChannelCore {
 public:
  void Attach(CExeModule* module) { module_ = module; }

  RecursiveMutex& GlobalLock() override {
    return module_ != nullptr ? module_->global_lock() : detached_lock_;
  }
  uint32_t ComputerId() override;
  int ReserveSourceSlot(const std::string& name) override;
  void ReleaseSourceSlot(int slot) override;
  std::vector<ChannelID> GetChannelIDs() override;
  bool GetChannelInformation(ChannelID id, CoreChannelInfo* out) override;
  bool AddChannel(const VChannelDefinition& definition, std::string* final_name) override;
  void RemoveChannel(ChannelID id) override;
  void AddValues(const std::vector<VChannelResult>& results) override;
  void NewTrips(const std::vector<VChannelTripEvent>& events) override;
  void SetTripInformation(const std::vector<VChannelTripDefinition>& definitions) override;
  std::vector<std::pair<ChannelID, std::string>> GetPossibleRosetteInputs(size_t n) override;

 private:
  CExeModule* module_ = nullptr;
  RecursiveMutex detached_lock_;
};

}  // namespace mv

#endif  // MV_SERVER_EXE_MODULE_VCHANNEL_CORE_H_
