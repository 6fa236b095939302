// CExeModule as the peer network sees it: channel definitions in the form
// peers exchange.

#include "server/core/exe_module.h"

namespace mv {

bool CExeModule::GetPeerChannelDefinition(ChannelID id, ChannelDefinition* out) const {
  if (!GetChannelDefinition(id, out)) return false;
  // Peers get the limits as values of the channel's type.
  out->lower_limit = static_cast<float>(ValueForDataType(out->lower_limit, out->data_type));
  out->upper_limit = static_cast<float>(ValueForDataType(out->upper_limit, out->data_type));
  return true;
}

HRESULT CExeModule::AddPeerChannels(const std::vector<ChannelDefinition>& definitions,
                                    bool full_set, ChannelID full_set_prefix) {
  return AddChannelWithFormat(definitions, full_set, /*local=*/false, full_set_prefix);
}

}  // namespace mv
