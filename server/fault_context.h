#ifndef MV_SERVER_FAULT_CONTEXT_H_
#define MV_SERVER_FAULT_CONTEXT_H_

#include <cstdint>
#include <string>

#include "interfaces/interface_types.h"
#include "server/call_args.h"

namespace mv {

// The text an exception report gives for a fault inside method `dispid`:
// the method's name with its main arguments ("AddValues(25,...)"). Methods
// that share an implementation share its text (the DN twins that of their
// CURRENCY twin, AddChannel and AddChannelEx that of AddChannelWithFormat).
// Called only after a fault, so it formats nothing on the normal path.
std::string FaultContext(DispIdNumber dispid, const CallArgs& args, uint32_t source_id);

}  // namespace mv

#endif  // MV_SERVER_FAULT_CONTEXT_H_
