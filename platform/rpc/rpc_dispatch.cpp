/*
 * Default behaviour for sinks and objects that override nothing: written arguments are read back
 * into a list, and advising is refused.
 */
#include "platform/rpc/rpc_dispatch.h"

#include <vector>

#include "platform/rpc/rpc_argument_bytes.h"

namespace mv {

void EventSink::PostWrittenHeld(DispId dispid, const ArgumentBytes& args, EventDone done) {
  std::vector<uint8_t> bytes;
  bytes.reserve(args.size());
  args.AppendTo(&bytes);
  ArgumentList list;
  if (!ReadArgumentBytes(bytes, &list)) {
    if (done) done(E_INVALIDARG);
    return;
  }
  // A virtual call, so a sink overriding PostKeepingHeld may still hold this event back.
  PostKeepingHeld(dispid, &list, std::move(done));
}

HRESULT DispatchObject::Advise(std::shared_ptr<EventSink>, uint32_t*) {
  return CONNECT_E_NOCONNECTION;
}

HRESULT DispatchObject::Unadvise(uint32_t) { return CONNECT_E_NOCONNECTION; }

}  // namespace mv
