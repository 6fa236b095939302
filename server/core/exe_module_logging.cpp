// CExeModule as the log activator's host: what the log rules switch in the
// channels, the archive and the sinks.

#include <string>

#include "platform/registry.h"
#include "server/core/exe_module.h"

namespace mv {

void CExeModule::SetChannelReduction(ChannelID id, FileTime from, int32_t kind, float parameter) {
  if (archive_ != nullptr) archive_->SetChannelReduction(id, from, kind, parameter);
}

std::string CExeModule::ArchiveDirectory() {
  std::string directory = settings().archive_directory;
  // The archive writes into the same default folder while none is set.
  return directory.empty() ? SuiteHome() + "/archive/" : directory;
}

}  // namespace mv
