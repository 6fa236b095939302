// CExeModule as the peer network sees it: channel definitions in the form
// peers exchange.

#include <utility>

#include "server/core/exe_module.h"

namespace mv {

bool CExeModule::GetPeerChannelDefinition(ChannelID id, ChannelDefinition* out) const {
  ChannelInformation info;
  if (!GetChannelInformation(id, &info)) return false;
  ChannelDefinition d;
  d.id = id;
  d.name = info.name.value_or("");
  d.data_type = static_cast<int16_t>(info.data_type);
  d.description = info.description.value_or("");
  d.units = info.units.value_or("");
  d.exponent = info.exponent;
  d.lower_limit = static_cast<float>(info.lower_limit.value_or(0.0));
  d.upper_limit = static_cast<float>(info.upper_limit.value_or(0.0));
  d.digits = info.digits;
  d.post_comma_digits = info.post_comma_digits;
  *out = std::move(d);
  return true;
}

HRESULT CExeModule::AddPeerChannels(const std::vector<ChannelDefinition>& definitions,
                                    bool full_set, ChannelID full_set_prefix) {
  std::vector<ChannelSetup> setups;
  setups.reserve(definitions.size());
  for (const ChannelDefinition& d : definitions) {
    ChannelSetup s;
    s.id = d.id;
    s.data_type = static_cast<EDataTypes>(d.data_type);
    s.name = d.name;
    s.description = d.description;
    s.units = d.units;
    s.exponent = d.exponent;
    s.lower_limit = d.lower_limit;
    s.upper_limit = d.upper_limit;
    s.digits = d.digits;
    s.post_comma_digits = d.post_comma_digits;
    setups.push_back(std::move(s));
  }
  return AddChannelWithFormat(setups, full_set, /*local=*/false, full_set_prefix);
}

}  // namespace mv
