#include "platform/rpc/rpc_dispatch.h"

namespace mv {

HRESULT DispatchObject::Advise(std::shared_ptr<EventSink>, uint32_t*) {
  return CONNECT_E_NOCONNECTION;
}

HRESULT DispatchObject::Unadvise(uint32_t) { return CONNECT_E_NOCONNECTION; }

}  // namespace mv
