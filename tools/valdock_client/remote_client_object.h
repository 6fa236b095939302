#ifndef MV_TOOLS_VALDOCK_CLIENT_REMOTE_CLIENT_OBJECT_H_
#define MV_TOOLS_VALDOCK_CLIENT_REMOTE_CLIENT_OBJECT_H_

#include <memory>
#include <string>

#include "platform/hresult.h"
#include "platform/rpc/rpc_client.h"
#include "tools/valdock_client/client_session.h"

namespace mv {

// The session's objects in a local server: creates `prog_id` through the
// activation of platform/rpc (which starts the server on first use, with
// the suite home of the environment) and, when `events` is set, advises it
// as the object's sink. An object whose class raises events but refuses the
// sink is released again and the failure returned, so that a session never
// silently misses events.
HRESULT CreateRemoteClientObject(const std::string& prog_id, EventHandler events,
                                 std::unique_ptr<ClientObject>* object, std::string* error);

}  // namespace mv

#endif  // MV_TOOLS_VALDOCK_CLIENT_REMOTE_CLIENT_OBJECT_H_
