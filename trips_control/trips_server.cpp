/*
 * Clears the list, then fills it from the server, leaving it empty when no channels are reported.
 */
#include "trips_control/trips_server.h"

namespace mv {

HRESULT AllServerChannels(TripsServer& server, std::vector<int32_t>* ids) {
  ids->clear();
  int32_t count = 0;
  if (const HRESULT hr = server.ChannelCount(&count); FAILED(hr)) return hr;
  if (count <= 0) return S_OK;
  return server.GetChannelIDs(count, ids);
}

}  // namespace mv
