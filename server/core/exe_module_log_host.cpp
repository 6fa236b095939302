/*
 * Passes the log activator's requests on to the server: archiving switches, trip queries and
 * status messages go through the module, while data reduction goes straight to the archive and is
 * dropped when there is none.
 */
#include "server/core/exe_module_log_host.h"

#include "platform/registry.h"
#include "server/core/exe_module.h"

namespace mv {

bool ExeModuleLogHost::SetChannelArchiving(ChannelID id, bool on, FileTime t, bool one_value) {
  return module_.SetChannelArchiving(id, on, t, one_value);
}

void ExeModuleLogHost::SetChannelReduction(ChannelID id, FileTime from, int32_t kind,
                                           float parameter) {
  if (archive_ != nullptr) archive_->SetChannelReduction(id, from, kind, parameter);
}

uint8_t ExeModuleLogHost::IsTripActive(ChannelID id, int trip_number) {
  return module_.IsTripActive(id, trip_number);
}

void ExeModuleLogHost::PostLogStatus(int32_t message_type, int16_t group, int16_t rule) {
  module_.PostLogStatus(message_type, group, rule);
}

std::string ExeModuleLogHost::ArchiveDirectory() {
  // settings() returns a copy, so the string remains valid whatever happens to the settings later.
  std::string directory = module_.settings().archive_directory;
  // The archive writes into the same default folder while none is set.
  return directory.empty() ? SuiteHome() + "/archive/" : directory;
}

}  // namespace mv
