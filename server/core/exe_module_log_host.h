#ifndef MV_SERVER_CORE_EXE_MODULE_LOG_HOST_H_
#define MV_SERVER_CORE_EXE_MODULE_LOG_HOST_H_

#include <cstdint>
#include <string>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "server/core/archive/archive_writer.h"
#include "server/core/logging/log_activator.h"

namespace mv {

class CExeModule;

// The host of the log activator inside the server: the server module's
// channels, trips and sinks, and its archive (null: none). Both must outlive
// it. Called with the global lock held, as every LogActivatorHost.
class ExeModuleLogHost final : public LogActivatorHost {
 public:
  ExeModuleLogHost(CExeModule& module, ArchiveWriter* archive)
      : module_(module), archive_(archive) {}
  bool SetChannelArchiving(ChannelID id, bool on, FileTime t, bool one_value) override;
  void SetChannelReduction(ChannelID id, FileTime from, int32_t kind, float parameter) override;
  uint8_t IsTripActive(ChannelID id, int trip_number) override;
  void PostLogStatus(int32_t message_type, int16_t group, int16_t rule) override;
  // The configured archive directory, or the archive's default folder
  // (SuiteHome()/archive) while none is configured.
  std::string ArchiveDirectory() override;

 private:
  CExeModule& module_;
  ArchiveWriter* const archive_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_EXE_MODULE_LOG_HOST_H_
